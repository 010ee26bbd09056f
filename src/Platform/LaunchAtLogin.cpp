#include "Platform/LaunchAtLogin.h"

#include "Foundation/Files.h"
#include "Foundation/ProgramFile.h"
#include "Platform/DesktopEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace vintrel {

QString LaunchAtLogin::autostartPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("autostart/vintrel.desktop"));
}

bool LaunchAtLogin::isEnabled()
{
    // A file can hold a few kilobytes at most; a huge one is no entry of ours, and what is not
    // a regular file is not read at all (a FIFO would hold the program up).
    const auto content = files::readRegular(autostartPath(), 64 * 1024);
    if (!content)
        return false;
    for (const QByteArray &line : content->split('\n')) {
        if (line.trimmed() == "Hidden=true")
            return false;
    }
    return true;
}

Result<Done, FileError> LaunchAtLogin::apply(bool enabled, const QString &executable)
{
    if (enabled == isEnabled())
        return Done{};
    const QString path = autostartPath();
    if (!enabled) {
        QFile file(path);
        if (!file.remove())
            return FileError{FileError::Kind::ioFailed, path, file.errorString()};
        return Done{};
    }
    const QString program = executable.isEmpty() ? programFile::path() : executable;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return FileError{
            FileError::Kind::ioFailed, path,
            QCoreApplication::translate("FileError", "The autostart folder cannot be created.")};
    return files::writeAtomically(path, desktopEntry::text(program, true).toUtf8());
}

} // namespace vintrel
