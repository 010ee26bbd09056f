/*
 * Turns a rectangle in Cocoa points into pixels from frozen display snapshots. `stitch` collects
 * the snapshots whose frames meet the rectangle. With only one, it crops directly; otherwise it
 * paints each part onto a canvas sized at the highest scale. `cut` falls back to the confirming
 * display's crop and copies the result's pixels out.
 */
#include "Capture/RegionCut.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vintrel::regionCut {

namespace {

// The largest canvas a stitch may allocate (16384 x 16384 pixels), so no rectangle, however
// wide the desktop, makes the program allocate without bound.
constexpr qint64 maxCanvasPixels = qint64(1) << 28;

int roundedSide(double length)
{
    // Non-finite lengths give 0, which the caller rejects; finite ones are kept between 1 and 1e9
    // before the int cast, so 0.4 becomes 1 and 1279.5 becomes 1280.
    const double rounded = std::round(length); // halves away from zero
    return std::isfinite(rounded) ? int(std::clamp(rounded, 1.0, 1e9)) : 0;
}

Image detached(const Image &image)
{
    return Image::withPointSize(image.bitmap().copy(), image.size());
}

} // namespace

std::optional<Image> stitch(const Rect &r, const std::vector<DisplaySnapshot> &snapshots)
{
    std::vector<const DisplaySnapshot *> touched;
    for (const DisplaySnapshot &snapshot : snapshots) {
        if (snapshot.screen().frame.intersects(r))
            touched.push_back(&snapshot);
    }
    if (touched.empty())
        return std::nullopt;
    if (touched.size() == 1)
        return touched.front()->crop(r.intersection(touched.front()->screen().frame));

    double scale = 0;
    for (const DisplaySnapshot *snapshot : touched)
        scale = std::max(scale, snapshot->scale());
    const int width = roundedSide(r.width() * scale);
    const int height = roundedSide(r.height() * scale);
    // The product is taken in 64 bits, so it cannot overflow before the check; 20000 x 20000
    // exceeds 2^28 and yields nothing.
    if (width <= 0 || height <= 0 || qint64(width) * height > maxCanvasPixels)
        return std::nullopt;
    QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return std::nullopt;
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Example: for r at (0,0) sized 100x50 at scale 2 and part at (50,10) sized 50x40, the target
    // is x 100, y (50-50)*2 = 0, size 100x80.
    for (const DisplaySnapshot *snapshot : touched) {
        const Rect part = snapshot->screen().frame.intersection(r);
        // Parts of a point or less on either side are skipped.
        if (!(part.width() > 1 && part.height() > 1))
            continue;
        const auto crop = snapshot->crop(part);
        if (!crop)
            continue;
        // The canvas runs y down; its top edge is the rectangle's maxY.
        const QRectF target((part.minX() - r.minX()) * scale, (r.maxY() - part.maxY()) * scale,
                            part.width() * scale, part.height() * scale);
        painter.drawImage(target, crop->bitmap());
    }
    painter.end();
    return Image::withPointSize(canvas, r.size);
}

std::optional<Image> cut(const Rect &cocoaRect, const std::vector<DisplaySnapshot> &snapshots,
                         const DisplaySnapshot &confirming)
{
    auto image = stitch(cocoaRect, snapshots);
    if (!image)
        image = confirming.crop(cocoaRect);
    if (!image)
        return std::nullopt;
    // The copy lets the result own its pixels apart from the snapshot's bitmap.
    return detached(*image);
}

} // namespace vintrel::regionCut
