#pragma once

#include "Foundation/Geometry.h"

#include <optional>

namespace vintrel {

// Where a magnifier note's source region, its round loupe and the wedge between them lie.
// Shared by the renderer, hit testing and the editor's drag preview. Image points, y up.
namespace MagnifierGeometry {

// A drag narrower or lower than this gives the default source.
constexpr double minSource = 8;
// Side of the default square source.
constexpr double defaultSource = 48;
// Distance between the source and the loupe.
constexpr double gap = 18;

// The wedge from the loupe's rim to the source: `left` and `right` lie on the rim.
struct Pointer {
    Point tip;
    Point left;
    Point right;
};

// The dragged rectangle, or a default square around the drag's midpoint when it is too small.
Rect sourceRect(Point start, Point end);
// 2.2 times the source's longer side, kept within 72 to 160 points.
double loupeSide(const Rect &source);
// The loupe square: right of the source, else left, below or above, whichever first lies
// wholly inside the image; else the right-hand place pushed back into the image.
Rect loupeRect(const Rect &source, Size imageSize);
// The square of the shorter side centred on the rectangle: what the loupe magnifies.
Rect squareCrop(const Rect &rect);
// None when the source comes within 6 points of the loupe's rim.
std::optional<Pointer> pointer(const Rect &source, const Rect &loupe);
// The point clamped into the rectangle.
Point nearestPoint(const Rect &rect, Point p);

} // namespace MagnifierGeometry
} // namespace vintrel
