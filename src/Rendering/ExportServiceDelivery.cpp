// The clipboard, the save dialogs and the files that exports end up in.
#include "Rendering/ExportService.h"

#include "Foundation/Brand.h"
#include "Platform/Clipboard.h"
#include "Platform/Desktop.h"
#include "Platform/SaveDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <sys/stat.h>

namespace vintrel {

namespace {

// Whether two paths name the same file, links and other spellings included.
bool sameFile(const QString &a, const QString &b)
{
    // Both buffers are zeroed so that no field is read uninitialised.
    struct stat first {};
    struct stat second {};
    // If either path cannot be stat'ed, for example because the chosen file does not exist yet,
    // the answer is "different"; saveVideo then relies on its path comparison.
    if (::stat(QFile::encodeName(a).constData(), &first) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &second) != 0)
        return false;
    // Device plus inode names one file, so hard links and paths that stat resolves through
    // symlinks count as the same file.
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace

bool ExportService::copyPNG(const Image &image)
{
    // Goes through the shared encoding cache, so copying and saving the same picture as PNG encode
    // it once.
    const auto png = pngData(image);
    if (!png)
        return false;
    // Reports the clipboard's own result; nothing is retried.
    return Clipboard::shared().setPng(*png);
}

Result<QString, ExportError>
ExportService::saveToFolder(const Image &image, const FileFormat &format, const QString &folder,
                            const std::optional<QString> &suggestedName)
{
    // Encoding comes first, so an image that cannot be encoded creates neither the folder nor a
    // file.
    const auto bytes = data(image, format);
    if (!bytes)
        return ExportError::encodingFailed();
    if (const auto made = files::makeFolder(folder); !made)
        return ExportError::fileSystem(made.error().message());
    // A save killed part-way left only its temporary file; this one takes it away.
    files::removeStaleTemporaries(folder);
    const QString name = fileBaseName(suggestedName);
    // publishNew asks the lambda for a name for each attempt number n; numberedFileName gives
    // name.ext for 1 and name-n.ext otherwise.
    const auto saved = files::publishNew(
        folder, *bytes, [&](qint64 n) { return numberedFileName(name, n, format.fileExtension); });
    if (!saved)
        return ExportError::fileSystem(saved.error().message());
    // Rebuilds the path from the caller's spelling of the folder plus the published file's name.
    return QDir(folder).filePath(QFileInfo(*saved).fileName());
}

Result<QString, ExportError> ExportService::saveAs(const Image &image, const FileFormat &format,
                                                   const QString &folder,
                                                   const std::optional<QString> &suggestedName)
{
    // Encoding before the dialog means that a failed encode never asks the user where to save.
    const auto bytes = data(image, format);
    if (!bytes)
        return ExportError::encodingFailed();
    SaveDialog::Request request;
    request.directory = folder;
    request.suggestedName = fileBaseName(suggestedName) + QLatin1Char('.') + format.fileExtension;
    request.mimeType = format.contentType;
    request.defaultSuffix = format.fileExtension;
    const auto chosen = SaveDialog::shared().ask(request);
    // A dismissed dialog and an empty path both count as cancelled, which callers show nothing
    // for.
    if (!chosen || chosen->isEmpty())
        return ExportError::cancelled();
    if (auto written = files::writeAtomically(*chosen, *bytes); !written)
        return ExportError::fileSystem(written.error().message());
    return *chosen;
}

void ExportService::revealScreenshotsFolder(const QString &folder)
{
    // The mkpath result is ignored, so the file manager is asked to open the folder even if
    // creating it failed.
    QDir().mkpath(folder);
    Desktop::shared().openUrl(QUrl::fromLocalFile(folder));
}

Result<QString, ExportError> ExportService::saveVideo(const QString &sourcePath)
{
    SaveDialog::Request request;
    request.suggestedName = Brand::name() + QLatin1Char('-') + timestamp() + QStringLiteral(".mp4");
    request.mimeType = QStringLiteral("video/mp4");
    request.defaultSuffix = QStringLiteral("mp4");
    const auto chosen = SaveDialog::shared().ask(request);
    if (!chosen || chosen->isEmpty())
        return ExportError::cancelled();
    // The stat check catches links and other spellings of one file; the absolute-path check still
    // refuses the same path when stat fails.
    if (sameFile(sourcePath, *chosen) ||
        QFileInfo(sourcePath).absoluteFilePath() == QFileInfo(*chosen).absoluteFilePath())
        return ExportError::sameFile();
    // The source recording is only read, never moved.
    if (auto copied = files::copyAtomically(sourcePath, *chosen); !copied)
        return ExportError::fileSystem(copied.error().message());
    return *chosen;
}

} // namespace vintrel
