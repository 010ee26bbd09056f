#include "App/ImageImport.h"

#include "Rendering/BackdropImage.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vintrel::imageImport {

namespace {

// Closes its descriptor on every road.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

bool isReadableSize(const struct stat &info)
{
    return S_ISREG(info.st_mode) && info.st_size > 0 && info.st_size <= backdropImage::maxFileBytes;
}

} // namespace

std::optional<QImage> readFile(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return std::nullopt;
    const QByteArray native = QFile::encodeName(path);
    // Opening a device can have effects of its own and a FIFO blocks until a writer comes, so
    // the kind of file is checked before it is opened, and again on what was opened.
    struct stat before {};
    if (::stat(native.constData(), &before) != 0 || !isReadableSize(before))
        return std::nullopt;
    const FileDescriptor fd(
        ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        return std::nullopt;
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0 || !isReadableSize(opened))
        return std::nullopt;
    // Only as many bytes as the file held when it was opened.
    QByteArray bytes(qsizetype(opened.st_size), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    return decode(bytes);
}

std::optional<QImage> decode(const QByteArray &bytes)
{
    return backdropImage::decode(bytes);
}

} // namespace vintrel::imageImport
