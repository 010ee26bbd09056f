#pragma once

#include "Update/UpdateInstaller.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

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
    writeText(root + "/libexec/vintrel/vintrel", "#!/bin/sh\n", 0755);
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

// Rewrites every occurrence of `from` in the archive's bytes as `to`, of the same length:
// member names zip itself never writes (climbing, absolute) are made from placeholders.
inline bool renameMembers(const QString &archive, const QByteArray &from, const QByteArray &to)
{
    QFile file(archive);
    if (from.size() != to.size() || !file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    if (!bytes.contains(from))
        return false;
    bytes.replace(from, to);
    file.seek(0);
    return file.write(bytes) == bytes.size();
}

// Makes both headers of member `name` declare `size` unpacked bytes, whatever its data holds.
inline bool declareSize(const QString &archive, const QByteArray &name, quint32 size)
{
    QFile file(archive);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    int patched = 0;
    const auto patch = [&](const QByteArray &signature, int nameLengthAt, int nameAt, int sizeAt) {
        for (qsizetype at = bytes.indexOf(signature); at >= 0 && at + nameAt <= bytes.size();
             at = bytes.indexOf(signature, at + 4)) {
            const quint16 length =
                qFromLittleEndian<quint16>(bytes.constData() + at + nameLengthAt);
            if (bytes.mid(at + nameAt, length) != name)
                continue;
            qToLittleEndian<quint32>(size, bytes.data() + at + sizeAt);
            ++patched;
        }
    };
    patch(QByteArray("PK\x03\x04", 4), 26, 30, 22); // local header
    patch(QByteArray("PK\x01\x02", 4), 28, 46, 24); // central directory
    file.seek(0);
    return patched == 2 && file.write(bytes) == bytes.size();
}

} // namespace vintrel::testing
