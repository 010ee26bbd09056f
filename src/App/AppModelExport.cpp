// How a capture leaves the program: the save commands, the composed export image, and the
// after-capture actions that a URL queues.
//
// Composing and encoding a large capture take long enough to be felt, so the automatic copy
// and save and the queued copy, save and pin actions compose and encode on one serial export
// queue; their results are applied on the GUI thread in the order they were asked for.

#include "App/AppModel.h"
#include "App/CapturePreferences.h"
#include "App/CaptureViews.h"
#include "App/CommandFeedback.h"
#include "App/ComposedExport.h"
#include "App/ExportPreferences.h"
#include "Foundation/Background.h"
#include "Foundation/DiagnosticLogger.h"
#include "Platform/Clipboard.h"
#include "Rendering/ExportService.h"

#include <QFileInfo>

namespace vintrel {

namespace {

// An empty title lets the export service name the file after the product and the time.
std::optional<QString> suggestedName(const QString &title)
{
    return title.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(title);
}

Result<QString, ExportError> fileNameOf(const Result<QString, ExportError> &written)
{
    if (!written)
        return written.error();
    return QFileInfo(*written).fileName();
}

// A save into the screenshots folder with the preferences and the title of the moment it was
// asked for, to be run later on the export queue.
struct FolderSave {
    ExportService::FileFormat format;
    QString folder;
    std::optional<QString> name;

