/*
 * Implements the import of a custom backdrop picture and the texts for its failures. importImage
 * opens the source and reads it once under the byte cap. It then has backdropImage::decode judge
 * those bytes, creates the folder, and writes the same bytes under targetName through
 * files::writeAtomically. Each failing step returns a BackdropImportError whose kind decides how
 * notice() words the reason. message() is the fixed short text, and notice() adds the reason after
 * a dash when there is one.
 */
#include "Editor/BackdropImageImport.h"

#include "Foundation/Files.h"
#include "Rendering/BackdropImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace vintrel {

QString BackdropImportError::message() const
{
    return QCoreApplication::translate("BackdropImportError", "Couldn’t copy backdrop image");
}

QString BackdropImportError::notice() const
{
    QString why;
    // For unreadable, the detail follows a colon when present. For notAnImage, the detail replaces
    // the default list of formats. For writeFailed, the detail is the whole reason.
    switch (kind) {
    case Kind::unreadable:
        why =
            detail.isEmpty()
                ? QCoreApplication::translate("BackdropImportError", "the file cannot be read")
                : QCoreApplication::translate("BackdropImportError", "the file cannot be read: %1")
                      .arg(detail);
        break;
    case Kind::notAnImage:
        why = detail.isEmpty()
                  ? QCoreApplication::translate("BackdropImportError",
                                                "not a PNG, JPEG, HEIC, WebP or TIFF picture")
                  : detail;
        break;
    case Kind::writeFailed:
        why = detail;
        break;
    }
    // An empty reason leaves the notice equal to the message. For example, writeFailed with an
    // empty detail reads just "Couldn’t copy backdrop image".
    return why.isEmpty() ? message() : message() + QStringLiteral(" — ") + why;
}

namespace backdropImageImport {

namespace {

bool isSameFile(const QString &a, const QString &b)
{
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    // A path that does not exist has an empty canonical path, so a missing target never matches
    // the source.
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

} // namespace

QStringList offeredMimeTypes()
{
    return {QStringLiteral("image/png"),  QStringLiteral("image/jpeg"),
            QStringLiteral("image/heic"), QStringLiteral("image/heif"),
            QStringLiteral("image/webp"), QStringLiteral("image/tiff")};
}

QString targetName(const QString &sourcePath)
{
    const QString extension = QFileInfo(sourcePath).suffix();
    // suffix() is the text after the last dot, with its case kept. For example, "photo.tar.JPG"
    // gives "custom.JPG" and "photo" gives "custom.png".
    return QStringLiteral("custom.") + (extension.isEmpty() ? QStringLiteral("png") : extension);
}

Result<QString, BackdropImportError> importImage(const QString &sourcePath, const QString &folder)
{
    using Kind = BackdropImportError::Kind;
    QFile source(sourcePath);
    // Missing paths and non-files are turned away here as unreadable, carrying QFile's error text.
    if (!QFileInfo(sourcePath).isFile() || !source.open(QIODevice::ReadOnly))
        return BackdropImportError{Kind::unreadable, source.errorString()};
    // Only as many bytes as the file held when opened, so one that grows meanwhile cannot
    // pass the cap either.
    const qint64 size = source.size();
    // An empty file is refused together with one over maxFileBytes, before any bytes are read.
    if (size <= 0 || size > backdropImage::maxFileBytes)
        return BackdropImportError{Kind::unreadable, QStringLiteral("empty or too large")};
    const QByteArray bytes = source.read(size);
    // A short read counts as unreadable.
    if (bytes.size() != size)
        return BackdropImportError{Kind::unreadable, source.errorString()};
    // The reader the frame renderer uses: a file it would refuse is not taken.
    const auto decoded = backdropImage::decode(bytes, backdropImage::PixelLimits{});
    if (!decoded) {
        // Only a too-large refusal gets its own text. Any other refusal leaves the detail empty,
        // so notice() names the accepted formats instead.
        if (decoded.error().kind != backdropImage::Refusal::Kind::tooLarge)
            return BackdropImportError{Kind::notAnImage, {}};
        const QSize size = decoded.error().size;
        return BackdropImportError{
            Kind::notAnImage,
            QCoreApplication::translate("BackdropImportError",
                                        "too large: %1 × %2 px, a backdrop has at most %3 px a "
                                        "side and %4 pixels")
                .arg(size.width())
                .arg(size.height())
                .arg(backdropImage::maxPixelSide)
                .arg(QLocale(QLocale::English).toString(backdropImage::maxPixelArea))};
    }

    if (const auto made = files::makeFolder(folder); !made)
        return BackdropImportError{Kind::writeFailed, made.error().message()};
    const QString name = targetName(sourcePath);
    const QString target = QDir(folder).filePath(name);
    // When the user picks the file that already is the target, its name is returned and nothing is
    // written.
    if (isSameFile(sourcePath, target))
        return name;
    // These are the same bytes that passed decode, not a second read of the source.
    const Result<Done, FileError> written = files::writeAtomically(target, bytes);
    if (!written)
        return BackdropImportError{Kind::writeFailed, written.error().message()};
    // Returns only the name inside the folder, not the full path.
    return name;
}

} // namespace backdropImageImport
} // namespace vintrel
