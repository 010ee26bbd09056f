/*
 * Maps image points to pixel columns and rows, and reads 32-bit premultiplied pixels straight from
 * the bitmap's scan lines, giving colours back with alpha dropped. scaleOf gives pixels per point
 * on each axis, and every point-based reader flips y with it, because points count up from the
 * bottom while rows count down from the top. Each reader answers none for a null image or when
 * nothing it asks for lies inside the bitmap.
 */
#include "Foundation/ImagePixels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vintrel::pixels {

namespace {

struct Scale {
    double x;
    double y;
};

// Pixels per point on each axis; a zero point size divides by 1 instead of 0. An image 200 points
// wide with 400 pixels gives x = 2.
Scale scaleOf(const Image &image)
{
    return {image.pixelWidth() / std::max(image.size().width, 1.0),
            image.pixelHeight() / std::max(image.size().height, 1.0)};
}

// The channels are used as stored, premultiplied, and alpha is dropped, so a half-transparent
// white pixel (128,128,128,128) reads mid grey.
QColor opaque(QRgb pixel)
{
    return QColor::fromRgbF(float(qRed(pixel) / 255.0), float(qGreen(pixel) / 255.0),
                            float(qBlue(pixel) / 255.0));
}

// A double turned into an int without overflow, truncated toward zero.
int truncated(double value)
{
    // NaN is not above 0, so it gives the int minimum, as negative infinity does; callers clamp
    // the result afterwards.
    if (!std::isfinite(value))
        return value > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    return int(std::clamp(std::trunc(value), double(std::numeric_limits<int>::min()),
                          double(std::numeric_limits<int>::max())));
}

QRgb pixelAt(const QImage &bitmap, int x, int y)
{
    // Reads one 32-bit pixel with no bounds or format check, so the caller keeps x and y inside
    // the bitmap.
    return reinterpret_cast<const QRgb *>(bitmap.constScanLine(y))[x];
}

} // namespace

std::optional<QColor> color(const Image &image, Point point)
{
    if (image.isNull())
        return std::nullopt;
    const Scale s = scaleOf(image);
    // A point outside the image clamps to the edge column or row. With an image 100 points and 200
    // pixels high, y = 100 gives row 0 and y = 0 gives row 200, which clamps to 199.
    const int column = std::clamp(truncated(point.x * s.x), 0, image.pixelWidth() - 1);
    const int row =
        std::clamp(truncated((image.size().height - point.y) * s.y), 0, image.pixelHeight() - 1);
    return color(image.bitmap(), column, row);
}

std::optional<QColor> color(const QImage &bitmap, int x, int y)
{
    if (bitmap.isNull() || x < 0 || y < 0 || x >= bitmap.width() || y >= bitmap.height())
        return std::nullopt;
    // For any other format, copying the one pixel and converting it keeps the read premultiplied,
    // as the fast path is, without converting the whole bitmap.
    if (bitmap.format() != QImage::Format_ARGB32_Premultiplied)
        return opaque(bitmap.copy(x, y, 1, 1)
                          .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                          .pixel(0, 0));
    return opaque(pixelAt(bitmap, x, y));
}

std::optional<QColor> averageColor(const Image &image, const Rect &rect)
{
    if (image.isNull() || rect.isNull() || !std::isfinite(rect.width()) ||
        !std::isfinite(rect.height()))
        return std::nullopt;
    const Scale s = scaleOf(image);
    // The rectangle's top edge in points is maxY, so (height − maxY) scaled gives its first pixel
    // row; cutting to the bitmap keeps the loop below in range.
    const Rect pixels = Rect(rect.minX() * s.x, (image.size().height - rect.maxY()) * s.y,
                             rect.width() * s.x, rect.height() * s.y)
                            .integral()
                            .intersection(Rect(0, 0, image.pixelWidth(), image.pixelHeight()));
    if (pixels.isEmpty())
        return std::nullopt;
    const QImage &bitmap = image.bitmap();
    double sum[3] = {0, 0, 0};
    double count = 0;
    for (int y = int(pixels.minY()); y < int(pixels.maxY()); ++y)
        for (int x = int(pixels.minX()); x < int(pixels.maxX()); ++x) {
            const QRgb p = pixelAt(bitmap, x, y);
            sum[0] += qRed(p) / 255.0;
            sum[1] += qGreen(p) / 255.0;
            sum[2] += qBlue(p) / 255.0;
            ++count;
        }
    if (count == 0)
        return std::nullopt;
    return QColor::fromRgbF(float(sum[0] / count), float(sum[1] / count), float(sum[2] / count));
}

std::optional<QColor> darkest(const Image &image, Point point, int radius)
{
    if (image.isNull() || radius < 0)
        return std::nullopt;
    const Scale s = scaleOf(image);
    // 64-bit, so cx + radius + 1 cannot overflow even when truncated saturates at the int maximum.
    const qint64 cx = truncated(point.x * s.x);
    const qint64 cy = truncated((image.size().height - point.y) * s.y);
    const qint64 left = std::max<qint64>(0, cx - radius);
    const qint64 top = std::max<qint64>(0, cy - radius);
    const qint64 right = std::min<qint64>(image.pixelWidth(), cx + radius + 1);
    const qint64 bottom = std::min<qint64>(image.pixelHeight(), cy + radius + 1);
    // A window wholly outside the image gives none; unlike color, a far point is not clamped to
    // the edge.
    if (left >= right || top >= bottom)
        return std::nullopt;
    const QImage &bitmap = image.bitmap();
    // Above any real luminance, so the first pixel always counts.
    double best = std::numeric_limits<double>::infinity();
    QRgb bestPixel = qRgb(0, 0, 0);
    for (qint64 y = top; y < bottom; ++y)
        for (qint64 x = left; x < right; ++x) {
            const QRgb p = pixelAt(bitmap, int(x), int(y));
            const double red = 0.2126 * qRed(p);
            const double green = 0.7152 * qGreen(p);
            const double blue = 0.0722 * qBlue(p);
            const double luminance = ((red + green) + blue) / 255.0;
            // Strict less-than keeps the earlier pixel on a tie, and scanning rows, then columns,
            // makes that the first in reading order.
            if (luminance < best) {
                best = luminance;
                bestPixel = p;
            }
        }
    return opaque(bestPixel);
}

} // namespace vintrel::pixels