    Result<QString, ExportError> operator()(const Image &image) const
    {
        return fileNameOf(ExportService::saveToFolder(image, format, folder, name));
    }
};

FolderSave folderSaveNow(const QString &title)
{
    return {exportPreferences::fileFormat(), CapturePreferences::screenshotsFolder(),
            suggestedName(title)};
}

} // namespace

void AppModel::reportSave(const Result<QString, ExportError> &saved, bool announce)
{
    if (saved) {
        if (announce)
            setStatus(QStringLiteral("Saved ") + *saved);
        return;
    }
    // A dismissed dialog is not a failure and says nothing.
    if (saved.error().kind == ExportError::Kind::cancelled)
        return;
    setStatus(QStringLiteral("Save failed — ") + saved.error().message());
}

Result<QString, ExportError> AppModel::save(const Image &image, bool announce)
{
    const Result<QString, ExportError> saved = fileNameOf(ExportService::saveToFolder(
        image, exportPreferences::fileFormat(), CapturePreferences::screenshotsFolder(),
        suggestedName(m_captureTitle)));
    reportSave(saved, announce);
    return saved;
}

void AppModel::tellExportFailure(const QUuid &shot, const char *command, const QString &what,
                                 const QString &reason)
{
    DiagnosticLogger::log(QStringLiteral("%1 failed: %2").arg(what, reason));
    emit exportFailed(shot, commandFeedback::failed(command, reason));
}

AppModel::SaveDone AppModel::tellingFailure(const QUuid &shot, const QString &what)
{
    return [this, shot, what](const Result<QString, ExportError> &saved) {
        if (!saved && saved.error().kind != ExportError::Kind::cancelled)
            tellExportFailure(shot, "Save", what, saved.error().message());
    };
}

void AppModel::saveInBackground(const Image &image, bool announce,
                                std::function<void(const Result<QString, ExportError> &)> done)
{
    queueSave([image]() -> Result<Image, ExportError> { return image; }, announce, std::move(done));
}

void AppModel::saveAutomatically(const Image &image, const QUuid &shot)
{
    // The folder of the moment the save was asked for, as the save itself takes it.
    saveInBackground(image, false,
                     tellingFailure(shot, QStringLiteral("Automatic save into %1")
                                              .arg(CapturePreferences::screenshotsFolder())));
}

void AppModel::copyInBackground(const Image &image)
{
    queueCopy([image]() -> Result<Image, ExportError> { return image; }, {},
              QStringLiteral("Copy"));
}

void AppModel::copyAutomatically(const Image &image, const QUuid &shot)
{
    queueCopy([image]() -> Result<Image, ExportError> { return image; }, shot,
              QStringLiteral("Automatic copy"));
}

void AppModel::queueSave(ExportSource source, bool announce, SaveDone done)
{
    background::run(
        *m_exportQueue, this,
        [source = std::move(source),
         save = folderSaveNow(m_captureTitle)]() -> Result<QString, ExportError> {
            const Result<Image, ExportError> image = source();
            if (!image)
                return image.error();
            return save(*image);
        },
        [this, announce, done = std::move(done)](const Result<QString, ExportError> &saved) {
            reportSave(saved, announce);
            if (done)
                done(saved);
        });
}

void AppModel::queueCopy(ExportSource source, const QUuid &shot, const QString &what)
{
    background::run(
        *m_exportQueue, this,
        [source = std::move(source)]() -> Result<QByteArray, ExportError> {
            const Result<Image, ExportError> image = source();
            if (!image)
                return image.error();
            std::optional<QByteArray> png = ExportService::pngData(*image);
            if (!png)
                return ExportError::encodingFailed();
            return std::move(*png);
        },
        [this, shot, what](const Result<QByteArray, ExportError> &png) {
            // The clipboard keeps what it held, and the copy says why.
            if (!png)
                actionFailed(ThenAction::copy, shot, what, png.error().message());
            else if (!Clipboard::shared().setPng(*png))
                actionFailed(ThenAction::copy, shot, what, commandFeedback::clipboardRefused());
        });
}

Result<QString, ExportError> AppModel::saveAs(const Image &image)
{
    const Result<QString, ExportError> saved = fileNameOf(ExportService::saveAs(
        image, exportPreferences::fileFormat(), CapturePreferences::screenshotsFolder(),
        suggestedName(m_captureTitle)));
    reportSave(saved, true);
    return saved;
}

std::optional<Result<Image, ExportError>> AppModel::exportImage() const
{
    if (!m_capturedImage)
        return std::nullopt;
    return ExportService::composed(*m_capturedImage, m_annotations, m_frameStyle, m_overlays,
                                   exportPreferences::composeOptions());
}

void AppModel::actionFailed(ThenAction action, const QUuid &shot, const QString &what,
                            const QString &reason)
{
    const bool save = action == ThenAction::save || action == ThenAction::saveAs;
    setStatus(save ? QStringLiteral("Save failed — ") + reason : reason);
    const char *command = action == ThenAction::copy ? "Copy" : "Pin";
    tellExportFailure(shot, save ? "Save" : command, what, reason);
}

void AppModel::performThenAction(ThenAction action)
{
    std::shared_ptr<ComposedExport> composition;
    performThenAction(action, composition);
}

void AppModel::performThenAction(ThenAction action, std::shared_ptr<ComposedExport> &composition)
{
    if (!m_capturedImage)
        return;
    CaptureViews &views = captureViews();
    switch (action) {
    case ThenAction::edit:
        views.presentEditor(*m_capturedImage, *this);
        return;
    case ThenAction::thumbnail:
        views.showPopover(previewImage().value_or(*m_capturedImage), *m_capturedImage, *this);
        return;
    case ThenAction::copy:
    case ThenAction::save:
    case ThenAction::saveAs:
    case ThenAction::pin:
        break;
    }
    // What the export is made of as it stands now: edits made while it is composed do not
    // reach it.
    ExportService::Composition inputs{*m_capturedImage, m_annotations, m_frameStyle, m_overlays,
                                      exportPreferences::composeOptions()};
    // No window of the capture asked for it, so its failure is told; a composition that fails
    // (nothing readable under a concealed area leaves the program) fails the action.
    const QUuid shot = m_currentShotID.value_or(QUuid());
    if (action == ThenAction::saveAs) {
        // The dialog is modal and on the GUI thread anyway.
        const QString what = QStringLiteral("Save As");
        const Result<Image, ExportError> composed = ExportService::composed(inputs);
        if (!composed) {
            actionFailed(action, shot, what, composed.error().message());
            return;
        }
        tellingFailure(shot, what)(saveAs(*composed));
        // The dialog let events through, so what follows composes anew.
        composition.reset();
        return;
    }
    if (!composition) {
        // Composing begins at once on the worker pool, beside the encodes queued before it; the
        // export queue's task takes the image when its turn comes, so results keep their order.
        composition = std::make_shared<ComposedExport>(std::move(inputs));
        background::run(
            this, [composing = composition] { composing->composeIfUnstarted(); }, [] {});
    }
    const std::shared_ptr<ComposedExport> composing = composition;
    const ExportSource made = [composing] { return composing->image(); };
    switch (action) {
    case ThenAction::copy:
        queueCopy(made, shot, QStringLiteral("Copy"));
        return;
    case ThenAction::save:
        // A failed composition reads "Save failed — <reason>" like a failed write.
        queueSave(
            made, true,
            tellingFailure(
                shot, QStringLiteral("Save into %1").arg(CapturePreferences::screenshotsFolder())));
        return;
    case ThenAction::pin:
        // Through the export queue like the others, so the pin opens after a copy or save
        // asked before it.
        background::run(*m_exportQueue, this, made,
                        [this, shot](const Result<Image, ExportError> &image) {
                            if (!image) {
                                actionFailed(ThenAction::pin, shot, QStringLiteral("Pin"),
                                             image.error().message());
                                return;
                            }
                            captureViews().pin(*image);
                        });
        return;
    case ThenAction::saveAs:
    case ThenAction::edit:
    case ThenAction::thumbnail:
        return;
    }
}

void AppModel::drainPendingActions()
{
    if (m_pendingActions.empty())
        return;
    // Emptied before the first runs, so a capture taken during one of them (a modal Save As
    // lets events through) does not run them again.
    runThenActions(std::exchange(m_pendingActions, {}));
}

void AppModel::runThenActions(const std::vector<ThenAction> &actions)
{
    const std::uint64_t capture = m_captureGeneration;
    std::shared_ptr<ComposedExport> composition;
    for (const ThenAction action : actions) {
        // They belong to the capture they were queued for; a newer one does not take the rest.
        if (m_captureGeneration != capture)
            return;
        performThenAction(action, composition);
    }
}

} // namespace vintrel
