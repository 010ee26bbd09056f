#include "Editor/BackdropImageImport.h"

#include "Foundation/Files.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace vintrel {

QString BackdropImportError::message() const
{
    return QCoreApplication::translate("BackdropImportError", "Couldn’t copy backdrop image");
}

namespace backdropImageImport {

namespace {

// The decoders that may read an import: those of the offered types, never one a file's
// contents might otherwise select.
bool isOfferedFormat(const QByteArray &format)
{
    static const QList<QByteArray> formats{"png",  "jpeg", "jpg",  "webp",
                                           "tiff", "tif",  "heic", "heif"};
    return formats.contains(format.toLower());
}

bool hasHeicDecoder()
{
    const QList<QByteArray> types = QImageReader::supportedMimeTypes();
    return types.contains("image/heic") || types.contains("image/heif");
}

bool decodesWithinLimits(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&buffer);
    if (!isOfferedFormat(reader.format()))
        return false;
    reader.setAllocationLimit(int((maxPixelArea * 4) >> 20));
    const QSize size = reader.size();
    if (size.width() <= 0 || size.height() <= 0 || size.width() > maxPixelSide ||
        size.height() > maxPixelSide || qint64(size.width()) * size.height() > maxPixelArea)
        return false;
    return !reader.read().isNull();
}

bool isSameFile(const QString &a, const QString &b)
{
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

} // namespace

QStringList offeredMimeTypes()
{
    QStringList types{QStringLiteral("image/png"), QStringLiteral("image/jpeg")};
    if (hasHeicDecoder())
        types << QStringLiteral("image/heic") << QStringLiteral("image/heif");
    types << QStringLiteral("image/webp") << QStringLiteral("image/tiff");
    return types;
}

QString targetName(const QString &sourcePath)
{
    const QString extension = QFileInfo(sourcePath).suffix();
    return QStringLiteral("custom.") + (extension.isEmpty() ? QStringLiteral("png") : extension);
}

Result<QString, BackdropImportError> importImage(const QString &sourcePath, const QString &folder)
{
    using Kind = BackdropImportError::Kind;
    QFile source(sourcePath);
    if (!QFileInfo(sourcePath).isFile() || !source.open(QIODevice::ReadOnly))
        return BackdropImportError{Kind::unreadable, source.errorString()};
    // Only as many bytes as the file held when opened, so one that grows meanwhile cannot
    // pass the cap either.
    const qint64 size = source.size();
    if (size <= 0 || size > maxFileBytes)
        return BackdropImportError{Kind::unreadable, QStringLiteral("empty or too large")};
    const QByteArray bytes = source.read(size);
    if (bytes.size() != size)
        return BackdropImportError{Kind::unreadable, source.errorString()};
    if (!decodesWithinLimits(bytes))
        return BackdropImportError{Kind::notAnImage, {}};

    // A failure here is met again, and reported, by the write.
    QDir().mkpath(folder);
    const QString name = targetName(sourcePath);
    const QString target = QDir(folder).filePath(name);
    if (isSameFile(sourcePath, target))
        return name;
    const Result<Done, FileError> written = Files::writeAtomically(target, bytes);
    if (!written)
        return BackdropImportError{Kind::writeFailed, written.error().message};
    return name;
}

} // namespace backdropImageImport
} // namespace vintrel
