#pragma once

#include "Foundation/Geometry.h"
#include "Markup/Annotation.h"
#include "Markup/AnnotationHitTest.h"
#include "Markup/ImageGeometry.h"

#include <QColor>
#include <QRectF>

#include <optional>
#include <vector>

class QPainter;

namespace vintrel {

// The outline and grab handles drawn over one selected note. Pure decoration: presses on a
// handle reach the canvas's catcher, and each handle sits where the hit test answers with the
// handle named beside it. Handle sizes are view points and keep their size at every zoom; only
// a counter's ring follows the zoom. A plain value; GUI thread only.
struct SelectionHandles {
    Annotation note;
    ImageGeometry::Layout layout;

    enum class Shape { dot, diamond, square };
    struct Mark {
        Shape shape;
        Point at; // view points
        AnnotationHitTest::Handle handle;
    };
    // The handles in drawing order.
    std::vector<Mark> marks() const;
    // The dashed ring around a counter's pin: centre and radius in view points.
    struct Ring {
        Point center;
        double radius = 0;
    };
    std::optional<Ring> counterRing() const;
    // The dashed frame outline of the eight-handle kinds, 6 points outside the handles.
    std::optional<QRectF> paddedViewBounds() const;
    // Everything drawn lies inside this rectangle (shadows included).
    QRectF bounds() const;

    void paint(QPainter &painter) const;

    // The system blue of every handle and outline.
    static QColor chrome();
};

} // namespace vintrel
