#include "App/ImageImport.h"

#include "Rendering/BackdropImage.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <cerrno>
#include <cstring>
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

// Why a file of this kind and size is not read; none when it is.
std::optional<ReadError> refusal(const struct stat &info)
{
    if (!S_ISREG(info.st_mode))
        return ReadError{ReadError::Kind::notAFile, {}};
    if (info.st_size > backdropImage::maxFileBytes)
        return ReadError{ReadError::Kind::tooLarge, {}};
    if (info.st_size == 0)
        return ReadError{ReadError::Kind::notAnImage, {}};
    return std::nullopt;
}

Result<QImage, backdropImage::Refusal> decodeWithinLimits(const QByteArray &bytes)
{
    return backdropImage::decode(bytes, {maxPixelSide, maxPixelArea});
}

ReadError fromErrno(int error)
{
    if (error == ENOENT || error == ENOTDIR)
        return {ReadError::Kind::missing, {}};
    return {ReadError::Kind::unreadable, QString::fromLocal8Bit(std::strerror(error))};
}

} // namespace

QString ReadError::message() const
{
    switch (kind) {
    case Kind::missing:
        return QStringLiteral("missing");
    case Kind::notAFile:
        return QStringLiteral("not a regular file");
    case Kind::tooLarge:
        return QStringLiteral("too large (over %1 MiB)").arg(backdropImage::maxFileBytes >> 20);
    case Kind::unreadable:
        return QStringLiteral("cannot be read: %1").arg(detail);
    case Kind::notAnImage:
        return QStringLiteral("not an image Vintrel can read");
    case Kind::tooManyPixels: {
        const QString measured =
            QStringLiteral("too large: %1 × %2 px").arg(size.width()).arg(size.height());
        if (size.width() > maxPixelSide || size.height() > maxPixelSide)
            return QStringLiteral("%1, the longest side Vintrel opens is %2 px")
                .arg(measured)
                .arg(maxPixelSide);
        return QStringLiteral("%1, the most pixels Vintrel opens in one picture is %2")
            .arg(measured, QLocale(QLocale::English).toString(maxPixelArea));
    }
    }
    return detail;
}

Result<QImage, ReadError> readFile(const QString &path)
{
    // The system reads a path up to a NUL: one inside would open another file.
    if (path.isEmpty() || path.contains(QChar(0)) || !QDir::isAbsolutePath(path))
        return ReadError{ReadError::Kind::missing, {}};
    const QByteArray native = QFile::encodeName(path);
    // Opening a device can have effects of its own and a FIFO blocks until a writer comes, so
    // the kind of file is checked before it is opened, and again on what was opened.
    struct stat before {};
    if (::stat(native.constData(), &before) != 0)
        return fromErrno(errno);
    if (const auto refused = refusal(before))
        return *refused;
    const FileDescriptor fd(
        ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        return fromErrno(errno);
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0)
        return fromErrno(errno);
    if (const auto refused = refusal(opened))
        return *refused;
    // Only as many bytes as the file held when it was opened.
    QByteArray bytes(qsizetype(opened.st_size), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fromErrno(errno);
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    Result<QImage, backdropImage::Refusal> picture = decodeWithinLimits(bytes);
    if (!picture) {
        if (picture.error().kind == backdropImage::Refusal::Kind::tooLarge)
            return ReadError{ReadError::Kind::tooManyPixels, {}, picture.error().size};
        return ReadError{ReadError::Kind::notAnImage, {}};
    }
    return std::move(picture).value();
}

std::optional<QImage> decode(const QByteArray &bytes)
{
    Result<QImage, backdropImage::Refusal> picture = decodeWithinLimits(bytes);
    if (!picture)
        return std::nullopt;
    return std::move(picture).value();
}

} // namespace vintrel::imageImport
