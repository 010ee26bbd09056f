/*
 * Handles the file-system side of a model install with POSIX calls. A Descriptor owns one file
 * descriptor and closes it once. TemporaryFile creates a uniquely named file with O_EXCL and
 * O_NOFOLLOW. Its commit() closes the file, clears a folder standing at the destination through
 * removeTree, then renames over it. Until commit succeeds, dropping a TemporaryFile unlinks its
 * file, so a failed or abandoned write leaves nothing behind. entrySize and removeTree use lstat,
 * so links are measured or removed themselves and never followed.
 */
#include "Intelligence/Model/ModelFiles.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vintrel::modelfiles {

namespace {

// Every path handed to open, lstat, rename, rmdir and unlink goes through QFile::encodeName, which
// gives the bytes of the local 8-bit file-name encoding.
QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

Descriptor &Descriptor::operator=(Descriptor &&other) noexcept
{
    // Self-assignment is skipped, because reset() would otherwise close the very descriptor about
    // to be taken over.
    if (this != &other) {
        reset();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

void Descriptor::reset()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
}

Result<TemporaryFile, LocalAIError> TemporaryFile::create(const QString &folder)
{
    const QString path =
        QDir(folder).filePath(QStringLiteral("VintrelModel-") +
                              QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    int fd;
    // open is retried only while a signal interrupts it (EINTR); any other failure is reported
    // with the errno of that attempt.
    do {
        fd = ::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return LocalAIError::fileFailed(
            QT_TRANSLATE_NOOP("LocalAIError", "Could not create a file in “%1”: %2"), folder,
            errno);
    return TemporaryFile(Descriptor(fd), path);
}

// The moved-from object is left committed with an empty path, so its destructor unlinks nothing
// and only the new owner removes the file.
TemporaryFile::TemporaryFile(TemporaryFile &&other) noexcept
    : m_fd(std::move(other.m_fd)), m_path(std::exchange(other.m_path, {})),
      m_committed(std::exchange(other.m_committed, true))
{
}

TemporaryFile::~TemporaryFile()
{
    // The descriptor is closed before the unlink. A committed file has already been renamed onto
    // its destination and must not be removed.
    m_fd.reset();
    if (!m_committed && !m_path.isEmpty())
        ::unlink(encoded(m_path).constData());
}

Result<Done, LocalAIError> TemporaryFile::close()
{
    if (!m_fd.valid())
        return Done{};
    // The descriptor is gone after close() whatever it answers, so it is released first.
    if (::close(m_fd.release()) != 0)
        return LocalAIError::fileFailed(
            QT_TRANSLATE_NOOP("LocalAIError", "Could not write “%1”: %2"), m_path, errno);
    return Done{};
}

Result<Done, LocalAIError> TemporaryFile::commit(const QString &destination)
{
    auto closed = close();
    if (!closed)
        return closed;
    struct stat info {};
    // lstat, not stat: a link at the destination is left for rename to replace. Only a real folder
    // is cleared, because rename cannot put a file in a directory's place.
    if (::lstat(encoded(destination).constData(), &info) == 0 && S_ISDIR(info.st_mode)) {
        auto removed = removeTree(destination);
        if (!removed)
            return removed;
    }
    if (::rename(encoded(m_path).constData(), encoded(destination).constData()) != 0)
        return LocalAIError::fileFailed(
            QT_TRANSLATE_NOOP("LocalAIError", "Could not move the file to “%1”: %2"), destination,
            errno);
    // Set only after a successful rename; after any earlier failure the destructor still unlinks
    // the temporary file.
    m_committed = true;
    return Done{};
}

std::optional<qint64> entrySize(const QString &path)
{
    struct stat info {};
    // A missing path, a link, a folder or any other non-regular entry gives nullopt.
    if (::lstat(encoded(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return qint64(info.st_size);
}

Result<Done, LocalAIError> removeTree(const QString &path)
{
    const QByteArray name = encoded(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0) {
        if (errno == ENOENT)
            return Done{};
        return LocalAIError::fileFailed(
            QT_TRANSLATE_NOOP("LocalAIError", "Could not remove “%1”: %2"), path, errno);
    }
    // Folders are emptied depth first, including hidden entries, and the first failing entry stops
    // the walk with its error.
    if (S_ISDIR(info.st_mode)) {
        const QStringList entries = QDir(path).entryList(QDir::AllEntries | QDir::Hidden |
                                                         QDir::System | QDir::NoDotAndDotDot);
        for (const QString &entry : entries) {
            auto removed = removeTree(path + QLatin1Char('/') + entry);
            if (!removed)
                return removed;
        }
        // ENOENT is accepted here and for unlink, so an entry that vanishes while the tree is
        // being removed is not an error.
        if (::rmdir(name.constData()) != 0 && errno != ENOENT)
            return LocalAIError::fileFailed(
                QT_TRANSLATE_NOOP("LocalAIError", "Could not remove “%1”: %2"), path, errno);
        return Done{};
    }
    if (::unlink(name.constData()) != 0 && errno != ENOENT)
        return LocalAIError::fileFailed(
            QT_TRANSLATE_NOOP("LocalAIError", "Could not remove “%1”: %2"), path, errno);
    return Done{};
}

} // namespace vintrel::modelfiles
