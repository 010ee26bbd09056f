#pragma once

#include "Foundation/Result.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vintrel {

// A failed file operation, with a message fit to show the user. Compared by kind.
struct FileError {
    enum class Kind {
        alreadyExists, // exclusive creation found something at the path
        notPrivate,    // a private folder is a link, someone else's, or open to others
        ioFailed,      // any other failure of the system call
        missing,       // nothing lies at the path
        notRegular,    // a folder, link, FIFO, device or socket where a file was expected
        tooLarge,      // a file over the size its reader accepts
        notAFolder,    // a file (or anything but a folder) stands where a folder should be
        tooLong,       // a path longer than a local socket's address holds
    };
    Kind kind;
    QString path;
    QString text; // names the path and the system's reason

    const QString &message() const { return text; }
    friend bool operator==(const FileError &a, const FileError &b) { return a.kind == b.kind; }
};

// File operations that keep user data whole and never follow a planted link.
namespace files {

// Replaces the file at `path` with `data`: the bytes go to a new temporary file in the
// same folder, reach the disk, and are then renamed over the old file, and the folder is
// synced so the rename survives a crash. A reader sees either the old content or the new,
// never a part. An existing file keeps its mode; a new one gets 0666 less the umask.
Result<Done, FileError> writeAtomically(const QString &path, const QByteArray &data);
// Replaces the file at `path` in the same way with what `fill` writes through the descriptor
// of the new file (opened for writing; a writer may seek back in it). `fill` answers the error
// that stopped it, if any; `path` then stays as it was and no temporary file is left.
Result<Done, FileError>
replaceAtomically(const QString &path, const std::function<std::optional<FileError>(int fd)> &fill);
// Whether `fileName` (a name without folder) is the temporary file of a writeAtomically
// that never finished, for example because the process was killed.
bool isAtomicWriteLeftover(const QString &fileName);
// Replaces the file at `target` with a copy of the file at `source` in the same way: the
// copy is complete on disk before it takes the old file's place, and keeps its mode. A link
// at `target` is replaced, never written through. When the source cannot be read whole,
// the target stays as it was and no temporary file is left.
Result<Done, FileError> copyAtomically(const QString &source, const QString &target);

// The whole content of the regular file at `path`, read without ever waiting: the file is
// opened without following a link and without blocking, and what was opened is checked to be a
// regular file no larger than `maxBytes`. A link, folder, FIFO, device or socket is notRegular,
// a larger file tooLarge, an absent one missing.
Result<QByteArray, FileError> readRegular(const QString &path, qint64 maxBytes);

// Opens the regular file at `path` for reading as readRegular does, for a reader that takes
// only part of it (an image's header first, say).
Result<std::unique_ptr<QFile>, FileError> openRegular(const QString &path);

// Appends `data` to the regular file at `path`, creating it (0666 less the umask) when
// missing, without ever waiting: a link, folder, FIFO, device or socket there is notRegular.
Result<Done, FileError> appendRegular(const QString &path, const QByteArray &data);

// Renames `from` to `to` within one file system unless something, a link included, lies at
// `to` (alreadyExists then): nothing is ever replaced.
Result<Done, FileError> renameUnlessTaken(const QString &from, const QString &to);

// Moves whatever lies at `path` (a file, link or folder) aside within its folder as
// `<name>.corrupt-<UTC time>`, numbered when that name is taken; its new path.
Result<QString, FileError> moveAside(const QString &path);

// Writes `data` to a new file in `folder` that appears under its final name only when complete:
// the bytes go to a hidden temporary file, reach the disk, and the file then takes the first
// name `nameFor(1)`, `nameFor(2)`, … that nothing holds, atomically and without replacing
// anything. A kill part-way leaves no file under a visible name, only a temporary file that
// removeStaleTemporaries takes away. The file gets `mode` less the umask. Its path.
Result<QString, FileError> publishNew(const QString &folder, const QByteArray &data,
                                      const std::function<QString(qint64 n)> &nameFor,
                                      int mode = 0644);
// Removes from `folder` the temporary files publishNew left behind when its process was killed,
// leaving those of writes still running in this process.
void removeStaleTemporaries(const QString &folder);

// Creates the folder at `path` and those above it that are missing; done when it is there.
// When a file stands at `path` or above it, the error names that file (notAFolder).
Result<Done, FileError> makeFolder(const QString &path);

// Creates a new file and opens it for writing. Fails when anything, a link included,
// already lies at `path`.
Result<std::unique_ptr<QFile>, FileError> createExclusive(const QString &path, int mode = 0600);

// The per-user folder for temporary files and local sockets, where runtimeFolder::place()
// puts it: `$XDG_RUNTIME_DIR/vintrel`, else a folder in the user's cache folder; created with
// mode 0700 (with the folders above it, in the cache) and checked on every call.
Result<QString, FileError> privateTemporaryFolder();
// `name` in `folder` when that path fits a local socket's address; tooLong, saying how to
// make it fit, otherwise.
Result<QString, FileError> localSocketPath(const QString &folder, const QString &name);

// What ensurePrivateFolder does with a folder of the user's own that others may enter.
enum class OpenFolder {
    refuse, // notPrivate
    close,  // its bits for group and others are cleared, then it is used
};
// Creates `path` as a folder with mode 0700 unless it exists, and accepts it only when it
// is a real folder (not a link), owned by the current user and closed to everyone else (or,
// with OpenFolder::close, closed here: what was opened is changed, never a link's target).
Result<QString, FileError> ensurePrivateFolder(const QString &path,
                                               OpenFolder open = OpenFolder::refuse);

} // namespace files

} // namespace vintrel
