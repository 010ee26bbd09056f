#include "MenuBar/CapturePopoverView.h"

#include "App/AppModel.h"
#include "App/CapturePreferences.h"
#include "App/CaptureViews.h"
#include "App/CommandFeedback.h"
#include "Design/Surfaces/ContinuousCorners.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Foundation/Scheduler.h"
#include "Intelligence/Recognition/CaptureIntelligence.h"
#include "MenuBar/CapturePopoverController.h"
#include "MenuBar/PinController.h"
#include "MenuBar/PopoverActionButton.h"
#include "MenuBar/PopoverPreview.h"
#include "MenuBar/ThumbnailPanel.h"
#include "Platform/DisplayServer.h"
#include "Rendering/ExportService.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace vintrel {

namespace {

// A hairline between the preview and the action row.
class PopoverDivider final : public QWidget {
public:
    explicit PopoverDivider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor line = DesignColors::separator(designContext::scheme(this));
        line.setAlphaF(line.alphaF() * 0.5);
        painter.fillRect(rect(), line);
    }
};

} // namespace

CapturePopoverView::CapturePopoverView(Image previewImage, Image baseImage, Size previewSize,
                                       double chromeWidth, AppModel &model,
                                       CapturePopoverController &controller,
                                       std::function<void()> onDismiss, QWidget *parent)
    : QWidget(parent), m_previewImage(std::move(previewImage)), m_baseImage(std::move(baseImage)),
      m_previewSize(previewSize), m_chromeWidth(chromeWidth), m_model(model),
      m_controller(controller), m_onDismiss(std::move(onDismiss)), m_shotID(model.currentShotID()),
      m_translucent(DisplayServer::shared().providesWindowPixmaps()),
      m_preview(new PopoverPreview(*this))
{
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_preview);
    column->addWidget(new PopoverDivider(this));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(0);
    for (const ThumbnailAction action : thumbnailActions::all) {
        auto *button = new PopoverActionButton(action, *this);
        connect(button, &QAbstractButton::clicked, this, [this, action] { run(action); });
        row->addWidget(button, 1);
        m_buttons.push_back(button);
    }
    column->addLayout(row, 1);

    CaptureIntelligence &intelligence = CaptureIntelligence::shared();
    m_followed += connect(&intelligence, &CaptureIntelligence::phaseChanged, this, [this] {
        syncNamingHold();
        refresh();
    });
    m_followed +=
        connect(&intelligence, &CaptureIntelligence::latestChanged, this, [this] { refresh(); });
    // The title and summary of the capture; the image shown is the popover's own.
    m_followed += connect(&m_model, &AppModel::captureChanged, this, [this] { refresh(); });
    // The automatic copy or save of this capture, or an action a URL asked for, is done for
    // it too: its failure reads as the failure of the popover's own button.
    m_followed += connect(&m_model, &AppModel::exportFailed, this,
                          [this](const QUuid &shot, const QString &notice) {
                              if (!m_retired && m_shotID == shot)
                                  showFailure(notice);
                          });
}

CapturePopoverView::~CapturePopoverView() = default;

bool CapturePopoverView::namingThisShot() const
{
    const auto &current = m_model.currentShotID();
    return current && CaptureIntelligence::shared().isRunning(*current);
}

CapturePopoverView::Metadata CapturePopoverView::currentMetadata() const
{
    if (!m_model.captureTitle().isEmpty() || !m_model.captureSummary().isEmpty())
        return {m_model.captureTitle(), m_model.captureSummary()};
    // Only a reply made for this popover's capture: a reopened capture must never show the
    // title of another.
    if (m_shotID) {
        const auto latest = CaptureIntelligence::shared().latestFor(*m_shotID);
        if (latest && !latest->isEmpty())
            return {latest->title, latest->summary};
    }
    return {};
}

void CapturePopoverView::syncNamingHold()
{
    if (m_retired)
        return;
    // A retired popover has returned above: its controller may be gone.
    if (namingThisShot())
        m_controller.holdForNaming();
    else
        m_controller.resumeAutoDismissIfNeeded();
}

void CapturePopoverView::flash(const QString &message)
{
    m_toast = message;
    refresh();
    Scheduler::shared().after(feedbackSeconds, this, [this, message] {
        if (m_toast == message) {
            m_toast.reset();
            refresh();
        }
    });
}

void CapturePopoverView::showFailure(const QString &message)
{
    if (m_retired)
        return;
    // Failures of one request come together (a URL's save and copy of this capture): the one
    // replaced goes on the notice beside the popover, so that it is not gone before anyone
    // could read it.
    if (m_failure && *m_failure != message)
        m_controller.showNoticePanel(*m_failure);
    m_failure = message;
    // A toast still showing would hide the news.
    m_toast.reset();
    m_controller.holdForFailure();
    refresh();
}

void CapturePopoverView::hoverEntered(ThumbnailAction action)
{
    m_hovered = action;
    refresh();
}

