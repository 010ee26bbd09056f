#pragma once

#include "Update/UpdateInstaller.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace vintrel::testing {

inline constexpr const char *testIdentifier = "app.vintrel.capture";

inline void writeText(const QString &path, const QByteArray &text, int mode = 0644)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
    file.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
}

inline QByteArray readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// An install tree whose bin/vintrel writes its version into `marker` when started.
inline void writeTree(const QString &root, const QString &version, const QString &marker = {},
                      const QString &identifier = testIdentifier)
{
    writeText(root + "/bundle.json", "{\"identifier\": \"" + identifier.toUtf8() +
                                         "\", \"version\": \"" + version.toUtf8() + "\"}\n");
    const QString target = marker.isEmpty() ? QStringLiteral("/dev/null") : marker;
    writeText(root + "/bin/vintrel",
              "#!/bin/sh\necho " + version.toUtf8() + " > " +
                  UpdateInstaller::shell(target).toUtf8() + "\n",
              0755);
}

// Zips everything in `content` (links kept as links) into `archive`.
inline bool zipFolder(const QString &content, const QString &archive)
{
    QProcess zip;
    zip.setWorkingDirectory(content);
    zip.start("/usr/bin/zip", {"-q", "-r", "-y", archive, "."});
    return zip.waitForFinished(30000) && zip.exitStatus() == QProcess::NormalExit &&
           zip.exitCode() == 0;
}

} // namespace vintrel::testing
