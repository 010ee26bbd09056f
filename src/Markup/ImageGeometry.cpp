/*
 * Places the capture in the editor canvas and converts between the canvas's y-down points and the
 * capture's y-up points. layout picks the scale and the view origin of the image's top-left
 * corner. The conversions read only the Layout they are given, so it must be rebuilt when view
 * size, zoom or padding change.
 */
#include "Markup/ImageGeometry.h"

#include <algorithm>
#include <cmath>

namespace vintrel::ImageGeometry {

namespace {
// Pads are whole points; an overhang of half a point or less is not worth growing for.
double ceilPositive(double value)
{
    // For example, 0.4 gives 0, 0.6 gives 1 and 3.2 gives 4.
    return value > 0.5 ? std::ceil(value) : 0;
}
} // namespace

Layout layout(Size viewSize, Size imageSize, double zoom, bool fitted, double padding)
{
    const double pad = std::max(padding, 0.0);
    const double paddedW = imageSize.width + 2 * pad;
    const double paddedH = imageSize.height + 2 * pad;
    double scale = zoom;
    if (fitted) {
        // The smaller ratio of view to padded image wins, with a 1-point floor against dividing by
        // zero. For an 800×600 view and a 1600×900 image, min(0.5, 0.667) gives 0.5, which is then
        // multiplied by zoom.
        const double fit = std::min(viewSize.width / std::max(paddedW, 1.0),
                                    viewSize.height / std::max(paddedH, 1.0));
        scale = std::min(fit, 1.0) * zoom;
    }
    // The padded box is centred while it fits and pinned at 0 when it does not. The origin then
    // steps inward by the scaled padding to reach the image corner.
    const Point origin(std::max(0.0, (viewSize.width - paddedW * scale) / 2) + pad * scale,
                       std::max(0.0, (viewSize.height - paddedH * scale) / 2) + pad * scale);
    return {scale, origin, Size(imageSize.width * scale, imageSize.height * scale), imageSize};
}

EdgePads edgePads(const Rect &rect, Size imageSize, double margin)
{
    const double m = std::max(margin, 0.0);
    EdgePads pads;
    // Each overhanging side adds the margin: minX −3.2 with margin 16 gives ceil(19.2) = 20.
    pads.left = ceilPositive(rect.minX() < 0 ? -rect.minX() + m : 0);
    pads.right =
        ceilPositive(rect.maxX() > imageSize.width ? rect.maxX() - imageSize.width + m : 0);
    pads.bottom = ceilPositive(rect.minY() < 0 ? -rect.minY() + m : 0);
    pads.top =
        ceilPositive(rect.maxY() > imageSize.height ? rect.maxY() - imageSize.height + m : 0);
    return pads;
}

Point viewToImage(Point p, const Layout &l)
{
    // View y grows down and image y grows up, so y is flipped against the image height.
    return {(p.x - l.origin.x) / l.scale, l.imageSize.height - (p.y - l.origin.y) / l.scale};
}

Point imageToView(Point p, const Layout &l)
{
    return {l.origin.x + p.x * l.scale, l.origin.y + (l.imageSize.height - p.y) * l.scale};
}

Rect imageRectToView(const Rect &r, const Layout &l)
{
    // The image's top-left (minX, maxY) and bottom-right corners map to view corners, and
    // normalizedRect orders them.
    const Point a = imageToView(Point(r.minX(), r.maxY()), l);
    const Point b = imageToView(Point(r.maxX(), r.minY()), l);
    return normalizedRect(a, b);
}

Rect normalizedRect(Point a, Point b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

} // namespace vintrel::ImageGeometry
