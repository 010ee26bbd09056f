#pragma once

#include "Markup/Annotation.h"
#include "Markup/AnnotationHitTest.h"
#include "Markup/ImageGeometry.h"

#include <QColor>
#include <QPointF>
#include <QRectF>

#include <optional>
#include <vector>

class QPainter;

namespace vintrel {

// The outline and grab handles of one selected note on the editor's canvas: where each handle
// sits and what it looks like. Pure decoration, built anew for every paint from a copy of the
// note (image points) and the layout of the frame being drawn; every position is in that
// frame's view points (origin top-left, y down). Each handle sits exactly where
// AnnotationHitTest::handle() answers with the handle it names, so a press on it grabs it.
//
// Handles and outlines keep their size in view points at every zoom; only a counter's ring
// follows the zoom, with the pin it circles.
class SelectionHandles {
public:
    enum class Shape {
        dot,     // 10 pt circle: line ends, the eight resize anchors
        diamond, // 8 pt square turned 45°: an arrow's bend
        square,  // 9 pt rounded square: a counter's tip, a text box's sides and tail
    };
    struct Grip {
        Shape shape;
        QPointF center;
        AnnotationHitTest::Handle handle;
    };

    SelectionHandles(Annotation note, ImageGeometry::Layout layout);

    const Annotation &note() const { return m_note; }
    const ImageGeometry::Layout &layout() const { return m_layout; }

    // The handles in drawing order.
    std::vector<Grip> grips() const;
    // The dashed rectangle around a note framed by eight handles, 6 pt outside them.
    std::optional<QRectF> frameOutline() const;
    // The dashed circle around a counter's pin: the pin's radius at this zoom plus 5 pt, as
    // the square that bounds it.
    std::optional<QRectF> counterRing() const;
    // The frame outline's rectangle, whatever the kind.
    QRectF paddedViewBounds() const;
    // Everything paint() touches, shadows included: the area to repaint when it changes.
    QRectF paintedBounds() const;

    // Draws the outline, then the handles, in the painter's coordinates (view points).
    void paint(QPainter &painter) const;

    // The handles' blue.
    static QColor chrome();
    static double size(Shape shape);

private:
    QPointF toView(Point imagePoint) const;
    static void paintGrip(QPainter &painter, Shape shape, QPointF center);

    Annotation m_note;
    ImageGeometry::Layout m_layout;
};

} // namespace vintrel
