/*
 * Drives the translation bubble. Each request fills the shared state, bumps its generation and
 * slides the panel in; the view inside the panel runs the translation and reports back through
 * complete. complete clears the active request, and dismiss slides the panel out before the
 * caller's completion runs. m_activeRequestID and m_completion mark the one request that may still
 * finish, and reports for any other id are dropped. The panel is made on first show and reused for
 * later requests.
 */
#include "Intelligence/Translation/AppleTranslateBubbleController.h"

#include "Capture/ScreenLayout.h"
#include "Design/Tokens/PeltoAnimation.h"
#include "Foundation/SharedInstance.h"
#include "Intelligence/Translation/AppleTranslateBubbleState.h"
#include "Intelligence/Translation/AppleTranslateBubbleView.h"
#include "Intelligence/Translation/LanguageDetector.h"
#include "Intelligence/Translation/TranslateHUDPanel.h"
#include "Intelligence/Translation/TranslatePlacement.h"
#include "Intelligence/Translation/TranslateSettings.h"
#include "Intelligence/Translation/WindowSlide.h"

#include <QBoxLayout>
#include <QCoreApplication>

namespace vintrel {

namespace {

constexpr QSize bubbleSize(310, 82);

SharedInstance<AppleTranslateBubbleController> &appleTranslateBubbleControllerSlot()
{
    // One controller for the whole process, built on first use; setSharedForTesting swaps it out.
    static SharedInstance<AppleTranslateBubbleController> instance(
        [] { return std::make_shared<AppleTranslateBubbleController>(); });
    return instance;
}

} // namespace

AppleTranslateBubbleController::AppleTranslateBubbleController(QObject *parent)
    : QObject(parent), m_state(new AppleTranslateBubbleState(this))
{
}

AppleTranslateBubbleController::~AppleTranslateBubbleController()
{
    // The panel window is made without this object as its parent, so it is deleted here
    // explicitly. The QPointer reads null once the window is already gone, and deleting null does
    // nothing.
    delete m_panel.data();
}

AppleTranslateBubbleController &AppleTranslateBubbleController::shared()
{
    return appleTranslateBubbleControllerSlot().get();
}

void AppleTranslateBubbleController::setSharedForTesting(
    std::shared_ptr<AppleTranslateBubbleController> controller)
{
    appleTranslateBubbleControllerSlot().replace(std::move(controller));
}

void AppleTranslateBubbleController::translate(const QUuid &requestID, const QString &text,
                                               const std::optional<QString> &source,
                                               const QString &target,
                                               const std::optional<Rect> &screenFrame,
                                               Completion completion)
{
    // A newer request takes over the window. The earlier completion is moved out before it is
    // called, so it runs exactly once, with cancelled. Any later report for the old id then meets
    // a different active id and is dropped.
    if (m_activeRequestID) {
        // The window stays and is reused for the new request.
        if (Completion earlier = std::exchange(m_completion, nullptr))
            earlier(TranslateError::cancelledError());
    }
    m_activeRequestID = requestID;
    m_completion = std::move(completion);
    m_captureScreenFrame = screenFrame;
    m_state->requestID = requestID;
    m_state->text = text;
    m_state->source = source;
    m_state->target = target;
    m_state->sourceName =
        source ? LanguageDetector::displayName(*source)
               : QCoreApplication::translate("AppleTranslateBubbleController", "Detected language");
    m_state->targetName = LanguageDetector::displayName(target);
    // The generation bump is what makes the view start a new run, even when the text and languages
    // match the last request.
    ++m_state->generation;
    emit m_state->changed();
    show();
}

void AppleTranslateBubbleController::show()
{
    if (!TranslateSettings::appleSupported()) {
        // Apertium has no pair at all: nothing to show.
        if (m_activeRequestID)
            complete(*m_activeRequestID, TranslateError::appleUnavailableError());
        return;
    }
    if (!m_panel)
        makePanel();
    if (m_hooks.retainRegularWindow)
        m_hooks.retainRegularWindow();
    const ScreenLayout layout = ScreenLayout::current();
    const Rect resting = targetFrame();
    m_panel->slide().stop(); // a slide-out still running finishes here, leaving the window up
    // The bubble starts transparent and 18 points above its resting frame in the y-up space. It
    // then slides down into place while fading to full opacity over 0.24 s.
    m_panel->setWindowOpacity(0);
    m_panel->setCocoaFrame(resting.offsetBy(0, 18), layout);
    m_panel->orderFrontAndFocus();
    m_panel->slide().run(TranslateHUDPanel::qtFrame(resting, layout), 1,
                         PeltoAnimation::easeOut(0.24));
}

void AppleTranslateBubbleController::makePanel()
{
    auto *panel = new TranslateHUDPanel(bubbleSize);
    panel->setWindowTitle(
        QCoreApplication::translate("AppleTranslateBubbleController", "Translation"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppleTranslateBubbleView(
        *m_state,
        [self = QPointer(this)](const QUuid &requestID, Result<QString, TranslateError> result) {
            if (self)
                self->complete(requestID, std::move(result));
        },
        panel));
    // Closing the panel cancels whichever request is active at that moment, not the one that was
    // active when the panel was built.
    panel->onCancel = [self = QPointer(this)] {
        if (self && self->m_activeRequestID)
            self->cancel(*self->m_activeRequestID);
    };
    m_panel = panel;
}

Rect AppleTranslateBubbleController::targetFrame() const
{
    const ScreenLayout layout = ScreenLayout::current();
    const Rect visible = translatePlacement::visibleFrame(layout, m_captureScreenFrame);
    // Before the panel exists, the default 310×82 size places the frame.
    const QSize size = m_panel ? m_panel->size() : bubbleSize;
    const std::optional<Rect> anchor =
        m_hooks.menuBarAnchorFrame ? m_hooks.menuBarAnchorFrame() : std::nullopt;
    return translatePlacement::bubbleFrame(visible, Size(size.width(), size.height()), anchor);
}

void AppleTranslateBubbleController::complete(const QUuid &requestID,
                                              Result<QString, TranslateError> result)
{
    // Only the active id may finish. Clearing it before dismissing also drops a second report that
    // carries the same id.
    if (!m_activeRequestID || *m_activeRequestID != requestID)
        return;
    m_activeRequestID.reset();
    Completion completion = std::exchange(m_completion, nullptr);
    dismiss(requestID, [completion = std::move(completion), result = std::move(result)]() mutable {
        if (completion)
            completion(std::move(result));
    });
}

void AppleTranslateBubbleController::cancel(const QUuid &requestID)
{
    if (m_activeRequestID && *m_activeRequestID == requestID)
        complete(requestID, TranslateError::cancelledError());
}

void AppleTranslateBubbleController::dismiss(const QUuid &requestID, std::function<void()> then)
{
    // With no panel on screen there is nothing to slide away, so the completion runs at once.
    if (!m_panel || !m_panel->isVisible()) {
        then();
        return;
    }
    const QRect frame = m_panel->geometry();
    // 12 points up: y shrinks in Qt's space.
    m_panel->slide().run(
        frame.translated(0, -12), 0, PeltoAnimation::easeIn(0.18),
        [self = QPointer(this), panel = m_panel, requestID, then = std::move(then)]() mutable {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, panel, requestID, then = std::move(then)] {
                    // If the controller or the panel is gone, only the completion is run.
                    if (!self || !panel) {
                        then();
                        return;
                    }
                    // The panel hides only if no newer request took it over during the slide.
                    // Opacity goes back to 1 in either case, undoing the fade.
                    if (!self->m_activeRequestID || *self->m_activeRequestID == requestID)
                        panel->orderOut();
                    panel->setWindowOpacity(1);
                    then();
                },
                Qt::QueuedConnection);
        });
}

} // namespace vintrel
