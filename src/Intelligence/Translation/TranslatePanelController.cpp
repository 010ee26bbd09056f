/*
 * Runs each translate request from start to finish. translate cancels any earlier request, takes a
 * new ID and a generation from the session state, shows the panel and queues runRequest.
 * runRequest has the state prepare the image's text, and translateText then either finishes at
 * once, when the source already matches the target, or hands the text to the cloud service, the
 * local model or the panel view's system session. Results come back through finishWith, failWith
 * or handleAppleResult; the state takes them only for the current ID and generation, and
 * endingSteps then runs the completion and shows the panel again. dismiss, windowWillClose and
 * newer requests end a request early, and an application event filter plus a global Escape
 * subscription call dismiss while the panel is up.
 */
#include "Intelligence/Translation/TranslatePanelController.h"

#include "Capture/ScreenLayout.h"
#include "Design/Tokens/PeltoAnimation.h"
#include "Foundation/SharedInstance.h"
#include "Intelligence/Translation/AppleTranslateBubbleController.h"
#include "Intelligence/Translation/LanguageDetector.h"
#include "Intelligence/Translation/TranslateHUDPanel.h"
#include "Intelligence/Translation/TranslatePanelView.h"
#include "Intelligence/Translation/TranslatePlacement.h"
#include "Intelligence/Translation/TranslateService.h"
#include "Intelligence/Translation/TranslateSessionState.h"
#include "Intelligence/Translation/WindowSlide.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

