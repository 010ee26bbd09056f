#include "MenuBar/PopoverDragFile.h"

#include "Rendering/ExportService.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <optional>

namespace vintrel::popoverDragFile {

namespace {

// The files written this run; removed when the application object goes.
QStringList &written()
{
    static QStringList files;
    static const bool hooked = [] {
        qAddPostRoutine([] {
            for (const QString &path : std::as_const(files))
                QFile::remove(path);
            files.clear();
        });
        return true;
    }();
    static_cast<void>(hooked);
    return files;
}

} // namespace

Result<QString, FileError> write(const QByteArray &png, const QString &title)
{
    auto folder = files::privateTemporaryFolder();
    if (!folder)
        return folder.error();
    const std::optional<QString> suggestion =
        title.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(title);
    // uniqueURL creates the file exclusively, so nothing planted at the name is written through.
    auto path = ExportService::uniqueURL(folder.value(), ExportService::fileBaseName(suggestion),
                                         QStringLiteral("png"));
    if (!path)
        return path.error();
    written().append(path.value());
    QFile file(path.value());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(png) != png.size())
        return FileError{FileError::Kind::ioFailed, path.value(), file.errorString()};
    return path.value();
}

} // namespace vintrel::popoverDragFile
