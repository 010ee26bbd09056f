#pragma once

#include "Foundation/Geometry.h"
#include "Markup/ImageGeometry.h"
#include "Markup/MarkupStyles.h"

#include <QPainterPath>

class QPainter;

namespace vintrel {

// What a spotlight will look like while it is dragged out or moved: the whole canvas dimmed
// except a hole over the dragged rectangle, a rounded rectangle or an oval, outlined in white.
// Points and sizes are the canvas's view points. A plain value; GUI thread only.
struct SpotlightDraftOverlay {
    Point start;
    Point end;
    ImageGeometry::Layout layout;
    Size canvasSize;
    SpotlightShape shape = SpotlightShape::rounded;

    // The hole's rectangle and outline, in view points.
    QRectF holeRect() const;
    QPainterPath holePath() const;
    void paint(QPainter &painter) const;
};

} // namespace vintrel
