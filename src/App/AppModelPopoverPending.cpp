// Save commands as far as the capture popover and the editor need them today.

#include "App/AppModel.h"
#include "App/CapturePreferences.h"
#include "App/ExportPreferences.h"
#include "Rendering/ExportService.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace vintrel {

namespace {

// A title that is empty or only whitespace suggests no name; any other title is passed on
// untrimmed.
std::optional<QString> suggestedName(const QString &title)
{
    return title.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(title);
}

// The status names only the file, never the folder it went to.
QString savedStatus(const QString &path)
{
    return QCoreApplication::translate("AppModel", "Saved %1").arg(QFileInfo(path).fileName());
}

QString failedStatus(const ExportError &error)
{
    return QCoreApplication::translate("AppModel", "Save failed — %1").arg(error.message);
}

} // namespace

// A failure always sets the status, even when announce is false; only a success stays quiet
// without announce.
Result<QString, ExportError> AppModel::save(const Image &image, bool announce)
{
    auto saved = ExportService::saveToFolder(image, ExportPreferences::fileFormat(),
                                             CapturePreferences::screenshotsFolder(),
                                             suggestedName(captureTitle()));
    if (!saved) {
        setStatus(failedStatus(saved.error()));
        return saved.error();
    }
    if (announce)
        setStatus(savedStatus(saved.value()));
    // Callers get the file name alone, e.g. "/shots/a.png" yields "a.png".
    return QFileInfo(saved.value()).fileName();
}

Result<QString, ExportError> AppModel::saveAs(const Image &image)
{
    auto saved = ExportService::saveAs(image, ExportPreferences::fileFormat(),
                                       CapturePreferences::screenshotsFolder(),
                                       suggestedName(captureTitle()));
    if (!saved) {
        // A dialog the user cancelled leaves the status as it was; every other error is shown.
        if (saved.error().kind != ExportError::Kind::Cancelled)
            setStatus(failedStatus(saved.error()));
        return saved.error();
    }
    // Unlike save, a successful Save As always reports itself.
    setStatus(savedStatus(saved.value()));
    return QFileInfo(saved.value()).fileName();
}

} // namespace vintrel
