#pragma once

#include "Foundation/Geometry.h"
#include "Markup/EditorTool.h"
#include "Markup/MarkupStyles.h"

#include <QColor>
#include <QPainterPath>

#include <optional>
#include <vector>

class QPainter;

namespace vintrel {

struct Annotation;
class YUpCanvas;

// Outlines, centrelines and drawing of arrow notes in their five looks, the highlighter
// stroke, the live arrow draft and the Shift constraints of drawing drags. Drafts share the
// committed arrow's path builders, so a draft has the committed geometry.
namespace TovariMarkup {

// Lengths of a tapered arrow, in points.
struct TaperedArrowMetrics {
    double shaftBaseWidth = 0; // full width at the tail; the round tail cap's diameter
    double shaftNeckWidth = 0; // full width where the shaft meets the head
    double headWidth = 0;      // across the two barbs
    double headLength = 0;     // back along the centreline from the tip
    double sweepBack = 0;      // how far behind the neck the barbs sit

    double maxHalfWidth() const;
};

TaperedArrowMetrics taperedMetrics(double strokeWidth, double chordLength);
// The closed outline of a tapered arrow; empty when the chord is 1 point or less. A curve
// without a control point is straight.
QPainterPath taperedArrowPath(Point start, Point end, std::optional<Point> control, bool curved,
                              double strokeWidth);
QPainterPath classicCenterline(Point start, Point end, std::optional<Point> control, bool curved);
bool isCurved(const Annotation &note);
// The direction pointing away from the arrow out through the chosen end, in radians.
double tangentAngle(bool atStart, Point start, Point end, std::optional<Point> control,
                    bool curved);
ArrowPathStyle pathStyle(Point start, Point end, Point control);

// Draws a committed arrow note, with its shadow.
void drawArrow(YUpCanvas &canvas, const Annotation &note);
// One cap of a classic arrow: open chevron wings stroked `strokeWidth` wide, or a disc.
void drawClassicEndpoint(QPainter &painter, ArrowCap cap, Point at, double outwardAngle,
                         double strokeWidth, const QColor &color);
// One broad translucent stroke through the points, painted once where it crosses itself.
void drawHighlight(QPainter &painter, const std::vector<Point> &points, const QColor &color,
                   double strokeWidth);

// The live draft of an arrow, in the painter's own coordinates, without shadows.
void drawArrowDraft(QPainter &painter, Point start, Point end, std::optional<Point> control,
                    ArrowPathStyle pathStyle, ArrowType arrowType, const QColor &color,
                    double width, LineDashStyle dash, ArrowCap startCap, ArrowCap endCap);
// The end point a drawing drag uses: with Shift held (read from `modifiers`, the keyboard's
// state at the moment of the call), lines snap to 45 degrees and boxes become squares.
Point constrainedEnd(EditorTool tool, ArrowPathStyle pathStyle, Point start, Point end,
                     Qt::KeyboardModifiers modifiers);

} // namespace TovariMarkup
} // namespace vintrel
