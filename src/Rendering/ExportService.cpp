#include "Rendering/ExportService.h"

#include "Foundation/Brand.h"
#include "Foundation/TextUnits.h"
#include "Platform/Clipboard.h"
#include "Platform/Desktop.h"
#include "Platform/SaveDialog.h"
#include "Rendering/ImageEncoder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace vintrel {

namespace {

constexpr qsizetype maxBaseNameCharacters = 80;
// The longest extension the service writes, with its dot (".heic", ".tiff").
constexpr int longestExtensionBytes = 5;

bool isForbidden(char32_t c)
{
    switch (c) {
    case U'/':
    case U'\\':
    case U':':
    case U'?':
    case U'%':
    case U'*':
    case U'|':
    case U'"':
    case U'<':
    case U'>':
    case 0:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        break;
    }
    // Every control and format character, joiners and direction marks included.
    const auto category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

bool isSpaceOrNewline(QChar c)
{
    return c.isSpace();
}

QString trimmed(const QString &text, bool dots)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto trims = [&](QChar c) { return isSpaceOrNewline(c) || (dots && c == QLatin1Char('.')); };
    while (begin < end && trims(text.at(begin)))
        ++begin;
    while (end > begin && trims(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// The longest prefix of whole characters whose UTF-8 form, with `suffix`, fits `maxBytes`.
QString fitToBytes(const QString &text, const QString &suffix, int maxBytes)
{
    const qsizetype budget = maxBytes - suffix.toUtf8().size();
    if (text.toUtf8().size() <= budget)
        return text;
    for (qsizetype count = text::graphemeCount(text) - 1; count > 0; --count) {
        const QString cut = trimmed(text::graphemePrefix(text, count), false);
        if (cut.toUtf8().size() <= budget && !cut.isEmpty())
            return cut;
    }
    return {};
}

QString systemMessage(const QString &what, const QString &path, int error)
{
    return QStringLiteral("%1 “%2”: %3").arg(what, path, QString::fromLocal8Bit(strerror(error)));
}

// Whether two paths name the same file, links and other spellings included.
bool sameFile(const QString &a, const QString &b)
{
    struct stat first {};
    struct stat second {};
    if (::stat(QFile::encodeName(a).constData(), &first) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Copies `source` to a new temporary file beside `target` and renames it over `target`.
Result<Done, ExportError> copyReplacing(const QString &source, const QString &target)
{
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return ExportError::fileSystem(
            systemMessage(QStringLiteral("Could not read"), source, errno));
    const QFileInfo info(target);
    QString temporary;
    std::unique_ptr<QFile> output;
    for (int attempt = 0; attempt < 100 && !output; ++attempt) {
        temporary = info.absoluteDir().filePath(
            QStringLiteral(".%1.%2.tmp")
                .arg(info.fileName())
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        auto created = Files::createExclusive(temporary, 0644);
        if (created)
            output = std::move(created).value();
        else if (created.error().kind != FileError::Kind::AlreadyExists)
            return ExportError::fileSystem(created.error().message);
    }
    if (!output)
        return ExportError::fileSystem(
            systemMessage(QStringLiteral("Could not write"), target, EEXIST));
    const auto fail = [&](const QString &what) -> Result<Done, ExportError> {
        const int error = errno;
        output->close();
        QFile::remove(temporary);
        return ExportError::fileSystem(systemMessage(what, target, error ? error : EIO));
    };
    QByteArray chunk;
    while (!input.atEnd()) {
        chunk = input.read(1 << 20);
        if (chunk.isEmpty() && input.error() != QFileDevice::NoError)
            return fail(QStringLiteral("Could not read"));
        if (output->write(chunk) != chunk.size())
            return fail(QStringLiteral("Could not write"));
    }
    if (!output->flush() || ::fsync(output->handle()) != 0)
        return fail(QStringLiteral("Could not write"));
    output->close();
    if (std::rename(QFile::encodeName(temporary).constData(),
                    QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
        const int error = errno;
        QFile::remove(temporary);
        return ExportError::fileSystem(
            systemMessage(QStringLiteral("Could not replace"), target, error));
    }
    return Done{};
}

} // namespace

Result<Image, ExportError> ExportService::composed(const Image &image,
                                                   const std::vector<Annotation> &annotations,
                                                   const FrameStyle &style,
                                                   const std::vector<ImageOverlay> &overlays,
                                                   const ComposeOptions &options)
{
    // Previewing the frame in the editor is by itself enough to frame what leaves the program.
    const bool frameWanted = options.applyFrameOnExport || options.previewFrameInEditor;
    const std::optional<Image> result =
        frameWanted && style.hasVisibleBackdrop()
            ? FrameRenderer::renderChecked(image, style, annotations, overlays, options.render)
            : FrameRenderer::drawAnnotationsChecked(image, annotations, overlays, options.render);
    if (!result)
        return ExportError::renderFailed();
    return *result;
}

std::optional<QByteArray> ExportService::data(const Image &image, const FileFormat &format)
{
    return ImageEncoder::encode(image, format.contentType, format.quality);
}

Result<QString, ExportError>
ExportService::saveToFolder(const Image &image, const FileFormat &format, const QString &folder,
                            const std::optional<QString> &suggestedName)
{
    const auto bytes = data(image, format);
    if (!bytes)
        return ExportError::encodingFailed();
    if (!QDir().mkpath(folder))
        return ExportError::fileSystem(
            systemMessage(QStringLiteral("Could not create the folder"), folder, errno));
    const auto reserved = uniqueURL(folder, fileBaseName(suggestedName), format.fileExtension);
    if (!reserved)
        return ExportError::fileSystem(reserved.error().message);
    // The empty reservation is replaced whole; on failure it is taken back.
    if (auto written = Files::writeAtomically(*reserved, *bytes); !written) {
        QFile::remove(*reserved);
        return ExportError::fileSystem(written.error().message);
    }
    return *reserved;
}

Result<QString, ExportError> ExportService::saveAs(const Image &image, const FileFormat &format,
                                                   const QString &folder,
                                                   const std::optional<QString> &suggestedName)
{
    const auto bytes = data(image, format);
    if (!bytes)
        return ExportError::encodingFailed();
    SaveDialog::Request request;
    request.directory = folder;
    request.suggestedName = fileBaseName(suggestedName) + QLatin1Char('.') + format.fileExtension;
    request.mimeType = format.contentType;
    request.defaultSuffix = format.fileExtension;
    const auto chosen = SaveDialog::shared().ask(request);
    if (!chosen || chosen->isEmpty())
        return ExportError::cancelled();
    if (auto written = Files::writeAtomically(*chosen, *bytes); !written)
        return ExportError::fileSystem(written.error().message);
    return *chosen;
}

void ExportService::revealScreenshotsFolder(const QString &folder)
{
    QDir().mkpath(folder);
    Desktop::shared().openUrl(QUrl::fromLocalFile(folder));
}

std::optional<QByteArray> ExportService::pngData(const Image &image)
{
    return ImageEncoder::encode(image, QStringLiteral("image/png"));
}

bool ExportService::copyPNG(const Image &image)
{
    const auto png = pngData(image);
    if (!png)
        return false;
    return Clipboard::shared().setPng(*png);
}

Result<QString, ExportError> ExportService::saveVideo(const QString &sourcePath)
{
    SaveDialog::Request request;
    request.suggestedName = Brand::name() + QLatin1Char('-') + timestamp() + QStringLiteral(".mp4");
    request.mimeType = QStringLiteral("video/mp4");
    request.defaultSuffix = QStringLiteral("mp4");
    const auto chosen = SaveDialog::shared().ask(request);
    if (!chosen || chosen->isEmpty())
        return ExportError::cancelled();
    if (sameFile(sourcePath, *chosen) ||
        QFileInfo(sourcePath).absoluteFilePath() == QFileInfo(*chosen).absoluteFilePath())
        return ExportError::sameFile();
    if (auto copied = copyReplacing(sourcePath, *chosen); !copied)
        return copied.error();
    return *chosen;
}

QString ExportService::timestamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"));
}

QString ExportService::fileBaseName(const std::optional<QString> &suggestion)
{
    const QString fallback = Brand::name() + QLatin1Char('-') + timestamp();
    const QString start = trimmed(suggestion.value_or(QString()), false);
    if (start.isEmpty())
        return fallback;

    QString cleaned;
    cleaned.reserve(start.size());
    for (const char32_t c : start.toUcs4()) {
        if (isForbidden(c))
            cleaned += QLatin1Char(' ');
        else
            cleaned += QString::fromUcs4(&c, 1);
    }
    while (cleaned.contains(QStringLiteral("  ")))
        cleaned.replace(QStringLiteral("  "), QStringLiteral(" "));
    cleaned = trimmed(cleaned, true);
    cleaned = trimmed(text::graphemePrefix(cleaned, maxBaseNameCharacters), false);
    // Room for the dot and extension within the file system's name limit.
    cleaned =
        fitToBytes(cleaned, QString(longestExtensionBytes, QLatin1Char('x')), maxFileNameBytes);
    return cleaned.isEmpty() ? fallback : cleaned;
}

Result<QString, FileError> ExportService::uniqueURL(const QString &folder, const QString &name,
                                                    const QString &ext)
{
    const QDir dir(folder);
    for (qint64 n = 1;; ++n) {
        const QString suffix =
            (n == 1 ? QString() : QLatin1Char('-') + QString::number(n)) + QLatin1Char('.') + ext;
        const QString fitted = fitToBytes(name, suffix, maxFileNameBytes);
        const QString path = dir.filePath((fitted.isEmpty() ? name : fitted) + suffix);
        auto created = Files::createExclusive(path, 0644);
        if (created)
            return path;
        if (created.error().kind != FileError::Kind::AlreadyExists || n >= 1000000)
            return created.error();
    }
}

} // namespace vintrel
