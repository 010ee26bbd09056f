/*
 * Turns a finished drawing gesture into a new Annotation. `made` maps the tool to a kind, copies
 * the fields that every note shares from the style, and then fills the fields of that tool. It
 * settles each tool's geometry by passing the corners to TextCallout, NumberPin, MagnifierGeometry
 * or snappedRulerEnd. A tool with no kind yields nothing.
 */
#include "Markup/NewAnnotation.h"

#include "Markup/AnnotationHitTest.h"
#include "Markup/ImageGeometry.h"
#include "Markup/InkStyle.h"
#include "Markup/MagnifierGeometry.h"
#include "Markup/NumberPin.h"
#include "Markup/TextCallout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vintrel::NewAnnotation {

namespace {

// Rulers within this angle of a multiple of 45 degrees lie on it.
constexpr double rulerSnapTolerance = std::numbers::pi / 16;

} // namespace

// Measures the drag's angle and finds the nearest of the eight 45-degree directions. When the
// angle is close enough, it rebuilds the end along that direction at the same length. Example:
// (0,0) to (100,10) is about 5.7 degrees off 0, so it becomes (100.5, 0). A zero-length drag has
// angle 0 and returns the start.
Point snappedRulerEnd(Point start, Point end)
{
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    const double angle = std::atan2(dy, dx);
    double nearest = 0;
    double nearestDistance = std::numbers::pi * 2;
    // Steps -3 to 4 give -135 through 180 degrees; -180 is the same direction as 180 and is
    // reached through the wrap below.
    for (int step = -3; step <= 4; ++step) {
        const double candidate = step * std::numbers::pi / 4;
        // Around the circle, so that pi serves angles near it from either side.
        const double distance = std::abs(std::remainder(angle - candidate, 2 * std::numbers::pi));
        if (distance < nearestDistance) {
            nearest = candidate;
            nearestDistance = distance;
        }
    }
    // At exactly the tolerance the end stays where it was dragged.
    if (nearestDistance >= rulerSnapTolerance)
        return end;
    const double length = std::hypot(dx, dy);
    return {start.x + length * std::cos(nearest), start.y + length * std::sin(nearest)};
}

std::optional<Annotation> made(EditorTool tool, const ToolStyle &style, Point from, Point to,
                               const Trace &trace, Size imageSize)
{
    const std::optional<AnnotationKind> noteKind = kind(tool);
    if (!noteKind)
        return std::nullopt;
    const bool isCounter = tool == EditorTool::counter;

    Annotation note{
        .kind = *noteKind,
        .start = from,
        .end = to,
        .color = style.ink,
        .fontSize = isCounter ? style.counterSize : style.fontSize,
        .lineWidth = style.lineWidth,
        .points = trace.points,
    };
    // Every kind keeps one wobble for good, drawn by hand or not.
    note.handDrawnSeed = trace.seed != 0 ? trace.seed : InkStyle::newSeed();
    // Grows with the stroke: a width of 4 gives 3.2 points, and anything under 2.5 wide gets the
    // 2-point floor.
    const double simplifyTolerance = std::max(0.8 * style.lineWidth, 2.0);

    switch (tool) {
    case EditorTool::rectangle:
    case EditorTool::oval:
    case EditorTool::line: {
        const bool sketched = style.shapeFill == ShapeFill::handdrawn || style.shapeCorrection;
        note.dashStyle = style.dashStyle;
        note.shapeFill = style.shapeFill;
        note.fillOpacity = fillOpacity(style.shapeFill);
        // The hand-drawn toggle is the arrows' and strokes'; shapes take the look from their
        // fill and from shape correction.
        note.shapeCorrection = sketched;
        note.handDrawn = sketched;
        if (tool == EditorTool::rectangle)
            note.rectangleStyle = style.rectangleStyle;
        break;
    }
    case EditorTool::freehand:
        note.handDrawn = style.handDrawn;
        note.points = InkStyle::simplify(note.points, simplifyTolerance);
        break;
    case EditorTool::highlight:
        note.fillOpacity = 0.4;
        // Unlike freehand, a highlight may come without a path, and it then keeps that path empty.
        if (!note.points.empty())
            note.points = InkStyle::simplify(note.points, simplifyTolerance);
        break;
    case EditorTool::conceal:
        note.concealType = style.concealType;
        note.blurStrength = style.blurStrength;
        // Only the erase type takes the style's setting; every other conceal type stores true.
        note.eraseMatchesBackground =
            style.concealType == ConcealType::erase ? style.eraseMatchesBackground : true;
        break;
    case EditorTool::spotlight:
        note.spotlightShape = style.spotlightShape;
        break;
    case EditorTool::arrow:
        note.dashStyle = style.dashStyle;
        note.startCap = style.startCap;
        note.endCap = style.endCap;
        note.pathStyle = style.pathStyle;
        note.arrowType = style.arrowType;
        note.handDrawn = style.handDrawn || style.arrowType == ArrowType::handdrawn;
        // A bend dragged during the gesture wins; otherwise the bow for the path style is derived
        // from the two ends.
        note.control = trace.control ? trace.control
                                     : InkStyle::bowControl(note.start, note.end, style.pathStyle);
        break;
    case EditorTool::text: {
        const Rect r = ImageGeometry::normalizedRect(from, to);
        // A drag under 24 points wide, or shorter than one font size, counts as a click, and the
        // empty box is placed with `from` as its top-left corner. Otherwise the dragged corners
        // are normalised to lower-left and upper-right.
        if (r.size.width < minimumTextBoxWidth || r.size.height < style.fontSize) {
            const TextCallout::Corners box = TextCallout::placeEmpty(from, style.fontSize);
            note.start = box.start;
            note.end = box.end;
        } else {
            note.start = {r.minX(), r.minY()};
            note.end = {r.maxX(), r.maxY()};
        }
        // With empty text, fit sets the box to emptySize and keeps its left edge and top, so the
        // drag here decides where the box sits.
        note.text.clear();
        note.textStyle = style.markupTextStyle;
        note.textBubble = style.textBubble;
        // The tail is taken from the box before fitting; fit only adds a tail when none is set, so
        // it keeps this one.
        if (style.textBubble)
            note.control =
                TextCallout::defaultTail(AnnotationHitTest::textRect(note), style.fontSize);
        TextCallout::fit(note);
        break;
    }
    case EditorTool::counter: {
        // `from` is the spot the tip points at and `to` the side the disc goes on; a click puts
        // the disc up and to the right. start keeps the tip, end the centre.
        const NumberPin::Placement pin = NumberPin::placed(from, to, imageSize, style.counterSize);
        note.start = pin.tip;
        note.end = pin.center;
        break;
    }
    case EditorTool::magnifier: {
        // The drawn corners are replaced by the source rectangle's lower-left and upper-right
        // corners.
        const Rect source = MagnifierGeometry::sourceRect(note.start, note.end);
        note.start = {source.minX(), source.minY()};
        note.end = {source.maxX(), source.maxY()};
        break;
    }
    case EditorTool::ruler:
        note.end = snappedRulerEnd(note.start, note.end);
        break;
    // Other tools keep just the shared fields set above.
    default:
        break;
    }
    return note;
}

} // namespace vintrel::NewAnnotation
