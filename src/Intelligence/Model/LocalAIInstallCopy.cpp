/*
 * Copies the catalogue's model files from a found folder into the install folder. `copy` walks the
 * catalogue in order, skips files already at their catalogue size, hands each other file to
 * `copyFile`, then checks the result's size. `copyFile` opens the source, following links, and
 * accepts only a regular file. It fills a temporary file in the destination's folder by cloning,
 * or else in chunks through `kernelChunk` or `userChunk`, and commits it onto the destination only
 * after the last byte.
 */
#include "Intelligence/Model/LocalAIInstallCopy.h"

#include "Intelligence/Model/ModelFiles.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vintrel::LocalAIInstallCopy {

namespace {

using modelfiles::Descriptor;
using modelfiles::TemporaryFile;

QString joinedPath(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}

// Loops because `write` may take fewer bytes than asked, and retries on EINTR. A zero-byte write
// counts as failure, so the loop cannot spin without progress.
bool writeAll(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 1)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// Outcome of one chunk. `copied` keeps the loop going and `finished` means the source is
// exhausted. `unsupported` comes only from `kernelChunk`, and the two failures pick the read or
// the write message.
enum class Step { copied, finished, unsupported, failedRead, failedWrite };

// Reads and writes of a chunk copied through this process.
constexpr qint64 ioBlock = 128 * 1024;

// One chunk in the kernel, without passing through this process; `unsupported` when the two
// files cannot be copied this way (another file system, for one).
Step kernelChunk(int source, int target, qint64 &written)
{
    // Null offsets use and advance each file's own position, so successive calls continue where
    // the last one ended.
    ssize_t n;
    do {
        n = ::copy_file_range(source, nullptr, target, nullptr, size_t(chunkSize), 0);
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
        written += n;
        return Step::copied;
    }
    if (n == 0)
        return Step::finished;
    // The "cannot copy between these files" errors fall back only while `written` is still 0, that
    // is, on the first call for this file; after any bytes have moved they are reported as a read
    // failure.
    if (written == 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                         errno == EOPNOTSUPP || errno == EBADF))
        return Step::unsupported;
    // Out-of-space, quota and file-too-large errors concern the target, so they get the write
    // message; every other error gets the read message.
    return errno == ENOSPC || errno == EDQUOT || errno == EFBIG ? Step::failedWrite
                                                                : Step::failedRead;
}

// One chunk through this process, in blocks small enough to stay in the processor's cache.
Step userChunk(int source, int target, char *buffer, qint64 &written)
{
    // Up to `chunkSize` in `ioBlock` reads, so a full chunk takes 32 reads of 128 KiB; end of file
    // stops early.
    qint64 moved = 0;
    while (moved < chunkSize) {
        ssize_t n;
        do {
            n = ::read(source, buffer, size_t(ioBlock));
        } while (n < 0 && errno == EINTR);
        if (n < 0)
            return Step::failedRead;
        if (n == 0)
            break;
        if (!writeAll(target, buffer, n))
            return Step::failedWrite;
        moved += n;
        written += n;
    }
    // A short final chunk still reports `copied`; the following call reads 0 at once and reports
    // `finished`.
    return moved > 0 ? Step::copied : Step::finished;
}

} // namespace

