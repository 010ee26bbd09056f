/*
 * Finishes a captured window image in three separate steps. It trims transparent margins by
 * scanning alpha, lays a translucent image onto an opaque colour, and crops away a shadow the
 * window draws itself, using its frame extents. Each optional result is empty when its step would
 * change nothing or leave too little.
 */
#include "Capture/WindowImageFinish.h"

#include <QPainter>

namespace vintrel::windowImageFinish {

std::optional<QImage> trimTransparentEdges(const QImage &image, int threshold)
{
    const int w = image.width();
    const int h = image.height();
    if (w < 1 || h < 1)
        return std::nullopt;
    // Other formats are converted so each scan line can be read as QRgb values. The crop below
    // still copies from the unconverted image, so the result keeps the input's format.
    const QImage rgba = image.format() == QImage::Format_ARGB32_Premultiplied ||
                                image.format() == QImage::Format_ARGB32
                            ? image
                            : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The minimums start past the far edges and the maximums at -1, so a maxX still below 0 after
    // the scan means no pixel passed the threshold.
    int minX = w, minY = h, maxX = -1, maxY = -1;
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(rgba.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            if (qAlpha(row[x]) > threshold) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0)
        return std::nullopt;
    // For example, visible pixels from x = 10 to x = 89 give a width of 89 - 10 + 1 = 80.
    const QRect box(minX, minY, maxX - minX + 1, maxY - minY + 1);
    if (box.width() <= 2 || box.height() <= 2 || box == QRect(0, 0, w, h))
        return std::nullopt;
    return image.copy(box);
}

QImage flatten(const QImage &image, const QColor &colour)
{
    // If the image cannot be allocated, the input is returned unchanged rather than a null image.
    QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return image;
    QColor fill = colour.isValid() ? colour.toRgb() : QColor(Qt::white);
    // Any alpha in the given colour is dropped, so the result has no transparent pixels.
    fill.setAlpha(255);
    result.fill(fill);
    QPainter painter(&result);
    painter.drawImage(0, 0, image);
    return result;
}

std::optional<QImage> cropClientShadow(const QImage &image, Point imageOrigin, const Rect &client,
                                       const FrameExtents &shadow)
{
    if (shadow.isZero())
        return std::nullopt;
    // The client rectangle is shrunk by the shadow on each side and moved into image coordinates.
    // Example: client (100,50) 400x300, shadow left 20, top 10, right 20, bottom 30, origin
    // (90,40) gives content (30,20) 360x260.
    const Rect content(
        client.minX() + shadow.left - imageOrigin.x, client.minY() + shadow.top - imageOrigin.y,
        client.width() - shadow.left - shadow.right, client.height() - shadow.top - shadow.bottom);
    const Rect inside = content.intersection(Rect(0, 0, image.width(), image.height()));
    if (inside.isEmpty() || content.width() <= 0 || content.height() <= 0)
        return std::nullopt;
    const QRect box = inside.toQt().toRect();
    // A crop that equals the whole image would change nothing.
    if (box == image.rect())
        return std::nullopt;
    return image.copy(box);
}

} // namespace vintrel::windowImageFinish
