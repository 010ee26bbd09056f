#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

namespace vintrel::effects {

// What a filter sees beyond the edges of its source bitmap.
enum class EdgeMode {
    clamp,       // the edge pixels repeat without end
    transparent, // nothing: fully transparent pixels
};

// Deviations above this are read as this: past it a blur is a flat wash anyway, and the
// working buffer, which grows with the deviation, stays bounded.
inline constexpr double maxSigma = 256;

// Gaussian blur of the pixels of `source` inside `region` (pixel rows from the top), taking
// in the pixels around the region. `sigma` is the standard deviation in pixels; sigma below
// about 0.5 leaves the pixels as they are. Three running box passes per axis approximate the
// Gaussian, so the cost does not grow with sigma. The result is `region`'s size, premultiplied
// ARGB32; a null image when the region is empty or cannot be allocated.
QImage gaussianBlur(const QImage &source, const QRect &region, double sigma,
                    EdgeMode edges = EdgeMode::clamp);

// Square cells of `cellSize` pixels, each filled with the mean colour of the source pixels it
// covers (edge pixels repeat beyond the source). The cell grid is laid out from `gridOrigin`,
// a pixel corner through which cell boundaries pass. The result is `region`'s size.
QImage pixelate(const QImage &source, const QRect &region, int cellSize, const QPoint &gridOrigin);

// The shadow of a shape: the shape's alpha blurred by `sigma` pixels and tinted with `color`
// (its alpha scales the shadow). The result is larger than the shape by `shadowMargin(sigma)`
// on every side, so nothing of the blur is cut off.
QImage shadowOf(const QImage &shape, double sigma, const QColor &color);
int shadowMargin(double sigma);

} // namespace vintrel::effects
