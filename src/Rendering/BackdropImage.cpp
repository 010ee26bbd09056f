/*
 * Decodes a backdrop picture from a file or from bytes. It sniffs the leading bytes for a
 * supported format and then uses only that format's decoder: Qt's image reader for PNG, JPEG, WebP
 * and TIFF, and libheif for HEIC. The declared size is checked against PixelLimits before any
 * pixels are decoded, and for HEIC again afterwards, so damaged or oversized input is refused as
 * notAnImage or tooLarge. read() and the optional-returning decode() use the default limits and
 * drop the reason; the Result overload keeps it.
 */
#include "Rendering/BackdropImage.h"

#include "Foundation/Files.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <libheif/heif.h>

#include <climits>
#include <cstring>
#include <memory>

namespace vintrel::backdropImage {

namespace {

// Gives false instead of reading out of range when head is too short to hold the signature at that
// offset.
bool startsWith(QByteArrayView head, QByteArrayView signature, qsizetype at = 0)
{
    return head.size() >= at + signature.size() && head.sliced(at, signature.size()) == signature;
}

// An ISO media file whose brands name HEIC: the major brand, or for the generic image brands
// one of the compatible brands listed in the same box.
bool isHeic(QByteArrayView head)
{
    // The box size sits at 0, the box type at 4 and the major brand at 8, so twelve bytes are
    // needed before the major brand can be read.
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
    // The ftyp box's declared size bounds the brand list, and the scan also stops at the end of
    // head, so a box longer than the bytes given is read only as far as they go.
    const qsizetype boxSize = qFromBigEndian<quint32>(head.data());
    // Compatible brands follow the major brand and its minor version.
    for (qsizetype at = 16; at + 4 <= std::min(boxSize, head.size()); at += 4)
        if (heicBrand(head.sliced(at, 4)))
            return true;
    return false;
}

using Decoded = Result<QImage, Refusal>;

const Refusal notAnImage{Refusal::Kind::notAnImage, {}};

// None when a picture of this size may be decoded, else why not: a size the file cannot have
// is damage, one past the limits is too large.
std::optional<Refusal> sizeRefusal(qint64 width, qint64 height, PixelLimits limits)
{
    // A zero or negative side cannot belong to a real picture, so it counts as damage rather than
    // as too large.
    if (width <= 0 || height <= 0)
        return notAnImage;
    // The product is taken in 64 bits so it cannot overflow, and the reported size is clamped to
    // int: a side of 100000 is reported as is, while a side past INT_MAX is reported as INT_MAX.
    if (width > limits.maxSide || height > limits.maxSide || width * height > limits.maxArea)
        return Refusal{Refusal::Kind::tooLarge, QSize(int(std::min<qint64>(width, INT_MAX)),
                                                      int(std::min<qint64>(height, INT_MAX)))};
    return std::nullopt;
}

Decoded decodeWithQt(const QByteArray &bytes, const char *format, PixelLimits limits)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return notAnImage;
    // Reads only the header for the size first, so an oversized picture is refused before any
    // pixel is decoded.
    QImageReader reader(&buffer, format);
    // Only the decoder of the format the signature named, never one chosen by probing.
    reader.setAutoDetectImageFormat(false);
    // Applies any orientation the file records to the decoded image.
    reader.setAutoTransform(true);
    // Four bytes a pixel, in mebibytes, rounded up.
    reader.setAllocationLimit(int(((limits.maxArea * 4) >> 20) + 1));
    const QSize size = reader.size();
    if (!size.isValid())
        return notAnImage;
    if (const auto refused = sizeRefusal(size.width(), size.height(), limits))
        return *refused;
    QImage picture = reader.read();
    if (picture.isNull())
        return notAnImage;
    return picture;
}

// Deleter that forwards to a libheif release function, so each libheif object is freed on every
// return path.
template <typename T, auto release> struct Released {
    void operator()(T *pointer) const { release(pointer); }
};

Decoded decodeHeic(const QByteArray &bytes, PixelLimits limits)
{
    // Loads the decoder plugins once for the whole run; never undone.
    static const bool initialised = heif_init(nullptr).code == heif_error_Ok;
    if (!initialised)
        return notAnImage;
    std::unique_ptr<heif_context, Released<heif_context, heif_context_free>> context(
        heif_context_alloc());
    if (!context)
        return notAnImage;
    heif_context_set_maximum_image_size_limit(context.get(), limits.maxSide);
    // Without a copy, the context reads straight from bytes, which stay alive for the whole of
    // this function.
    if (heif_context_read_from_memory_without_copy(context.get(), bytes.constData(),
                                                   size_t(bytes.size()), nullptr)
            .code != heif_error_Ok)
        return notAnImage;
    heif_image_handle *rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return notAnImage;
    std::unique_ptr<heif_image_handle, Released<heif_image_handle, heif_image_handle_release>>
        handle(rawHandle);
    // Checks the size the container declares before the costly decode runs.
    if (const auto refused = sizeRefusal(heif_image_handle_get_width(handle.get()),
                                         heif_image_handle_get_height(handle.get()), limits))
        return *refused;
    heif_image *rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                          heif_chroma_interleaved_RGBA, nullptr)
            .code != heif_error_Ok)
        return notAnImage;
    std::unique_ptr<heif_image, Released<heif_image, heif_image_release>> image(rawImage);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t *plane =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    // Checked again on the decoded image, whose size can differ from the size the handle declared.
    if (const auto refused = sizeRefusal(width, height, limits))
        return *refused;
    // Each row must hold width RGBA pixels. Rows are copied one at a time because the plane's
    // stride may include padding beyond that.
    if (!plane || stride < width * 4)
        return notAnImage;
    QImage picture(width, height, QImage::Format_RGBA8888);
    if (picture.isNull())
        return notAnImage;
    for (int y = 0; y < height; ++y)
        std::memcpy(picture.scanLine(y), plane + size_t(y) * size_t(stride), size_t(width) * 4);
    return picture;
}

} // namespace

// Looks only at head; an unrecognised or too-short head gives none.
std::optional<Format> formatOf(QByteArrayView head)
{
    if (startsWith(head, "\x89PNG\r\n\x1a\n"))
        return Format::png;
    if (startsWith(head, "\xFF\xD8\xFF"))
        return Format::jpeg;
    if (startsWith(head, "RIFF") && startsWith(head, "WEBP", 8))
        return Format::webp;
    // The explicit length of four keeps the embedded zero byte, which would otherwise end the
    // literal early.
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
    Decoded picture = decode(bytes, PixelLimits{});
    if (!picture)
        return std::nullopt;
    return std::move(picture).value();
}

Result<QImage, Refusal> decode(const QByteArray &bytes, PixelLimits limits)
{
    // Empty or over-cap input is refused before sniffing, and formatOf sees at most the first 64
    // bytes.
    if (bytes.isEmpty() || bytes.size() > maxFileBytes)
        return notAnImage;
    const std::optional<Format> format =
        formatOf(QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 64)));
    if (!format)
        return notAnImage;
    switch (*format) {
    case Format::png:
        return decodeWithQt(bytes, "png", limits);
    case Format::jpeg:
        return decodeWithQt(bytes, "jpeg", limits);
    case Format::webp:
        return decodeWithQt(bytes, "webp", limits);
    case Format::tiff:
        return decodeWithQt(bytes, "tiff", limits);
    case Format::heic:
        return decodeHeic(bytes, limits);
    }
    // Reached only if format holds a value that has no case in the switch.
    return notAnImage;
}

} // namespace vintrel::backdropImage
