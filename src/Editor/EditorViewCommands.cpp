// The commands that hand the capture out: copy, save, pin, text recognition and the folder,
// with the toast and the Save check mark that confirm them.

#include "Editor/EditorView.h"

#include "App/AppModel.h"
#include "App/CapturePreferences.h"
#include "App/CaptureViews.h"
#include "App/CommandFeedback.h"
#include "App/ExportPreferences.h"
#include "Design/Tokens/FailureNotice.h"
#include "Editor/ToastBanner.h"
#include "Foundation/DiagnosticLogger.h"
#include "Foundation/Scheduler.h"
#include "Platform/Clipboard.h"
#include "Rendering/ExportService.h"

namespace vintrel {

using commandFeedback::clipboardRefused;
using commandFeedback::failed;

Result<Image, ExportError> EditorView::composed() const
{
    if (!m_model.capturedImage())
        return ExportError::renderFailed();
    return ExportService::composed(*m_model.capturedImage(), m_model.annotations(),
                                   m_model.frameStyle(), m_model.imageOverlays(),
                                   exportPreferences::composeOptions());
}

void EditorView::copyImage(bool closeAfter)
{
    if (!m_model.capturedImage())
        return;
    const Result<Image, ExportError> image = composed();
    if (!image) {
        flash(failed("Copy", image.error().message()));
        return;
    }
    // The window closes, or "Copied" shows, only once the clipboard holds the image.
    if (!ExportService::copyPNG(image.value())) {
        flash(failed("Copy", clipboardRefused()));
        return;
    }
    if (closeAfter)
        closeWindow();
    else
        flash(QStringLiteral("Copied"));
}

void EditorView::closeWindow()
{
    QWidget *host = window();
    if (host != this && host->isVisible())
        host->close();
}

void EditorView::saveImage()
{
    if (!m_model.capturedImage())
        return;
    const Result<Image, ExportError> image = composed();
    if (!image) {
        flash(failed("Save", image.error().message()));
        return;
    }
    const auto saved = m_model.save(image.value(), true);
    flash(m_model.status());
    if (saved)
        pulseSaveConfirmed();
}

void EditorView::saveImageAs()
{
    if (!m_model.capturedImage())
        return;
    const Result<Image, ExportError> image = composed();
    if (!image) {
        flash(failed("Save", image.error().message()));
        return;
    }
    // The outcome of this call, not the status line: a dismissed dialog leaves an earlier
    // "Saved …" there, which must not be confirmed again.
    const Result<QString, ExportError> saved = m_model.saveAs(image.value());
    if (saved) {
        flash(m_model.status());
        pulseSaveConfirmed();
    } else if (saved.error().kind != ExportError::Kind::cancelled) {
        flash(failed("Save", saved.error().message()));
    }
}

void EditorView::pinShot()
{
    if (!m_model.capturedImage())
        return;
    const Result<Image, ExportError> image = composed();
    if (!image) {
        flash(failed("Pin", image.error().message()));
        return;
    }
    m_model.captureViews().pin(image.value());
}

void EditorView::revealScreenshotsFolder()
{
    ExportService::revealScreenshotsFolder(CapturePreferences::screenshotsFolder());
}

void EditorView::runOCR()
{
    if (!m_model.capturedImage())
        return;
    const Image image = *m_model.capturedImage();
    // What the run belongs to, read now: a result for an earlier capture is dropped, and the
    // codes it may fall back on are that capture's.
    const std::optional<QUuid> shot = m_model.currentShotID();
    const QStringList qrAtStart = m_model.lastQR();
    ++m_ocrRuns;
    m_ocrBusy = true;
    markDirty(dirtyInstruments);
    auto done = [this, shot, qrAtStart](Result<QString, OCRError> recognized) {
        ocrFinished(shot, qrAtStart, std::move(recognized));
    };
    if (m_setup.recognizeText)
        m_setup.recognizeText(image, this, std::move(done));
    else
        OCRService::recognize(image, this, std::move(done));
}

void EditorView::ocrFinished(const std::optional<QUuid> &shot, const QStringList &qrAtStart,
                             Result<QString, OCRError> recognized)
{
    Batch batch(*this);
    // Busy until the last of several runs ends.
    if (--m_ocrRuns == 0) {
        m_ocrBusy = false;
        markDirty(dirtyInstruments);
    }
    if (m_model.currentShotID() != shot)
        return;
    if (!recognized)
        DiagnosticLogger::log(QStringLiteral("Text recognition failed: ") +
                              recognized.error().message());
    const QString text = recognized ? recognized.value() : QString();
    m_model.setLastOCR(text);
    const QString result = !text.isEmpty() ? text : qrAtStart.join(QLatin1Char('\n'));
    if (!result.isEmpty()) {
        if (Clipboard::shared().setText(result))
            flash(QStringLiteral("Text copied"));
        else
            flash(failed("Copy", clipboardRefused()));
    } else if (!recognized) {
        flash(failed("Text recognition", recognized.error().message()));
    } else {
        flash(QStringLiteral("No text found"));
    }
}

// ---- Feedback ----

void EditorView::flash(const QString &message)
{
    m_toast = message;
    markDirty(dirtyToast);
    scheduleToastClear(message);
}

void EditorView::scheduleToastClear(const QString &message)
{
    // A newer message keeps its own full time: an older timer finds it changed. A failure
    // stays until it can be read.
    const double seconds = ToastBanner::kindOf(message) == ToastBanner::Kind::failure
                               ? failureNotice::seconds
                               : toastSeconds;
    Scheduler::shared().after(seconds, this, [this, message] {
        if (m_toast == message) {
            m_toast.reset();
            markDirty(dirtyToast);
        }
    });
}

void EditorView::pulseSaveConfirmed()
{
    m_saveConfirmed = true;
    markDirty(dirtyToolbar);
    Scheduler::shared().after(toastSeconds, this, [this] {
        m_saveConfirmed = false;
        markDirty(dirtyToolbar);
    });
}

} // namespace vintrel
