// How a capture leaves the program: the save commands, the composed export image, and the
// after-capture actions that a URL queues.
//
// Composing and encoding a large capture take long enough to be felt, so the automatic copy
// and save and the queued copy, save and pin actions compose and encode on one serial export
// queue; their results are applied on the GUI thread in the order they were asked for.

#include "App/AppModel.h"
#include "App/CapturePreferences.h"
#include "App/CaptureViews.h"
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

void AppModel::saveInBackground(const Image &image, bool announce,
                                std::function<void(const Result<QString, ExportError> &)> done)
{
    queueSave([image]() -> Result<Image, ExportError> { return image; }, announce, std::move(done));
}

void AppModel::saveAutomatically(const Image &image, const QUuid &shot)
{
    // The folder of the moment the save was asked for, as the save itself takes it.
    const QString folder = CapturePreferences::screenshotsFolder();
    saveInBackground(image, false, [this, shot, folder](const Result<QString, ExportError> &saved) {
        if (saved)
            return;
        const QString reason = saved.error().message();
        DiagnosticLogger::log(
            QStringLiteral("Automatic save into %1 failed: %2").arg(folder, reason));
        // Nobody asked for this save in a window, so the windows are told that it failed.
        emit automaticSaveFailed(shot, QStringLiteral("Save failed — ") + reason);
    });
}

void AppModel::copyInBackground(const Image &image)
{
    queueCopy([image]() -> Result<Image, ExportError> { return image; });
}

void AppModel::queueSave(ExportSource source, bool announce,
                         std::function<void(const Result<QString, ExportError> &)> done)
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

void AppModel::queueCopy(ExportSource source)
{
    background::run(
        *m_exportQueue, this,
        [source = std::move(source)]() -> Result<std::optional<QByteArray>, ExportError> {
            const Result<Image, ExportError> image = source();
            if (!image)
                return image.error();
            return ExportService::pngData(*image);
        },
        [this](const Result<std::optional<QByteArray>, ExportError> &png) {
            if (!png) {
                reportExportFailure(ThenAction::copy, png.error());
                return;
            }
            // An image that cannot be encoded leaves the clipboard as it was.
            if (*png)
                Clipboard::shared().setPng(**png);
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

void AppModel::reportExportFailure(ThenAction action, const ExportError &error)
{
    // Nothing readable under a concealed area leaves the program; the status says why.
    setStatus(action == ThenAction::save || action == ThenAction::saveAs
                  ? QStringLiteral("Save failed — ") + error.message()
                  : error.message());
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
    if (action == ThenAction::saveAs) {
        // The dialog is modal and on the GUI thread anyway.
        const Result<Image, ExportError> composed = ExportService::composed(inputs);
        if (!composed) {
            reportExportFailure(action, composed.error());
            return;
        }
        static_cast<void>(saveAs(*composed));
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
        queueCopy(made);
        return;
    case ThenAction::save:
        // A failed composition reads "Save failed — <reason>" like a failed write.
        queueSave(made, true);
        return;
    case ThenAction::pin:
        // Through the export queue like the others, so the pin opens after a copy or save
        // asked before it.
        background::run(*m_exportQueue, this, made,
                        [this](const Result<Image, ExportError> &image) {
                            if (!image) {
                                reportExportFailure(ThenAction::pin, image.error());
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
