#include "Rendering/BackdropImage.h"

#include "Foundation/Files.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <libheif/heif.h>

#include <cstring>
#include <memory>

namespace vintrel::backdropImage {

namespace {

bool startsWith(QByteArrayView head, QByteArrayView signature, qsizetype at = 0)
{
    return head.size() >= at + signature.size() && head.sliced(at, signature.size()) == signature;
}

// An ISO media file whose brands name HEIC: the major brand, or for the generic image brands
// one of the compatible brands listed in the same box.
bool isHeic(QByteArrayView head)
{
    if (!startsWith(head, "ftyp", 4) || head.size() < 12)
        return false;
    const auto heicBrand = [](QByteArrayView brand) {
        for (const char *known : {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs"})
            if (brand == QByteArrayView(known))
                return true;
        return false;
    };
    const QByteArrayView major = head.sliced(8, 4);
    if (heicBrand(major))
        return true;
    if (major != QByteArrayView("mif1") && major != QByteArrayView("msf1"))
        return false;
    const qsizetype boxSize = qFromBigEndian<quint32>(head.data());
    // Compatible brands follow the major brand and its minor version.
    for (qsizetype at = 16; at + 4 <= std::min(boxSize, head.size()); at += 4)
        if (heicBrand(head.sliced(at, 4)))
            return true;
    return false;
}

bool fitsLimits(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= maxPixelSide && height <= maxPixelSide &&
           width * height <= maxPixelArea;
}

std::optional<QImage> decodeWithQt(const QByteArray &bytes, const char *format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer, format);
    // Only the decoder of the format the signature named, never one chosen by probing.
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(int((maxPixelArea * 4) >> 20));
    const QSize size = reader.size();
    if (!fitsLimits(size.width(), size.height()))
        return std::nullopt;
    QImage picture = reader.read();
    if (picture.isNull())
        return std::nullopt;
    return picture;
}

template <typename T, auto release> struct Released {
    void operator()(T *pointer) const { release(pointer); }
};

std::optional<QImage> decodeHeic(const QByteArray &bytes)
{
    // Loads the decoder plugins once for the whole run; never undone.
    static const bool initialised = heif_init(nullptr).code == heif_error_Ok;
    if (!initialised)
        return std::nullopt;
    std::unique_ptr<heif_context, Released<heif_context, heif_context_free>> context(
        heif_context_alloc());
    if (!context)
        return std::nullopt;
    heif_context_set_maximum_image_size_limit(context.get(), maxPixelSide);
    if (heif_context_read_from_memory_without_copy(context.get(), bytes.constData(),
                                                   size_t(bytes.size()), nullptr)
            .code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle *rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return std::nullopt;
    std::unique_ptr<heif_image_handle, Released<heif_image_handle, heif_image_handle_release>>
        handle(rawHandle);
    if (!fitsLimits(heif_image_handle_get_width(handle.get()),
                    heif_image_handle_get_height(handle.get())))
        return std::nullopt;
    heif_image *rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                          heif_chroma_interleaved_RGBA, nullptr)
            .code != heif_error_Ok)
        return std::nullopt;
    std::unique_ptr<heif_image, Released<heif_image, heif_image_release>> image(rawImage);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t *plane =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!plane || !fitsLimits(width, height) || stride < width * 4)
        return std::nullopt;
    QImage picture(width, height, QImage::Format_RGBA8888);
    if (picture.isNull())
        return std::nullopt;
    for (int y = 0; y < height; ++y)
        std::memcpy(picture.scanLine(y), plane + size_t(y) * size_t(stride), size_t(width) * 4);
    return picture;
}

} // namespace

std::optional<Format> formatOf(QByteArrayView head)
{
    if (startsWith(head, "\x89PNG\r\n\x1a\n"))
        return Format::png;
    if (startsWith(head, "\xFF\xD8\xFF"))
        return Format::jpeg;
    if (startsWith(head, "RIFF") && startsWith(head, "WEBP", 8))
        return Format::webp;
    if (startsWith(head, QByteArrayView("II*\0", 4)) ||
        startsWith(head, QByteArrayView("MM\0*", 4)))
        return Format::tiff;
    if (isHeic(head))
        return Format::heic;
    return std::nullopt;
}

std::optional<QImage> read(const QString &path)
{
    // Never waits on what is not a regular file, and reads no more than the cap.
    const auto bytes = files::readRegular(path, maxFileBytes);
    if (!bytes)
        return std::nullopt;
    return decode(*bytes);
}

std::optional<QImage> decode(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > maxFileBytes)
        return std::nullopt;
    const std::optional<Format> format =
        formatOf(QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 64)));
    if (!format)
        return std::nullopt;
    switch (*format) {
    case Format::png:
        return decodeWithQt(bytes, "png");
    case Format::jpeg:
        return decodeWithQt(bytes, "jpeg");
    case Format::webp:
        return decodeWithQt(bytes, "webp");
    case Format::tiff:
        return decodeWithQt(bytes, "tiff");
    case Format::heic:
        return decodeHeic(bytes);
    }
    return std::nullopt;
}

} // namespace vintrel::backdropImage
