#pragma once

#include "Foundation/Geometry.h"
#include "Foundation/Image.h"
#include "Markup/ImageGeometry.h"

#include <QRectF>

class QPainter;

namespace vintrel {

// What a magnifier will look like while it is dragged out or moved: the source region in a
// dashed frame, the round loupe with its magnified copy where the note will put it, and the
// wedge joining them. Points are the canvas's view points; `image` is what the loupe magnifies
// (the capture with the conceal notes that come before the magnifier already applied, so a
// hidden area stays hidden). The loupe tile is drawn scaled into its view frame at any zoom.
// A plain value; GUI thread only.
struct MagnifierDraftOverlay {
    Image image;
    Point start;
    Point end;
    ImageGeometry::Layout layout;

    struct Geometry {
        Rect source;        // image points
        Rect loupe;         // image points
        QRectF sourceFrame; // view points, at least 1 x 1
        QRectF loupeFrame;  // view points, at least 1 x 1
    };
    Geometry geometry() const;
    void paint(QPainter &painter) const;
};

} // namespace vintrel
