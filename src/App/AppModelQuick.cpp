// Images from outside as new captures, reopening the editor, and the two quick commands that
// read or translate the text of an area without making it a capture.

#include "App/AppModel.h"
#include "App/CapturePickers.h"
#include "App/CapturePreferences.h"
#include "App/CaptureViews.h"
#include "App/CommandFeedback.h"
#include "App/ImageImport.h"
#include "Foundation/Background.h"
#include "Foundation/DiagnosticLogger.h"
#include "Intelligence/Translation/TranslateSettings.h"
#include "Platform/Clipboard.h"
#include "Rendering/BackdropImage.h"

#include <QFileInfo>
#include <QPointer>

namespace vintrel {

namespace {

// The clipboard types whose pictures imageImport can read; PNG is asked for first.
const QStringList clipboardImageTypes = {
    QStringLiteral("image/png"),  QStringLiteral("image/jpeg"), QStringLiteral("image/webp"),
    QStringLiteral("image/tiff"), QStringLiteral("image/heic"), QStringLiteral("image/heif"),
};

} // namespace

void AppModel::loadFromClipboard(std::optional<CaptureRequest> request)
{
    AskedCapture a = asked(std::move(request));
    std::optional<QByteArray> bytes =
        Clipboard::shared().imageData(clipboardImageTypes, backdropImage::maxFileBytes);
    if (!bytes) {
        endWithoutCapture(a, NoCapture::cancelled,
                          QStringLiteral("the clipboard holds no picture"));
        return;
    }
    background::run(
        this, [bytes = std::move(*bytes)] { return imageImport::decode(bytes); },
        [this, a = std::move(a)](std::optional<QImage> picture) {
            if (picture)
                deliver(Image::fromQImage(*picture), a);
            else
                endWithoutCapture(a, NoCapture::cancelled,
                                  QStringLiteral("the clipboard's picture cannot be read"));
        });
}

void AppModel::loadFromFile(const QString &path, std::vector<ThenAction> then)
{
    // The path comes from a URL: it is read as it stands, a tilde included, and only when it
    // names a regular file of a bounded size.
    background::run(
        this, [path] { return imageImport::readFile(path); },
        [this, path, a = asked(CaptureRequest{std::move(then), {}})](
            const Result<QImage, imageImport::ReadError> &picture) {
            if (picture) {
                deliver(Image::fromQImage(*picture), a);
                return;
            }
            // The user asked for this file by a command: the log keeps the whole path, the
            // notice names the file where the user looks.
            const QString why = picture.error().message();
            DiagnosticLogger::log(QStringLiteral("Did not load %1: %2").arg(path, why));
            captureViews().showNotice(
                QStringLiteral("Couldn’t open %1 — %2").arg(QFileInfo(path).fileName(), why));
            // As if the list had been set before the read: it waits for the next capture,
            // unless a newer request has set its own meanwhile.
            if (!a.request->then.empty() && m_pendingActionsChanges == a.listAtStart)
                setPendingActions(a.request->then);
        });
}

void AppModel::reopenEditor()
{
    // Only the image of a history entry: restore() is the road that brings back its markup.
    std::optional<Image> image = m_capturedImage;
    if (!image && !m_history.empty())
        image = historyImage(m_history.front());
    if (image)
        captureViews().presentEditor(*image, *this);
}

void AppModel::captureInstantOCR()
{
    if (!requireScreenCapture())
        return;
    const QPointer<AppModel> self(this);
    CapturePickers::shared().pickRegion(
        RegionPickMode::ocr, CapturePreferences::captureSettings(),
        [self](PickOutcome<Image> outcome) {
            if (!self)
                return;
            // A cancelled pick, or one turned down for another, leaves the status as it was.
            if (!outcome) {
                if (!outcome.error().isTurnedDown())
                    self->setStatus(outcome.error().message());
                return;
            }
            if (!*outcome)
                return;
            self->captureViews().recognizeText(
                **outcome, self.data(), [model = self.data()](Result<QString, OCRError> text) {
                    // A failed recognition reads as no text.
                    const QString found = text ? *text : QString();
                    if (found.isEmpty()) {
                        const QString outcome = QStringLiteral("No text found");
                        model->setStatus(outcome);
                        // The user pressed a key and may see no panel: the outcome is told
                        // where notices show. The clipboard keeps what it held.
                        model->captureViews().tellOutcome(outcome);
                        DiagnosticLogger::log(
                            text
                                ? QStringLiteral("Copy Text from Screen: No text found in the area")
                                : QStringLiteral("Copy Text from Screen: No text found, the "
                                                 "recognition failed: %1")
                                      .arg(text.error().message()));
                        return;
                    }
                    if (!Clipboard::shared().setText(found)) {
                        // Nothing of ours shows the text: the failure is told instead.
                        const QString reason = commandFeedback::clipboardRefused();
                        model->setStatus(commandFeedback::failed("Copy", reason));
                        model->tellExportFailure({}, "Copy", QStringLiteral("Copy Text"), reason);
                        return;
                    }
                    model->setStatus(QStringLiteral("Copied OCR text"));
                });
        });
}

void AppModel::captureTranslate()
{
    if (!requireScreenCapture())
        return;
    if (m_captureTranslateInFlight) {
        setStatus(QStringLiteral("Translation already in progress"));
        return;
    }
    if (TranslateSettings::needsEngineSetup()) {
        // Pointing at the cloud engine only helps where it can run.
        setStatus(TranslateSettings::cloudAvailable()
                      ? QStringLiteral("On-device translation isn't set up. Switch to Translate "
                                       "API in Settings.")
                      : QStringLiteral("Translation isn't set up. Choose an engine in Settings."));
        showSettings(QStringLiteral("translate"));
        return;
    }
    setCaptureTranslateInFlight(true);
    setStatus(QStringLiteral("Select text to translate"));
    const QPointer<AppModel> self(this);
    // The picker answers every request exactly once, with nothing for one it refused or that
    // a newer pick displaced, so the flag never stays set.
    CapturePickers::shared().pickRegion(
        RegionPickMode::translate, CapturePreferences::captureSettings(),
        [self](PickOutcome<Image> outcome) {
            if (!self)
                return;
            if (!outcome || !*outcome) {
                self->setCaptureTranslateInFlight(false);
                self->pickEnded(outcome ? std::nullopt
                                        : std::optional<CaptureError>(outcome.error()));
                return;
            }
            self->setStatus(QStringLiteral("Translating…"));
            const std::optional<LastRegion> area = CapturePickers::shared().lastRegion();
            self->captureViews().translate(
                **outcome, area ? std::optional<Rect>(area->screenFrame) : std::nullopt, [self] {
                    if (self)
                        self->setCaptureTranslateInFlight(false);
                });
        });
}

} // namespace vintrel
