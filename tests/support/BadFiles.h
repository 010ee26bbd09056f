#pragma once

// The ways a file of ours goes bad on a user's disk: a crash mid-write in another tool, a disk
// error, a hostile local user. Each case plants its bad file at a path, given the sound
// content the file would have held.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <functional>
#include <sys/stat.h>
#include <vector>

namespace vintrel::testing {

struct BadFile {
    const char *name;
    // Plants the bad file at `path`; `sound` is what a sound file would hold there, `outside`
    // a folder elsewhere that the case may use.
    std::function<bool(const QString &path, const QByteArray &sound, const QString &outside)> plant;
    // Whether the case leaves no regular file at the path (a link, folder or FIFO).
    bool special = false;
};

inline bool putBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// JSON arrays nested `depth` deep.
inline QByteArray deeplyNested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// `wrongTypes` is the sound content with the types of its values changed, as the reader of
// that file sees it.
inline std::vector<BadFile> badFiles(const QByteArray &wrongTypes)
{
    using Path = const QString &;
    using Bytes = const QByteArray &;
    return {
        {"truncated",
         [](Path p, Bytes sound, Path) { return putBytes(p, sound.left(sound.size() / 2)); }},
        {"garbage", [](Path p, Bytes,
                       Path) { return putBytes(p, QByteArray::fromHex("8badf00d17fe") + "@@{"); }},
        {"empty", [](Path p, Bytes, Path) { return putBytes(p, {}); }},
        {"NUL inside",
         [](Path p, Bytes sound, Path) {
             QByteArray bytes = sound;
             bytes.insert(bytes.size() / 2, '\0');
             return putBytes(p, bytes);
         }},
        {"20 MiB",
         [](Path p, Bytes sound, Path) { return putBytes(p, sound + QByteArray(20 << 20, ' ')); }},
        {"wrong types", [wrongTypes](Path p, Bytes, Path) { return putBytes(p, wrongTypes); }},
        {"deeply nested", [](Path p, Bytes, Path) { return putBytes(p, deeplyNested(200000)); }},
        {"symlink to a file outside",
         [](Path p, Bytes sound, Path outside) {
             const QString target = QDir(outside).filePath(QFileInfo(p).fileName());
             return putBytes(target, sound) && QFile::link(target, p);
         },
         true},
        {"directory", [](Path p, Bytes, Path) { return QDir().mkpath(p); }, true},
        {"FIFO",
         [](Path p, Bytes, Path) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
         true},
    };
}

} // namespace vintrel::testing