Result<qint64, LocalAIError> copyFile(const QString &from, const QString &to,
                                      const std::function<void(qint64)> &onWritten,
                                      const std::atomic<bool> &cancelled)
{
    // Opening follows links, so a linked file is copied as the file it leads to.
    Descriptor source(::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC));
    if (!source.valid())
        return LocalAIError::fileFailed(
            QT_TRANSLATE_NOOP("LocalAIError", "Could not read “%1”: %2"), from, errno);
    struct stat info {};
    // Directories, devices and pipes are refused. A directory is reported as EISDIR, because
    // `fstat` succeeded and `errno` would not describe it.
    if (::fstat(source.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return LocalAIError::fileFailed(
            QT_TRANSLATE_NOOP("LocalAIError", "Could not read “%1”: %2"), from,
            S_ISDIR(info.st_mode) ? EISDIR : errno);
    ::posix_fadvise(source.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    // The temporary file sits in the destination's folder so that `commit` can rename it within
    // one file system.
    auto created = TemporaryFile::create(QFileInfo(to).path());
    if (!created)
        return created.error();
    TemporaryFile target = std::move(created).value();

    qint64 written = 0;
    // FICLONE shares the source's blocks in a single call, so the whole size counts as written at
    // once. If it fails, for example across file systems, the chunk loop runs instead.
    if (::ioctl(target.fd(), FICLONE, source.get()) == 0) {
        written = info.st_size;
        onWritten(written);
    } else {
        // `kernelCopy` drops to false for the rest of this file once `kernelChunk` says
        // `unsupported`; the buffer is allocated only then.
        bool kernelCopy = true;
        std::unique_ptr<char[]> buffer;
        for (;;) {
            // Checked between chunks, so a cancellation takes effect within at most one 4 MiB
            // chunk. Returning here leaves the temporary uncommitted.
            if (cancelled.load(std::memory_order_relaxed))
                return LocalAIError::cancelled();
            Step step = Step::unsupported;
            if (kernelCopy) {
                step = kernelChunk(source.get(), target.fd(), written);
                kernelCopy = step != Step::unsupported;
            }
            // Reached in the same turn that `kernelChunk` gave up, so that turn still moves a
            // chunk.
            if (!kernelCopy) {
                if (!buffer)
                    buffer = std::make_unique<char[]>(size_t(ioBlock));
                step = userChunk(source.get(), target.fd(), buffer.get(), written);
            }
            if (step == Step::finished)
                break;
            if (step == Step::failedRead)
                return LocalAIError::fileFailed(
                    QT_TRANSLATE_NOOP("LocalAIError", "Could not read “%1”: %2"), from, errno);
            if (step == Step::failedWrite)
                return LocalAIError::fileFailed(
                    QT_TRANSLATE_NOOP("LocalAIError", "Could not write “%1”: %2"), to, errno);
            // Running total for this file, e.g. 4194304, then 8388608 and so on.
            onWritten(written);
        }
    }
    // Only here does the destination change: the temporary replaces whatever stood at `to`, a link
    // included.
    auto committed = target.commit(to);
    if (!committed)
        return committed.error();
    return written;
}

Result<Done, LocalAIError> copy(const LocalAICatalog &catalog, const QString &from,
                                const QString &to, const Progress &progress,
                                const std::atomic<bool> &cancelled)
{
    // The denominator is floored at 1 so a catalogue expecting 0 bytes cannot divide by zero, and
    // the fraction is capped at 1.
    const double total = double(std::max<qint64>(catalog.expectedBytes, 1));
    const auto report = [&](qint64 bytes) { progress(std::min(1.0, double(bytes) / total)); };
    // `done` sums the catalogue sizes of finished files. For files of 600 and 400 bytes with 200
    // bytes of the second written, progress is (600 + 200) / 1000 = 0.8.
    qint64 done = 0;
    for (const LocalAIModelFile &file : catalog.files) {
        if (cancelled.load())
            return LocalAIError::cancelled();
        const QString source = joinedPath(from, file.name);
        const QString destination = joinedPath(to, file.name);
        // A destination already at its catalogue size is counted as done without opening the
        // source.
        if (modelfiles::entrySize(destination) == file.bytes) {
            done += file.bytes;
            report(done);
            continue;
        }
        auto copied = copyFile(
            source, destination, [&](qint64 written) { report(done + written); }, cancelled);
        if (!copied)
            return copied.error();
        // Checked after commit, so a wrong-sized file has already replaced the destination; it is
        // removed, the copy stops, and the files before it stay.
        if (modelfiles::entrySize(destination) != file.bytes) {
            (void)modelfiles::removeTree(destination);
            return LocalAIError::wrongSize(file.name);
        }
        done += file.bytes;
        report(done);
    }
    return Done{};
}

} // namespace vintrel::LocalAIInstallCopy
