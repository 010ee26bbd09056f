#pragma once

#include "Foundation/Geometry.h"

namespace vintrel {

// Where the capture sits in the editor's canvas, and conversions between view space (points
// of the canvas, origin top-left, y down) and image space (points of the capture, origin
// bottom-left, y up). Holds no state.
namespace ImageGeometry {

struct Layout {
    double scale = 1; // view points per image point
    Point origin;     // view position of the image's top-left corner
    Size drawnSize;   // the image's size in view points
    Size imageSize;   // the image's size in image points
};

// Image points to add on each side of a capture so that markup past its edges fits.
struct EdgePads {
    double left = 0;
    double right = 0;
    double bottom = 0;
    double top = 0;

    bool isEmpty() const { return left == 0 && right == 0 && bottom == 0 && top == 0; }
    friend bool operator==(const EdgePads &, const EdgePads &) = default;
};

// Fitting only ever shrinks: an image that already fits is shown at 1 x zoom. A padded box is
// centred while smaller than the view and pinned to its top-left corner when larger.
Layout layout(Size viewSize, Size imageSize, double zoom = 1, bool fitted = true,
              double padding = 0);
// Whole-point pads by which the image must grow to hold `rect` plus `margin` on every side
// it overhangs; a side it does not pass gets 0.
EdgePads edgePads(const Rect &rect, Size imageSize, double margin = 16);

Point viewToImage(Point viewPoint, const Layout &layout);
Point imageToView(Point imagePoint, const Layout &layout);
Rect imageRectToView(const Rect &imageRect, const Layout &layout);

// The rectangle two points span: the one rule for a rectangle from an annotation's corners.
Rect normalizedRect(Point a, Point b);

} // namespace ImageGeometry
} // namespace vintrel