namespace vintrel {

namespace {

// The panel's content size, the slide-in and slide-out durations in seconds, and how many pixels
// the panel moves right as it slides out.
constexpr QSize panelSize(392, 560);
constexpr double slideInSeconds = 0.32;
constexpr double slideOutSeconds = 0.2;
constexpr int slideOutDistance = 28;

// A function-local static, built on first use; its factory makes the default controller only when
// shared() is first called.
SharedInstance<TranslatePanelController> &translatePanelControllerSlot()
{
    static SharedInstance<TranslatePanelController> instance(
        [] { return std::make_shared<TranslatePanelController>(); });
    return instance;
}

} // namespace

TranslatePanelController::TranslatePanelController(QObject *parent)
    : QObject(parent), m_state(new TranslateSessionState(this))
{
}

TranslatePanelController::~TranslatePanelController()
{
    // The panel is a top-level window made without a parent, so the controller deletes it itself;
    // deleting a null pointer here does nothing.
    removeMonitor();
    delete m_panel.data();
}

TranslatePanelController &TranslatePanelController::shared()
{
    return translatePanelControllerSlot().get();
}

void TranslatePanelController::setSharedForTesting(
    std::shared_ptr<TranslatePanelController> controller)
{
    translatePanelControllerSlot().replace(std::move(controller));
}

void TranslatePanelController::setAppHooks(AppHooks hooks)
{
    m_hooks = std::move(hooks);
    // The state gets the same status hook, so it can write to the application's status line.
    m_state->setStatusHook(m_hooks.setStatus);
}

void TranslatePanelController::translate(const Image &image,
                                         const std::optional<Rect> &captureScreenFrame,
                                         std::function<void()> onFinished)
{
    // The earlier request's completion runs now and the panel is hidden, so the show below slides
    // the panel in again from off screen.
    cancelActiveRequest(true);
    const QUuid requestID = QUuid::createUuid();
    m_activeRequestID = requestID;
    // A result is taken later only if both this ID and this generation still match.
    m_activeGeneration = m_state->begin(requestID);
    m_captureScreenFrame = captureScreenFrame;
    m_requestFinished = std::move(onFinished);
    // Shown before any work starts, so the progress page appears at once; show passes its check
    // because the ID was just made active.
    show(requestID);
    const TranslateTask task;
    // Stored so cancelActiveRequest can call cancel on it; runRequest checks isCancelled on the
    // task captured in the queued call.
    m_translationTask = task;
    // Started from the event loop, as a task would be.
    QMetaObject::invokeMethod(
        this,
        [this, image, requestID, generation = m_activeGeneration, task] {
            runRequest(image, requestID, generation, task);
        },
        Qt::QueuedConnection);
}

void TranslatePanelController::runRequest(const Image &image, const QUuid &requestID,
                                          std::int64_t generation, TranslateTask task)
{
    if (task.isCancelled())
        return; // the cancel that stopped it has run the completion
    // prepare reports the recognised text or an error through this callback.
    m_state->prepare(image, requestID, generation, task,
                     [this, requestID, generation, task](Result<QString, TranslateError> text) {
                         if (!text) {
                             failWith(text.error(), requestID, generation);
                             return;
                         }
                         // A superseded request never reaches an engine. Errors need no check here
                         // because state->fail refuses a stale ID or generation.
                         if (!isCurrent(requestID, generation))
                             return;
                         translateText(text.value(), requestID, generation, task);
                     });
}

void TranslatePanelController::translateText(const QString &text, const QUuid &requestID,
                                             std::int64_t generation, TranslateTask task)
{
    const auto &source = m_state->sourceLanguage();
    // Both sides go through canonical, so two forms of a language that canonicalise alike count as
    // the same language.
    if (source && LanguageDetector::canonical(*source) ==
                      LanguageDetector::canonical(m_state->targetLanguage())) {
        // Already in the target language: no engine is asked.
        m_state->setAlreadyTarget(true);
        // There is no TranslateResult to hand over, so finish gets nullopt; endingSteps runs only
        // when the state accepted the text.
        if (m_state->finish(text, requestID, generation, std::nullopt))
            endingSteps(requestID);
        return;
    }
    // One completion is shared by the cloud and local engines.
    auto finish = [this, requestID, generation, task](Result<TranslateResult, TranslateError> r) {
        finishWith(r, requestID, generation, task);
    };
    switch (m_state->engine()) {
    case TranslateEngineKind::cloud:
        // The cloud path gets only the text and finds the source language itself.
        TranslateService::detectAndTranslate(text, this, finish);
        return;
    case TranslateEngineKind::localModel:
        // The local model gets the detected source, which may be empty, together with the target.
        TranslateService::translateWithLocalModel(text, source, m_state->targetLanguage(), this,
                                                  finish);
        return;
    // The stored task is dropped only while it is still this request's task, so a newer request's
    // task is left alone.
    case TranslateEngineKind::apple:
        // The panel view now hosts the system translation of this request; its outcome comes
        // back through handleAppleResult, and the request stays in flight until then.
        if (m_translationTask && m_translationTask->isSameTask(task))
            m_translationTask.reset();
        return;
    }
}

void TranslatePanelController::finishWith(const Result<TranslateResult, TranslateError> &result,
                                          const QUuid &requestID, std::int64_t generation,
                                          const TranslateTask &task)
{
    // Errors go to failWith before the cancellation check, and failWith drops cancellations
    // itself.
    if (!result) {
        failWith(result.error(), requestID, generation);
        return;
    }
    // A successful result of a cancelled task is dropped; cancelActiveRequest already ran its
    // completion.
    if (task.isCancelled())
        return;
    // The translated text is shown, and the whole result goes to the state as well.
    if (m_state->finish(result->translated, requestID, generation, result.value()))
        endingSteps(requestID);
}

void TranslatePanelController::failWith(const TranslateError &error, const QUuid &requestID,
                                        std::int64_t generation)
{
    if (error.isCancellation())
        return; // never shown; whoever cancelled ran the completion
    // fail returns false for a stale ID or generation, so a late error of an older request changes
    // nothing.
    if (m_state->fail(error.message(), requestID, generation))
        endingSteps(requestID);
}

void TranslatePanelController::endingSteps(const QUuid &requestID)
{
    // finishInFlight leaves m_activeRequestID set, so show still passes its check and brings the
    // panel forward with the done or error page. A later cancel of this ID finds m_requestFinished
    // empty and does not run the completion a second time.
    finishInFlight(requestID);
    show(requestID);
}

void TranslatePanelController::handleAppleResult(Result<QString, TranslateError> result,
                                                 const QUuid &requestID, std::int64_t generation)
{
    // A report from the host of an older request or generation is dropped before it can finish or
    // fail anything.
    if (!isCurrent(requestID, generation))
        return;
    if (result) {
        if (m_state->finish(result.value(), requestID, generation, std::nullopt))
            endingSteps(requestID);
        return;
    }
    // A failed system translation shows its error. It is never handed to the cloud service:
    // the user chose an engine that keeps the text on this machine.
    failWith(result.error(), requestID, generation);
}

bool TranslatePanelController::isCurrent(const QUuid &requestID, std::int64_t generation) const
{
    // The controller's own ID and generation and the state's view must all agree. Once
    // cancelActiveRequest resets m_activeRequestID, this comparison fails, so every late callback
    // of that request is ignored.
    return m_activeRequestID == requestID && m_activeGeneration == generation &&
           m_state->isCurrent(requestID, generation);
}

void TranslatePanelController::finishInFlight(const QUuid &requestID)
{
    // A late call for an older ID leaves the newer request's task and completion alone.
    if (m_activeRequestID != requestID)
        return;
    m_translationTask.reset();
    // The completion is taken out before it is called, so a completion that starts a new request
    // cannot run it twice.
    if (auto finished = std::exchange(m_requestFinished, nullptr))
        finished();
}

void TranslatePanelController::cancelActiveRequest(bool hidePanel)
{
    // With no active request there is nothing to cancel or complete; at most the panel is hidden.
    if (!m_activeRequestID) {
        if (hidePanel && m_panel)
            m_panel->orderOut();
        return;
    }
    const QUuid request = *m_activeRequestID;
    // Reset first, so anything the cancel triggers already sees no active request and fails
    // isCurrent.
    m_activeRequestID.reset();
    if (m_translationTask) {
        m_translationTask->cancel();
        m_translationTask.reset();
    }
    // The state forgets this request, so its late results are refused.
    m_state->invalidate(request);
    // The bubble controller also drops any system translation it holds for this ID.
    AppleTranslateBubbleController::shared().cancel(request);
    if (auto finished = std::exchange(m_requestFinished, nullptr))
        finished();
    // translate passes true. dismiss passes false because it slides the panel out itself, and
    // windowWillClose passes false because the window is already closing.
    if (hidePanel) {
        m_dismissalID.reset();
        removeMonitor();
        if (m_panel) {
            m_panel->slide().stop();
            m_panel->orderOut();
            // Opacity goes back to 1 so a slide stopped halfway does not leave the hidden panel
            // faint; show sets it to 0 again before each slide-in.
            m_panel->setWindowOpacity(1);
        }
    }
}

void TranslatePanelController::show(const QUuid &requestID)
{
    // A show for an older request does nothing.
    if (m_activeRequestID != requestID)
        return;
    m_dismissalID.reset(); // a slide-out still running leaves the panel up
    if (!m_panel)
        makePanel();
    if (!m_panel)
        return;
    // Called on every show, including the second show of the same request when it ends.
    if (m_hooks.retainRegularWindow)
        m_hooks.retainRegularWindow();
    // Each call puts the event filter back in place; the global subscription is made only once.
    installMonitor();
    // A panel that is up and nearly opaque just snaps to its resting frame. A panel in mid
    // slide-in at opacity 0.5 takes the branch below instead: it goes back to 0 off screen and
    // slides in again. A panel sliding out is snapped back only while its opacity is still above
    // 0.9.
    if (m_panel->isVisible() && m_panel->windowOpacity() > 0.9) {
        position(false, false);
        // A slide-in cut short here would otherwise leave the panel faint.
        m_panel->setWindowOpacity(1);
        m_panel->orderFrontAndFocus();
        return;
    }
    // The panel is shown transparent at the off-screen start frame, then slides to the resting
    // frame while its opacity rises to 1.
    m_panel->setWindowOpacity(0);
    position(true, false);
    m_panel->orderFrontAndFocus();
    position(false, true);
}

void TranslatePanelController::makePanel()
{
    // No parent, so the panel is its own top-level window; the destructor deletes it.
    auto *panel = new TranslateHUDPanel(panelSize);
    panel->setWindowTitle(QCoreApplication::translate("TranslatePanelController", "Translation"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    TranslatePanelView::Actions actions;
    // Each callback holds a QPointer, so it does nothing once the controller is gone.
    actions.onClose = [self = QPointer(this)] {
        if (self)
            self->dismiss();
    };
    actions.onAppleResult = [self = QPointer(this)](const QUuid &requestID, std::int64_t generation,
                                                    Result<QString, TranslateError> result) {
        if (self)
            self->handleAppleResult(std::move(result), requestID, generation);
    };
    actions.showSettings = [self = QPointer(this)](const QString &tab) {
        if (self && self->m_hooks.showSettings)
            self->m_hooks.showSettings(tab);
    };
    // The view reads the same session state that the controller drives, and fills the whole panel.
    layout->addWidget(new TranslatePanelView(*m_state, std::move(actions), panel));
    // Escape inside the panel dismisses it, just as the close button does.
    panel->onCancel = [self = QPointer(this)] {
        if (self)
            self->dismiss();
    };
    // A close by the window manager cancels the request without a slide-out.
    panel->onClose = [self = QPointer(this)] {
        if (self)
            self->windowWillClose();
    };
    m_panel = panel;
}

void TranslatePanelController::position(bool offscreen, bool animate)
{
    if (!m_panel)
        return;
    // The screen layout is read anew on every call, so a screen that changed between shows is
    // taken into account.
    const ScreenLayout layout = ScreenLayout::current();
    const Rect visible = translatePlacement::visibleFrame(layout, m_captureScreenFrame);
    const Rect frame = offscreen ? translatePlacement::panelStartFrame(visible)
                                 : translatePlacement::panelRestingFrame(visible);
    // Any running slide is stopped first, so it cannot move the panel away from this frame.
    if (!animate) {
        m_panel->slide().stop();
        m_panel->setCocoaFrame(frame, layout);
        return;
    }
    // Slides to the frame while the opacity goes to 1, easing out over 0.32 seconds.
    m_panel->slide().run(TranslateHUDPanel::qtFrame(frame, layout), 1,
                         PeltoAnimation::easeOut(slideInSeconds));
}

void TranslatePanelController::dismiss()
{
    // After a slide-out, m_dismissalID stays set until show clears it, so Escape pressed again
    // after a dismissal does nothing. A panel still showing a finished request has an active ID
    // and goes through.
    if (!m_activeRequestID && m_dismissalID)
        return; // already leaving or gone
    // The request being dismissed is remembered, so the end of the slide can tell whether a newer
    // request came in meanwhile.
    const std::optional<QUuid> remembered = m_activeRequestID;
    // false keeps the panel visible so it can slide out.
    cancelActiveRequest(false);
    removeMonitor();
    if (m_hooks.releaseRegularWindow)
        m_hooks.releaseRegularWindow();
    if (m_hooks.setStatus)
        m_hooks.setStatus(QCoreApplication::translate("TranslatePanelController", "Ready"));
    // With no panel, or a hidden one, there is nothing to animate; the hooks and status are
    // already done.
    if (!m_panel || !m_panel->isVisible())
        return;
    const QUuid slideOut = QUuid::createUuid();
    m_dismissalID = slideOut;
    // The panel moves 28 pixels to the right while it fades to opacity 0 over 0.2 seconds.
    const QRect target = m_panel->geometry().translated(slideOutDistance, 0);
    m_panel->slide().run(target, 0, PeltoAnimation::easeIn(slideOutSeconds),
                         [self = QPointer(this), panel = m_panel, slideOut, remembered] {
                             // Queued on the application object, so the hide runs after the
                             // slide's callback has returned.
                             QMetaObject::invokeMethod(
                                 QCoreApplication::instance(),
                                 [self, panel, slideOut, remembered] {
                                     // Gives up if the controller or panel is gone, or if a later
                                     // show or dismissal replaced m_dismissalID.
                                     if (!self || !panel || self->m_dismissalID != slideOut)
                                         return;
                                     // A newer request that started during the slide keeps the
                                     // panel up.
                                     if (self->m_activeRequestID &&
                                         self->m_activeRequestID != remembered)
                                         return;
                                     panel->orderOut();
                                     // Back to full opacity while hidden, ready for the next show.
                                     panel->setWindowOpacity(1);
                                 },
                                 Qt::QueuedConnection);
                         });
}

void TranslatePanelController::windowWillClose()
{
    // The window is already closing, so there is no hide and no slide; the request's completion
    // still runs.
    cancelActiveRequest(false);
    removeMonitor();
    if (m_hooks.releaseRegularWindow)
        m_hooks.releaseRegularWindow();
}

void TranslatePanelController::installMonitor()
{
    if (QCoreApplication *app = QCoreApplication::instance()) {
        // Removed before it is installed again, so repeated shows keep one filter.
        app->removeEventFilter(this);
        app->installEventFilter(this);
        m_localMonitor = true;
    }
    // One subscription kept while the panel is up: each one opens its own X connection.
    if (m_globalMonitor)
        return;
    m_globalMonitor = GlobalKeyMonitor::shared().subscribe(
        GlobalKeyMonitor::Key::escape, [self = QPointer(this)] {
            // A key for one of our own windows reaches the local monitor instead.
            if (!self || QGuiApplication::focusWindow())
                return;
            // Queued to run on the controller's thread through its event loop, whatever thread the
            // monitor calls from.
            QMetaObject::invokeMethod(
                self.data(),
                [self] {
                    if (self)
                        self->dismiss();
                },
                Qt::QueuedConnection);
        });
}

void TranslatePanelController::removeMonitor()
{
    if (m_localMonitor) {
        if (QCoreApplication *app = QCoreApplication::instance())
            app->removeEventFilter(this);
        m_localMonitor = false;
    }
    // Resetting the pointer ends the global subscription.
    m_globalMonitor.reset();
}

bool TranslatePanelController::eventFilter(QObject *watched, QEvent *event)
{
    // Each key press is seen once, at its window; it then goes on to the focused widget.
    if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Auto-repeats are ignored, so holding Escape dismisses once.
        if (key->key() == Qt::Key_Escape && !key->isAutoRepeat())
            dismiss();
    }
    // The base result is returned, so the key press still reaches its widget.
    return QObject::eventFilter(watched, event);
}

} // namespace vintrel
