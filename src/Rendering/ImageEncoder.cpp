/*
 * Turns an image into the bytes of a PNG, JPEG, TIFF or HEIC file, chosen by MIME type in encode.
 * PNG goes first to pngWriter's own encoder and falls back to Qt's QImageWriter, which also writes
 * JPEG and TIFF into an in-memory buffer. HEIC goes through libheif, whose plugins canEncodeHeic
 * initialises on its first call. Every path returns nullopt instead of partial bytes when a step
 * fails or nothing is written.
 */
#include "Rendering/ImageEncoder.h"

#include "Rendering/PngWriter.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <libheif/heif.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace vintrel {

namespace {

// Maps a 0-to-1 quality onto the 0-to-100 scale, clamping first and using 0.9 when none is given:
// 0.9 gives 90, 1.4 gives 100 and -0.2 gives 0.
int percent(std::optional<double> quality)
{
    return int(std::lround(std::clamp(quality.value_or(0.9), 0.0, 1.0) * 100));
}

// JPEG has no alpha: the premultiplied pixels as they stand, which is the image laid on black.
// (Converting to RGB32 would unpremultiply, lighting up the soft edges of transparent areas.)
QImage onBlack(const QImage &bitmap)
{
    if (!bitmap.hasAlphaChannel())
        return bitmap;
    QImage flat(bitmap.size(), QImage::Format_RGB32);
    if (flat.isNull())
        return flat;
    // Painting in the default source-over mode onto black leaves each pixel as its premultiplied
    // colour, because the black underneath adds nothing.
    flat.fill(Qt::black);
    QPainter painter(&flat);
    painter.drawImage(0, 0, bitmap);
    return flat;
}

std::optional<QByteArray> encodeWithQt(const QImage &bitmap, const char *format,
                                       std::optional<double> quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return std::nullopt;
    QImageWriter writer(&buffer, format);
    // A quality is passed on only when one is given, so without one the format's default in Qt
    // applies.
    if (quality)
        writer.setQuality(percent(quality));
    // Only JPEG is flattened; PNG and TIFF keep their alpha channel.
    const QImage pixels = qstrcmp(format, "jpeg") == 0 ? onBlack(bitmap) : bitmap;
    if (!writer.write(pixels) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

// Lets unique_ptr free each libheif object with its own release function, so every early return
// below frees whatever was made before it.
template <typename T, void (*release)(T *)> struct HeifDeleter {
    void operator()(T *p) const { release(p); }
};
void releaseContext(heif_context *c)
{
    heif_context_free(c);
}
void releaseImage(heif_image *i)
{
    heif_image_release(i);
}
void releaseEncoder(heif_encoder *e)
{
    heif_encoder_release(e);
}
void releaseHandle(heif_image_handle *h)
{
    heif_image_handle_release(h);
}

// libheif's write callback: each block it hands over is appended to the QByteArray passed as
// userdata, and success is always reported.
heif_error appendBytes(heif_context *, const void *data, size_t size, void *userdata)
{
    static_cast<QByteArray *>(userdata)->append(static_cast<const char *>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

std::optional<QByteArray> encodeHeic(const QImage &bitmap, std::optional<double> quality)
{
    if (!imageEncoder::canEncodeHeic())
        return std::nullopt;
    // Opaque images drop alpha and take three interleaved bytes per pixel; others take four, in a
    // non-premultiplied format.
    const bool opaque = pngWriter::isOpaque(bitmap);
    const QImage pixels =
        bitmap.convertToFormat(opaque ? QImage::Format_RGB888 : QImage::Format_RGBA8888);
    if (pixels.isNull())
        return std::nullopt;

    // The context is declared first so that it is destroyed last, after the handle, image and
    // encoder made from it.
    std::unique_ptr<heif_context, HeifDeleter<heif_context, releaseContext>> context(
        heif_context_alloc());
    if (!context)
        return std::nullopt;
    heif_encoder *rawEncoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder)
            .code != heif_error_Ok)
        return std::nullopt;
    std::unique_ptr<heif_encoder, HeifDeleter<heif_encoder, releaseEncoder>> encoder(rawEncoder);
    // Unlike the JPEG path, a missing quality still sets one here, because percent turns it into
    // 90.
    heif_encoder_set_lossy_quality(encoder.get(), percent(quality));

    heif_image *rawImage = nullptr;
    if (heif_image_create(pixels.width(), pixels.height(), heif_colorspace_RGB,
                          opaque ? heif_chroma_interleaved_RGB : heif_chroma_interleaved_RGBA,
                          &rawImage)
            .code != heif_error_Ok)
        return std::nullopt;
    std::unique_ptr<heif_image, HeifDeleter<heif_image, releaseImage>> image(rawImage);
    if (heif_image_add_plane(image.get(), heif_channel_interleaved, pixels.width(), pixels.height(),
                             8)
            .code != heif_error_Ok)
        return std::nullopt;
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    if (!plane)
        return std::nullopt;
    // Rows are copied one at a time because libheif's stride and QImage's line length may both
    // include padding. Only the pixel bytes are copied: 300 per row for an opaque image 100 pixels
    // wide.
    const size_t rowBytes = size_t(pixels.width()) * (opaque ? 3 : 4);
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(plane + size_t(y) * size_t(stride), pixels.constScanLine(y), rowBytes);

    heif_image_handle *rawHandle = nullptr;
    if (heif_context_encode_image(context.get(), image.get(), encoder.get(), nullptr, &rawHandle)
            .code != heif_error_Ok)
        return std::nullopt;
    std::unique_ptr<heif_image_handle, HeifDeleter<heif_image_handle, releaseHandle>> handle(
        rawHandle);

    QByteArray bytes;
    heif_writer writer{1, appendBytes};
    if (heif_context_write(context.get(), &writer, &bytes).code != heif_error_Ok || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

} // namespace

bool imageEncoder::canEncodeHeic()
{
    // Loads the encoder plugins once for the whole run; never undone.
    static const bool initialised = heif_init(nullptr).code == heif_error_Ok;
    // The library is initialised on the first call only; if that fails, every later call returns
    // false too.
    return initialised && heif_have_encoder_for_format(heif_compression_HEVC) != 0;
}

std::optional<QByteArray> imageEncoder::encode(const Image &image, const QString &contentType,
                                               std::optional<double> quality)
{
    if (image.isNull())
        return std::nullopt;
    const QImage &bitmap = image.bitmap();
    if (contentType == QLatin1String("image/png")) {
        // Grabs come back with a constant alpha channel; an opaque picture is written as 8-bit
        // RGB by our own quick encoder, which finds out on its own pass over the pixels. Anything
        // translucent keeps its alpha.
        if (auto quick = pngWriter::encodeOpaque(bitmap))
            return quick;
        // This point is reached when the quick encoder declined, for example on a format other
        // than 32-bit or an image with a colour space. An opaque picture is still written as 8-bit
        // RGB, this time through Qt.
        if (pngWriter::isOpaque(bitmap))
            return encodeWithQt(bitmap.convertToFormat(QImage::Format_RGB888), "png", std::nullopt);
        return encodeWithQt(bitmap, "png", std::nullopt);
    }
    if (contentType == QLatin1String("image/jpeg"))
        return encodeWithQt(bitmap, "jpeg", quality);
    if (contentType == QLatin1String("image/tiff"))
        return encodeWithQt(bitmap, "tiff", std::nullopt);
    if (contentType == QLatin1String("image/heic"))
        return encodeHeic(bitmap, quality);
    // Any other MIME type, matched exactly and case-sensitively, yields nothing.
    return std::nullopt;
}

} // namespace vintrel
