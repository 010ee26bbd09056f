/*
 * Provides file operations built on POSIX calls that check what was actually opened. Whole-file
 * writes go to an exclusive temporary that is synced and then renamed over the target. Reads and
 * appends refuse anything but a regular file, renames never overwrite, and private folders are
 * checked for owner and mode. Failures come back as FileError values whose translated text is
 * built from the path and the system's reason. publishNew and removeStaleTemporaries share a
 * mutex-guarded set of this process's temporaries in flight, so cleaning a folder does not delete
 * one that is listed there.
 */
#include "Foundation/Files.h"

#include "Foundation/RuntimeFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace vintrel {

namespace {

// The templates used more than once; %1 is the path, %2 the system's reason.
constexpr const char *couldNotWrite = QT_TRANSLATE_NOOP("FileError", "Could not write “%1”: %2");
constexpr const char *couldNotRead = QT_TRANSLATE_NOOP("FileError", "Could not read “%1”: %2");

// `sourceText` is a FileError template marked with QT_TRANSLATE_NOOP: %1 the path, %2 the
// system's reason.
FileError ioError(const QString &path, const char *sourceText, int error = errno)
{
    // errno is taken as a default argument at the call site, so the error must be built before any
    // other call can change it.
    return {FileError::Kind::ioFailed, path,
            QCoreApplication::translate("FileError", sourceText)
                .arg(path, QString::fromLocal8Bit(strerror(error)))};
}

FileError alreadyExistsError(const QString &path)
{
    return {FileError::Kind::alreadyExists, path,
            QCoreApplication::translate("FileError", "“%1” already exists.").arg(path)};
}

// Owns a file descriptor for the length of a scope.
class Descriptor {
public:
    // Takes ownership of fd, which may be negative after a failed open; release hands it back
    // without closing it.
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Loops because write may accept only part of the buffer. An interrupted call is retried; any
// other error returns false with errno set.
bool writeAll(int fd, const char *cursor, qsizetype left)
{
    while (left > 0) {
        const ssize_t written = ::write(fd, cursor, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        cursor += written;
        left -= written;
    }
    return true;
}

int openExclusive(const QByteArray &path, int mode)
{
    int fd;
    do {
        // With O_EXCL, anything already under the name, even a dangling link, makes the open fail
        // with EEXIST, so the caller gets either a fresh file or an error.
        fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int openForReading(const QByteArray &path)
{
    int fd;
    do {
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Makes a completed rename durable: the folder entry itself must reach the disk.
void syncFolder(const QString &folder)
{
    // Failing to open or sync the folder goes unreported: the rename has already happened.
    Descriptor dir(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid())
        ::fsync(dir.get());
}

FileError notRegularError(const QString &path)
{
    return {
        FileError::Kind::notRegular, path,
        QCoreApplication::translate("FileError", "“%1” is not a regular file, so it is not read.")
            .arg(path)};
}

// Opens without blocking and without following a link, retrying when a signal interrupts.
int openWithoutWaiting(const QByteArray &path, int flags, int mode = 0)
{
    int fd;
    do {
        // O_NONBLOCK keeps a FIFO or device from holding up the open, and O_NOFOLLOW makes a link
        // in the last component fail with ELOOP.
        fd = ::open(path.constData(), flags | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The error for what `fd` holds unless it is a regular file, whose status fills `status`.
// What was opened is checked, not the name, so nothing can be swapped in between.
std::optional<FileError> unlessRegular(int fd, const QString &path, const char *sourceText,
                                       struct stat &status)
{
    if (::fstat(fd, &status) != 0)
        return ioError(path, sourceText);
    if (!S_ISREG(status.st_mode))
        return notRegularError(path);
    return std::nullopt;
}

// Renames `from` to `to` unless something lies at `to`; errno EEXIST when it does.
bool renameWithoutReplacing(const QByteArray &from, const QByteArray &to)
{
    // RENAME_NOREPLACE makes the kernel check and rename in one step, failing with EEXIST when the
    // target exists.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL or ENOSYS mean this file system or kernel lacks the flag; any other error is real.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: the check and the rename are two steps, which only
    // another writer racing for the same new name could come between.
    struct stat status {};
    if (::lstat(to.constData(), &status) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

// The temporary files of publishNew: ".vintrel-<process id>-<eight hex digits>.tmp".
const QRegularExpression &publishTemporaryForm()
{
    // Capture 1 is the process id of the writer, which removeStaleTemporaries checks.
    static const QRegularExpression form(QStringLiteral("^\\.vintrel-(\\d+)-[0-9a-f]{8}\\.tmp$"));
    return form;
}

// The temporary files of publishNew calls still running in this process, by absolute path.
struct LiveTemporaries {
    QMutex mutex;
    QSet<QString> paths;
};

LiveTemporaries &liveTemporaries()
{
    static LiveTemporaries live;
    return live;
}

// Keeps a temporary file's path listed as in use for the length of a scope.
class LiveTemporary {
public:
    explicit LiveTemporary(QString path) : m_path(std::move(path))
    {
        // Listed from construction until destruction, so a cleanup in this process leaves the path
        // alone meanwhile.
        QMutexLocker lock(&liveTemporaries().mutex);
        liveTemporaries().paths.insert(m_path);
    }
    ~LiveTemporary()
    {
        QMutexLocker lock(&liveTemporaries().mutex);
        liveTemporaries().paths.remove(m_path);
    }
    LiveTemporary(const LiveTemporary &) = delete;
    LiveTemporary &operator=(const LiveTemporary &) = delete;

private:
    const QString m_path;
};

} // namespace

Result<Done, FileError>
files::replaceAtomically(const QString &path,
                         const std::function<std::optional<FileError>(int fd)> &fill)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());

    struct stat existing {};
    // An existing regular target's mode is carried over; otherwise the new file gets 0666 less the
    // umask.
    const bool keepMode = ::stat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode);

    // The temporary file is created exclusively too, so a link planted under its name is
    // never written through.
    QByteArray temporary;
    int raw = -1;
    // Up to 100 random names are tried. Only a clash moves on to the next one; any other failure
    // stops at once.
    for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
        // isAtomicWriteLeftover recognises this form.
        temporary = QFile::encodeName(
            QStringLiteral("%1/.%2.%3.tmp")
                .arg(folder, info.fileName())
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        raw = openExclusive(temporary, 0666);
        if (raw < 0 && errno != EEXIST)
            return ioError(path, couldNotWrite);
    }
    // All 100 names clashed, so the failure is reported as EEXIST.
    if (raw < 0)
        return ioError(path, couldNotWrite, EEXIST);
    Descriptor fd(raw);

    // After the temporary exists, every failure unlinks it so nothing is left behind; Descriptor
    // still closes it if it is open.
    const auto fail = [&](FileError error) -> Result<Done, FileError> {
        ::unlink(temporary.constData());
        return error;
    };
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file
    // type.
    if (keepMode && ::fchmod(fd.get(), existing.st_mode & 07777) != 0)
        return fail(ioError(path, couldNotWrite));
    // fill writes the whole content through the descriptor; any error it returns abandons the
    // write.
    if (auto error = fill(fd.get()))
        return fail(std::move(*error));
    // Synced before the rename so the target name never leads to partial content. close is checked
    // because it can report a delayed write error, and release keeps Descriptor from closing it a
    // second time.
    if (::fsync(fd.get()) != 0 || ::close(fd.release()) != 0)
        return fail(ioError(path, couldNotWrite));
    // A rename within one folder replaces the target in a single step: readers see either the old
    // file or the new one.
    if (::rename(temporary.constData(), target.constData()) != 0)
        return fail(ioError(path, QT_TRANSLATE_NOOP("FileError", "Could not replace “%1”: %2")));
    syncFolder(folder);
    return Done{};
}

Result<Done, FileError> files::writeAtomically(const QString &path, const QByteArray &data)
{
    return replaceAtomically(path, [&](int fd) -> std::optional<FileError> {
        if (!writeAll(fd, data.constData(), data.size()))
            return ioError(path, couldNotWrite);
        return std::nullopt;
    });
}

Result<Done, FileError> files::copyAtomically(const QString &source, const QString &target)
{
    // Opened before anything is created, so a source that cannot be read leaves no trace.
    Descriptor input(openForReading(QFile::encodeName(source)));
    if (!input.valid())
        return ioError(source, couldNotRead);
    struct stat status {};
    if (::fstat(input.get(), &status) != 0)
        return ioError(source, couldNotRead);
    // A directory opens for reading but holds no data to read, so it is refused with EISDIR.
    if (S_ISDIR(status.st_mode))
        return ioError(source, couldNotRead, EISDIR);
    return replaceAtomically(target, [&](int output) -> std::optional<FileError> {
        // One buffer of a mebibyte for the whole copy.
        std::vector<char> buffer(size_t(1) << 20);
        for (;;) {
            const ssize_t got = ::read(input.get(), buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return ioError(source, couldNotRead);
            if (got == 0)
                return std::nullopt;
            if (!writeAll(output, buffer.data(), got))
                return ioError(target, couldNotWrite);
        }
    });
}

// Matches the names replaceAtomically makes, a leading dot, the target's name and eight hex
// digits: ".notes.txt.0a1b2c3d.tmp" matches.
bool files::isAtomicWriteLeftover(const QString &fileName)
{
    // ".<target name>.<eight hex digits>.tmp"
    static const QRegularExpression form(QStringLiteral("^\\..+\\.[0-9a-f]{8}\\.tmp$"));
    return form.match(fileName).hasMatch();
}

Result<std::unique_ptr<QFile>, FileError> files::openRegular(const QString &path)
{
    const int raw = openWithoutWaiting(QFile::encodeName(path), O_RDONLY);
    if (raw < 0) {
        // A missing file gets its own kind so callers can tell absence from failure, while the
        // text stays the usual one.
        if (errno == ENOENT)
            return FileError{FileError::Kind::missing, path,
                             ioError(path, couldNotRead, ENOENT).text};
        // ELOOP means the last component is a symbolic link, which is refused as not regular.
        if (errno == ELOOP)
            return notRegularError(path);
        return ioError(path, couldNotRead);
    }
    Descriptor fd(raw);
    struct stat status {};
    if (auto error = unlessRegular(fd.get(), path, couldNotRead, status))
        return std::move(*error);
    auto file = std::make_unique<QFile>(path);
    // On success QFile owns the descriptor and closes it; on failure the Descriptor still closes
    // it.
    if (!file->open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return ioError(path, couldNotRead, EIO);
    fd.release();
    return file;
}

Result<QByteArray, FileError> files::readRegular(const QString &path, qint64 maxBytes)
{
    auto file = openRegular(path);
    if (!file)
        return file.error();
    const int fd = (*file)->handle();
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return ioError(path, couldNotRead);
    const auto tooLarge = [&] {
        return FileError{FileError::Kind::tooLarge, path,
                         QCoreApplication::translate(
                             "FileError", "“%1” is larger than %2 bytes, so it is not read.")
                             .arg(path)
                             .arg(maxBytes)};
    };
    // The size reported at open is checked first: with maxBytes 100, a 150-byte file fails before
    // any read.
    if (status.st_size > maxBytes)
        return tooLarge();
    // What the file holds, and one byte to tell one that grew past the limit meanwhile.
    QByteArray bytes;
    // One byte more than the reported size, so filling the buffer shows that the file grew.
    bytes.resize(qsizetype(status.st_size) + 1);
    qsizetype filled = 0;
    for (;;) {
        // When the buffer is full, it fails past maxBytes or else grows to the smaller of maxBytes
        // + 1 and twice the filled size plus 4096. A 10-byte file that grew to 11 bytes with
        // maxBytes 100 grows the buffer to 101; if that also fills, 101 > 100 fails.
        if (filled == bytes.size()) {
            if (filled > maxBytes)
                return tooLarge();
            bytes.resize(qsizetype(std::min<qint64>(maxBytes + 1, qint64(filled) * 2 + 4096)));
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return ioError(path, couldNotRead);
        if (got == 0)
            break;
        filled += got;
    }
    // The last read can reach maxBytes + 1 without the buffer being found full again, so the limit
    // is checked once more.
    if (filled > maxBytes)
        return tooLarge();
    bytes.truncate(filled);
    return bytes;
}

Result<Done, FileError> files::appendRegular(const QString &path, const QByteArray &data)
{
    // O_APPEND puts each write at the end of the file, even with other writers.
    const int raw =
        openWithoutWaiting(QFile::encodeName(path), O_WRONLY | O_APPEND | O_CREAT, 0666);
    if (raw < 0) {
        // A FIFO without a reader answers ENXIO to a writer that does not wait.
        if (errno == ELOOP || errno == ENXIO || errno == EISDIR)
            return notRegularError(path);
        return ioError(path, couldNotWrite);
    }
    Descriptor fd(raw);
    struct stat status {};
    // The open can succeed on things such as a device, so the opened descriptor is checked as
    // well.
    if (auto error = unlessRegular(fd.get(), path, couldNotWrite, status))
        return std::move(*error);
    if (!writeAll(fd.get(), data.constData(), data.size()))
        return ioError(path, couldNotWrite);
    return Done{};
}

Result<Done, FileError> files::renameUnlessTaken(const QString &from, const QString &to)
{
    if (renameWithoutReplacing(QFile::encodeName(from), QFile::encodeName(to)))
        return Done{};
    // EEXIST comes either from the kernel or from the fallback check in renameWithoutReplacing.
    if (errno == EEXIST)
        return alreadyExistsError(to);
    return ioError(from, QT_TRANSLATE_NOOP("FileError", "Could not rename “%1”: %2"));
}

Result<QString, FileError> files::moveAside(const QString &path)
{
    const QFileInfo info(path);
    // The first try is "name.corrupt-<stamp>" and the second "name.corrupt-<stamp>-2", up to 1000
    // tries.
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QByteArray from = QFile::encodeName(info.absoluteFilePath());
    for (int n = 1; n <= 1000; ++n) {
        const QString aside = info.dir().absoluteFilePath(
            QStringLiteral("%1.corrupt-%2%3")
                .arg(info.fileName(), stamp,
                     n == 1 ? QString() : QLatin1Char('-') + QString::number(n)));
        if (renameWithoutReplacing(from, QFile::encodeName(aside))) {
            syncFolder(info.absolutePath());
            return aside;
        }
        // Only a name clash moves on to the next suffix.
        if (errno != EEXIST)
            return ioError(path, QT_TRANSLATE_NOOP("FileError", "Could not move “%1” aside: %2"));
    }
    return ioError(path, QT_TRANSLATE_NOOP("FileError", "Could not move “%1” aside: %2"), EEXIST);
}

// Writes all the data to a temporary named with this process's id, then gives it the first free
// name among nameFor(1), nameFor(2) and so on, so a name appears only with complete content.
Result<QString, FileError> files::publishNew(const QString &folder, const QByteArray &data,
                                             const std::function<QString(qint64 n)> &nameFor,
                                             int mode)
{
    const QDir dir(folder);
    QString temporaryPath;
    int raw = -1;
    for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
        // publishTemporaryForm recognises this form.
        temporaryPath = dir.absoluteFilePath(
            QStringLiteral(".vintrel-%1-%2.tmp")
                .arg(::getpid())
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        raw = openExclusive(QFile::encodeName(temporaryPath), mode);
        // Errors met before any name is tried are reported against nameFor(1).
        if (raw < 0 && errno != EEXIST)
            return ioError(dir.absoluteFilePath(nameFor(1)), couldNotWrite);
    }
    if (raw < 0)
        return ioError(dir.absoluteFilePath(nameFor(1)), couldNotWrite, EEXIST);
    // Registered as live so that removeStaleTemporaries in this process keeps the file until this
    // function returns.
    const LiveTemporary live(temporaryPath);
    const QByteArray temporary = QFile::encodeName(temporaryPath);
    Descriptor fd(raw);
    const auto fail = [&](const QString &path, int error) -> Result<QString, FileError> {
        ::unlink(temporary.constData());
        return ioError(path, couldNotWrite, error);
    };
    if (!writeAll(fd.get(), data.constData(), data.size()) || ::fsync(fd.get()) != 0 ||
        ::close(fd.release()) != 0) {
        // Saved because building the path with nameFor may change errno.
        const int error = errno;
        return fail(dir.absoluteFilePath(nameFor(1)), error);
    }

    for (qint64 n = 1; n <= 1000000; ++n) {
        const QString path = dir.absoluteFilePath(nameFor(n));
        const QByteArray target = QFile::encodeName(path);
        // A hard link takes the name only when it is free, and the file is complete by then.
        if (::link(temporary.constData(), target.constData()) == 0) {
            ::unlink(temporary.constData());
            syncFolder(dir.absolutePath());
            return path;
        }
        // The name is taken; the next number is tried.
        if (errno == EEXIST)
            continue;
        // File systems without hard links (those of many memory cards) can still rename.
        if (const int error = errno;
            error != EPERM && error != EOPNOTSUPP && error != ENOSYS && error != EMLINK)
            return fail(path, error);
        // The rename fallback never overwrites either; a clash goes on to the next number.
        if (renameWithoutReplacing(temporary, target)) {
            syncFolder(dir.absolutePath());
            return path;
        }
        if (const int error = errno; error != EEXIST)
            return fail(path, error);
    }
    // All million names were taken.
    return fail(dir.absoluteFilePath(nameFor(1)), EEXIST);
}

void files::removeStaleTemporaries(const QString &folder)
{
    const QDir dir(folder);
    // The glob narrows the listing, and the regular expression then requires the exact form with a
    // process id.
    const QStringList names = dir.entryList({QStringLiteral(".vintrel-*.tmp")},
                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = publishTemporaryForm().match(name);
        if (!match.hasMatch())
            continue;
        const QString path = dir.absoluteFilePath(name);
        const pid_t owner = pid_t(match.capturedView(1).toLongLong());
        // In this process, the file goes only when no publishNew still lists it; the lock is held
        // through both the check and the removal.
        if (owner == ::getpid()) {
            QMutexLocker lock(&liveTemporaries().mutex);
            if (!liveTemporaries().paths.contains(path))
                QFile::remove(path);
        } else if (owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH) {
            // Its writer is gone; a running one (another display's copy of the program) is
            // still writing it.
            QFile::remove(path);
        }
    }
}

Result<Done, FileError> files::makeFolder(const QString &path)
{
    if (QDir().mkpath(path))
        return Done{};
    // Saved before the stat calls below overwrite errno.
    const int error = errno;
    // The system only says "exists" or "not a directory": the user is told which file is in
    // the way, the deepest part of the path that is there.
    QString part = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Walks up the path to the first part that exists. For /a/b/c where /a/b is a file, /a/b/c
    // fails, then /a/b is found and reported as notAFolder.
    for (;;) {
        struct stat status {};
        if (::stat(QFile::encodeName(part).constData(), &status) == 0) {
            if (!S_ISDIR(status.st_mode))
                return FileError{
                    FileError::Kind::notAFolder, part,
                    QCoreApplication::translate("FileError", "“%1” is a file, not a folder")
                        .arg(part)};
            // The deepest existing part is a folder, so the general error with the saved errno is
            // returned.
            break;
        }
        const QString parent = QFileInfo(part).path();
        // The root was reached without finding anything.
        if (parent == part)
            break;
        part = parent;
    }
    return ioError(path, QT_TRANSLATE_NOOP("FileError", "Could not create the folder “%1”: %2"),
                   error);
}

Result<std::unique_ptr<QFile>, FileError> files::createExclusive(const QString &path, int mode)
{
    Descriptor fd(openExclusive(QFile::encodeName(path), mode));
    if (!fd.valid()) {
        if (errno == EEXIST)
            return alreadyExistsError(path);
        return ioError(path, QT_TRANSLATE_NOOP("FileError", "Could not create “%1”: %2"));
    }
    auto file = std::make_unique<QFile>(path);
    if (!file->open(fd.get(), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
        return ioError(path, QT_TRANSLATE_NOOP("FileError", "Could not open “%1”: %2"), EIO);
    fd.release();
    return file;
}

Result<QString, FileError> files::privateTemporaryFolder()
{
    const auto place = runtimeFolder::place();
    if (!place)
        return FileError{
            FileError::Kind::missing,
            {},
            QCoreApplication::translate("FileError",
                                        "No folder can hold Vintrel's private files: "
                                        "XDG_RUNTIME_DIR is not set and no home folder is known.")};
    const QString path = QFile::decodeName(QByteArray::fromStdString(place->path));
    // The system makes the runtime folder; the cache folder and ours in it are ours to make.
    if (place->inCache) {
        if (auto made = makeFolder(QFileInfo(path).path()); !made)
            return made.error();
    }
    return ensurePrivateFolder(path);
}

Result<QString, FileError> files::localSocketPath(const QString &folder, const QString &name)
{
    const QString path = QDir(folder).filePath(name);
    // sun_path also holds the terminating NUL, hence the strict comparison and the limit of one
    // byte less in the message.
    if (std::size_t(QFile::encodeName(path).size()) < sizeof(sockaddr_un::sun_path))
        return path;
    return FileError{FileError::Kind::tooLong, path,
                     QCoreApplication::translate(
                         "FileError",
                         "The path “%1” is too long for a local socket, which takes at most %2 "
                         "bytes: set XDG_RUNTIME_DIR (or XDG_CACHE_HOME) to a shorter folder.")
                         .arg(path)
                         .arg(sizeof(sockaddr_un::sun_path) - 1)};
}

Result<QString, FileError> files::ensurePrivateFolder(const QString &path, OpenFolder open)
{
    const QByteArray name = QFile::encodeName(path);
    // An existing entry is accepted here and checked through the descriptor below.
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return ioError(path,
                       QT_TRANSLATE_NOOP("FileError", "Could not create the folder “%1”: %2"));

    // Check what was opened, not the name, so nothing can be swapped in between.
    Descriptor dir(::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    // `sourceText` is a FileError template marked with QT_TRANSLATE_NOOP: %1 the folder.
    const auto notPrivate = [&](const char *sourceText) {
        return FileError{FileError::Kind::notPrivate, path,
                         QCoreApplication::translate("FileError", sourceText).arg(path)};
    };
    if (!dir.valid()) {
        if (errno == ELOOP || errno == ENOTDIR)
            return notPrivate(QT_TRANSLATE_NOOP(
                "FileError",
                "The folder “%1” is not a real folder, so it is not used for private files."));
        return ioError(path, QT_TRANSLATE_NOOP("FileError", "Could not open the folder “%1”: %2"));
    }
    if (::fstat(dir.get(), &status) != 0)
        return ioError(path,
                       QT_TRANSLATE_NOOP("FileError", "Could not inspect the folder “%1”: %2"));
    // The folder must belong to the real user id of this process.
    if (status.st_uid != ::getuid())
        return notPrivate(QT_TRANSLATE_NOOP(
            "FileError",
            "The folder “%1” belongs to another user, so it is not used for private files."));
    // Any group or other bit makes the folder open. Under refuse it is rejected; otherwise those
    // bits are cleared, so 0755 becomes 0700.
    if ((status.st_mode & 077) != 0) {
        if (open == OpenFolder::refuse)
            return notPrivate(QT_TRANSLATE_NOOP(
                "FileError",
                "The folder “%1” is open to other users, so it is not used for private files."));
        if (::fchmod(dir.get(), status.st_mode & 0700) != 0)
            return ioError(path, QT_TRANSLATE_NOOP(
                                     "FileError", "Could not close the folder “%1” to others: %2"));
    }
    return path;
}

} // namespace vintrel