void CapturePopoverView::hoverLeft(ThumbnailAction action)
{
    if (m_hovered != action)
        return;
    m_hovered.reset();
    refresh();
}

void CapturePopoverView::dismiss()
{
    if (m_onDismiss)
        m_onDismiss();
}

void CapturePopoverView::run(ThumbnailAction action)
{
    if (m_retired)
        return;
    switch (action) {
    case ThumbnailAction::edit: {
        AppModel &model = m_model;
        const Image base = m_baseImage;
        dismiss();
        model.captureViews().presentEditor(base, model);
        return;
    }
    case ThumbnailAction::copy:
        if (ExportService::copyPNG(m_previewImage))
            flash(tr("Copied"));
        else
            // Told as any copy that did not happen is, so it stays on this popover as its
            // failure note and reaches the log.
            m_model.tellExportFailure(m_shotID.value_or(QUuid()), "Copy", QStringLiteral("Copy"),
                                      commandFeedback::clipboardRefused());
        return;
    case ThumbnailAction::save: {
        const bool saved = m_model.save(m_previewImage, true).ok();
        const QString status = m_model.status();
        if (!saved) {
            showFailure(status);
            return;
        }
        m_failure.reset();
        flash(status);
        if (status.startsWith(QLatin1String("Saved"))) {
            m_saveConfirmed = true;
            refresh();
            Scheduler::shared().after(feedbackSeconds, this, [this] {
                m_saveConfirmed = false;
                refresh();
            });
        }
        return;
    }
    case ThumbnailAction::revealFolder:
        ExportService::revealScreenshotsFolder(CapturePreferences::screenshotsFolder());
        return;
    case ThumbnailAction::saveAs: {
        std::optional<QString> failure;
        runNestedLoop([this, &failure] {
            const Result<QString, ExportError> saved = m_model.saveAs(m_previewImage);
            if (!saved && saved.error().kind != ExportError::Kind::cancelled)
                failure = saved.error().message();
        });
        // Closed meanwhile (timeout, outside click, a new capture): it is freed now and must
        // not close anything else.
        if (!m_retired)
            dismiss();
        // Closed whatever the answer, so a write that failed is told without it.
        if (failure)
            m_model.tellExportFailure(m_shotID.value_or(QUuid()), "Save", QStringLiteral("Save As"),
                                      *failure);
        return;
    }
    case ThumbnailAction::ocr:
        recognize();
        return;
    case ThumbnailAction::pin:
        PinController::shared().pin(m_previewImage);
        dismiss();
        return;
    case ThumbnailAction::discard:
        dismiss();
        return;
    }
}

void CapturePopoverView::runNestedLoop(const std::function<void()> &work)
{
    ++m_nestedLoops;
    work();
    --m_nestedLoops;
    if (m_retired)
        freeWhenIdle();
}

void CapturePopoverView::retire()
{
    m_retired = true;
    freeWhenIdle();
}

void CapturePopoverView::freeWhenIdle()
{
    if (m_nestedLoops > 0)
        return;
    // The panel owns this view; both go once control is back in the event loop.
    if (QWidget *panel = window(); panel && panel != this)
        panel->deleteLater();
    else
        deleteLater();
}

void CapturePopoverView::refresh()
{
    m_preview->refresh();
    for (PopoverActionButton *button : m_buttons) {
        button->setEnabled(!(button->action() == ThumbnailAction::ocr && m_ocrBusy));
        button->update();
    }
}

void CapturePopoverView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

void CapturePopoverView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = designContext::scheme(this);
    const QRectF bounds = rect();
    QColor fill = DesignColors::windowMaterial(DesignColors::Material::ultraThin, scheme);
    if (!m_translucent)
        fill.setAlpha(255); // no compositor: nothing would show through anyway
    painter.fillPath(continuousCorners::roundedRect(bounds, ThumbnailPanel::cornerRadius), fill);
    continuousCorners::strokeInside(painter, bounds, ThumbnailPanel::cornerRadius, 1,
                                    DesignColors::primary(scheme, 0.12));
}

void CapturePopoverView::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    switch (event->key()) {
    case Qt::Key_Escape:
        dismiss();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        run(ThumbnailAction::edit);
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        run(ThumbnailAction::discard);
        return;
    default:
        break;
    }
    if (modifiers.testFlag(Qt::ControlModifier)) {
        switch (event->key()) {
        case Qt::Key_C:
            run(ThumbnailAction::copy);
            return;
        case Qt::Key_S:
            run(modifiers.testFlag(Qt::ShiftModifier) ? ThumbnailAction::saveAs
                                                      : ThumbnailAction::save);
            return;
        case Qt::Key_T:
            run(ThumbnailAction::ocr);
            return;
        case Qt::Key_P:
            run(ThumbnailAction::pin);
            return;
        default:
            break;
        }
    }
    QWidget::keyPressEvent(event);
}

} // namespace vintrel
