/*
 * Builds the outlines and centrelines of arrow notes and paints them, along with the highlighter
 * stroke and Shift-constrained drag ends. A tapered arrow is sampled at fixed steps along a line
 * or a quadratic curve. Its neck is found by walking back from the tip, and the closed outline
 * runs from the tip round both barbs and a round tail. drawArrow paints a committed Annotation on
 * a YUpCanvas, giving every stroke its own DropShadow. drawArrowDraft paints the same path
 * builders straight onto a QPainter. Classic caps depend on tangentAngle for their direction.
 */
#include "Markup/TovariMarkup.h"

#include "Foundation/DropShadow.h"
#include "Foundation/YUpCanvas.h"
#include "Markup/Annotation.h"
#include "Markup/InkStyle.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace vintrel::TovariMarkup {

namespace {

constexpr double pi = std::numbers::pi;
// 49 samples make 48 segments, so the curve parameter steps by 1/48.
constexpr int outlineSamples = 49;

// A curve needs both the flag and a control point; with either missing, the path is the straight
// chord.
bool usesCurve(bool curved, const std::optional<Point> &control)
{
    return curved && control.has_value();
}

// The caller passes the vector's own length, which must be nonzero.
Point unit(Point v, double length)
{
    return v * (1 / length);
}

// Chevron length is 3.5 times the stroke width, clamped to 12–24 points. Width 4 gives 14, and
// width 8 reaches the cap of 24.
double chevronLength(double w)
{
    return std::min(std::max(3.5 * w, 12.0), 24.0);
}

// Cap disc radius is 1.9 times the width, clamped to 5–14. Width 4 gives 7.6.
double circleRadius(double w)
{
    return std::min(std::max(1.9 * w, 5.0), 14.0);
}

// A draft has no Annotation. It counts as curved when its style is not straight, or when its
// control sits more than 4 points from the chord's midpoint, the same threshold pathStyle uses.
bool curvedFromLooseValues(Point start, Point end, const std::optional<Point> &control,
                           ArrowPathStyle style)
{
    return style != ArrowPathStyle::straight ||
           (control && control->distanceTo(InkStyle::midpoint(start, end)) > 4);
}

// The classic look: the dashed centreline, then both caps drawn solid.
void strokeClassic(QPainter &painter, Point start, Point end, std::optional<Point> control,
                   bool curved, const QColor &color, double width, LineDashStyle dash,
                   ArrowCap startCap, ArrowCap endCap)
{
    // The centreline goes first so the caps paint over its ends.
    painter.strokePath(classicCenterline(start, end, control, curved),
                       InkStyle::pen(color, width, dash));
    drawClassicEndpoint(painter, endCap, end, tangentAngle(false, start, end, control, curved),
                        width, color);
    drawClassicEndpoint(painter, startCap, start, tangentAngle(true, start, end, control, curved),
                        width, color);
}

QRectF grown(const QRectF &rect, double by)
{
    return rect.adjusted(-by, -by, by, by);
}

} // namespace

double TaperedArrowMetrics::maxHalfWidth() const
{
    return std::max(shaftBaseWidth, headWidth) / 2;
}

// Worked example with width 4 and chord 180: s = 1, neck = 9.6, base = 4.8, headWidth = max(19.2,
// 15.1) = 19.2, headLength = 17.8, sweepBack = 1.78. The scale s is 0.75 for chords under 135
// points and 1.08 above 194.4.
TaperedArrowMetrics taperedMetrics(double strokeWidth, double chordLength)
{
    const double w = std::max(strokeWidth, 1.0);
    const double s = std::min(1.08, std::max(0.75, chordLength / 180));
    const double neck = (1.75 * w + 2.6) * s;
    TaperedArrowMetrics m;
    m.shaftNeckWidth = neck;
    m.shaftBaseWidth = 0.5 * neck;
    m.headWidth = std::max(2 * neck, neck + 5.5 * s);
    // Capping the head at 0.32 of the chord keeps it from swallowing a short arrow.
    m.headLength = std::min(std::max((2.2 * w + 9) * s, 1.1 * neck), 0.32 * chordLength);
    m.sweepBack = 0.1 * m.headLength;
    return m;
}

QPainterPath taperedArrowPath(Point start, Point end, std::optional<Point> control, bool curved,
                              double strokeWidth)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const Point d = end - start;
    const double chord = std::hypot(d.x, d.y);
    // Written as a negated comparison so that a NaN chord also yields the empty path.
    if (!(chord > 1))
        return path;
    const TaperedArrowMetrics m = taperedMetrics(strokeWidth, chord);
    const bool bent = usesCurve(curved, control);
    // The start point here is only a placeholder; c is read only when the arrow is bent.
    const Point c = control.value_or(start);

    std::array<Point, outlineSamples> points;
    std::array<Point, outlineSamples> tangents;
    for (int i = 0; i < outlineSamples; ++i) {
        const double t = double(i) / (outlineSamples - 1);
        Point derivative = d;
        if (bent) {
            points[size_t(i)] = InkStyle::quadratic(t, start, c, end);
            derivative = InkStyle::quadraticTangent(t, start, c, end);
        } else {
            points[size_t(i)] = start + d * t;
        }
        // Where the derivative vanishes, as when the control lies on an endpoint, the previous
        // sample's tangent is reused, or the chord's direction at the first sample.
        const double length = std::hypot(derivative.x, derivative.y);
        if (length > 0.0001)
            tangents[size_t(i)] = unit(derivative, length);
        else
            tangents[size_t(i)] = i == 0 ? unit(d, chord) : tangents[size_t(i) - 1];
    }

    // Walks from the tip back along the samples until headLength is covered. The neck is the
    // sample just before that point, but never below 1, so the shaft loop has a segment and the
    // division by neck is nonzero.
    int neck = 1;
    double walked = 0;
    for (int i = outlineSamples - 1; i >= 1; --i) {
        walked += points[size_t(i)].distanceTo(points[size_t(i) - 1]);
        if (walked >= m.headLength) {
            neck = std::max(i - 1, 1);
            break;
        }
    }

    const Point tk = tangents[size_t(neck)];
    const Point normal(-tk.y, tk.x);
    // Both barbs sit sweepBack behind the neck along its tangent, each offset half the head width
    // to one side.
    const Point barbBase = points[size_t(neck)] - tk * m.sweepBack;
    const Point leftBarb = barbBase + normal * (m.headWidth / 2);
    const Point rightBarb = barbBase - normal * (m.headWidth / 2);

    std::array<Point, outlineSamples> left;
    std::array<Point, outlineSamples> right;
    for (int i = 0; i <= neck; ++i) {
        // p runs from 0 at the tail to 1 at the neck. The smoothstep p²(3−2p) eases the width from
        // base to neck; at p = 0.5 the factor is 0.5, so the width is midway.
        const double p = double(i) / neck;
        const double width =
            m.shaftBaseWidth + (m.shaftNeckWidth - m.shaftBaseWidth) * p * p * (3 - 2 * p);
        const Point n(-tangents[size_t(i)].y, tangents[size_t(i)].x);
        left[size_t(i)] = points[size_t(i)] + n * (width / 2);
        right[size_t(i)] = points[size_t(i)] - n * (width / 2);
    }

    // Outline order: tip, left barb, left edge from neck back to tail, the tail arc, right edge
    // from tail to neck, right barb, then closed back to the tip.
    path.moveTo(end.toQt());
    path.lineTo(leftBarb.toQt());
    for (int i = neck; i >= 0; --i)
        path.lineTo(left[size_t(i)].toQt());
    // A half-disc behind the tail, from the left edge round to the right edge. Qt measures arc
    // angles clockwise in y-up coordinates, hence the negated angles.
    const Point t0 = tangents[0];
    // a is the angle of the left normal (−t.y, t.x), where the left edge meets the tail.
    const double a = std::atan2(t0.x, -t0.y);
    const double r = m.shaftBaseWidth / 2;
    // The arc is centred on start with half the base width as radius, so it meets both edges'
    // first samples.
    path.arcTo(QRectF(start.x - r, start.y - r, 2 * r, 2 * r), -a * 180 / pi, -180);
    for (int i = 0; i <= neck; ++i)
        path.lineTo(right[size_t(i)].toQt());
    path.lineTo(rightBarb.toQt());
    path.closeSubpath();
    return path;
}

QPainterPath classicCenterline(Point start, Point end, std::optional<Point> control, bool curved)
{
    QPainterPath path;
    path.moveTo(start.toQt());
    if (usesCurve(curved, control))
        path.quadTo(control->toQt(), end.toQt());
    else
        path.lineTo(end.toQt());
    return path;
}

bool isCurved(const Annotation &note)
{
    return isBent(note) || note.pathStyle != ArrowPathStyle::straight;
}

// At a quadratic's endpoint the tangent runs from the control to that endpoint, so the angle is
// taken from control to the endpoint, or from the opposite end when straight.
double tangentAngle(bool atStart, Point start, Point end, std::optional<Point> control, bool curved)
{
    if (usesCurve(curved, control)) {
        const Point c = *control;
        return atStart ? std::atan2(start.y - c.y, start.x - c.x)
                       : std::atan2(end.y - c.y, end.x - c.x);
    }
    return atStart ? std::atan2(start.y - end.y, start.x - end.x)
                   : std::atan2(end.y - start.y, end.x - start.x);
}

// A control within 4 points of the midpoint counts as straight. Otherwise the cross product of the
// chord with the control's offset picks the side. Start (0,0), end (100,0), control (50,20) gives
// 2000, so curveRight.
ArrowPathStyle pathStyle(Point start, Point end, Point control)
{
    const Point m = InkStyle::midpoint(start, end);
    if (control.distanceTo(m) < 4)
        return ArrowPathStyle::straight;
    const double cross =
        (end.x - start.x) * (control.y - m.y) - (end.y - start.y) * (control.x - m.x);
    return cross > 0 ? ArrowPathStyle::curveRight : ArrowPathStyle::curveLeft;
}

void drawArrow(YUpCanvas &canvas, const Annotation &note)
{
    if (!canvas.isValid())
        return;
    const bool curved = isCurved(note);
    // Same 1-point threshold below which taperedArrowPath returns an empty path.
    if (note.start.distanceTo(note.end) <= 1)
        return;
    const double w = note.lineWidth;
    switch (note.arrowType) {
    case ArrowType::shape:
    case ArrowType::line: {
        const QPainterPath path = taperedArrowPath(note.start, note.end, note.control, curved, w);
        const DropShadow shadow{QColor(0, 0, 0, qRound(0.3 * 255)), Point(0, -2), 4.5};
        if (note.arrowType == ArrowType::line) {
            // The rim's width is 0.3w + 1.8, so width 4 gives 3. Its shadow bounds grow by that
            // width because the stroke spills past the path.
            const QPen rim(Qt::white, 0.3 * w + 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            shadow.paint(canvas, grown(path.boundingRect(), rim.widthF()),
                         [&](QPainter &p) { p.strokePath(path, rim); });
        }
        // The fill comes after the rim and covers its inner half, leaving a white outline.
        shadow.paint(canvas, path.boundingRect(),
                     [&](QPainter &p) { p.fillPath(path, note.color); });
        return;
    }
    case ArrowType::classic:
    case ArrowType::double_: {
        const bool twin = note.arrowType == ArrowType::double_;
        // The double type ignores the note's caps and puts chevrons on both ends.
        const ArrowCap endCap = twin ? ArrowCap::chevron : note.endCap;
        const ArrowCap startCap = twin ? ArrowCap::chevron : note.startCap;
        const QPainterPath line = classicCenterline(note.start, note.end, note.control, curved);
        const DropShadow shadow{QColor(0, 0, 0, qRound(0.2 * 255)), Point(0, -1), 2};
        // Each stroke casts its own shadow, as the line and both caps are separate strokes.
        shadow.paint(canvas, grown(line.boundingRect(), w), [&](QPainter &p) {
            p.strokePath(line, InkStyle::pen(note.color, w, note.dashStyle));
        });
        // Half-side of each cap's shadow square. Width 4 gives max(14, 7.6) + 4 = 18.
        const double reach = std::max({chevronLength(w), circleRadius(w)}) + w;
        const auto cap = [&](ArrowCap kind, Point at, bool atStart) {
            if (kind == ArrowCap::none)
                return;
            const double angle = tangentAngle(atStart, note.start, note.end, note.control, curved);
            shadow.paint(
                canvas, QRectF(at.x - reach, at.y - reach, 2 * reach, 2 * reach),
                [&](QPainter &p) { drawClassicEndpoint(p, kind, at, angle, w, note.color); });
        };
        cap(endCap, note.end, false);
        cap(startCap, note.start, true);
        return;
    }
    case ArrowType::handdrawn:
        // Uses resolvedControl(note) rather than the raw control, together with the note's stored
        // seed.
        InkStyle::drawArrow(canvas.painter(), note.start, note.end, resolvedControl(note),
                            note.color, w, true, note.handDrawnSeed, note.dashStyle, note.startCap,
                            note.endCap);
        return;
    }
}

void drawClassicEndpoint(QPainter &painter, ArrowCap cap, Point p, double angle, double strokeWidth,
                         const QColor &color)
{
    switch (cap) {
    case ArrowCap::none:
        return;
    case ArrowCap::chevron: {
        const double length = chevronLength(strokeWidth);
        QPainterPath wings;
        wings.moveTo(p.toQt());
        // Angle points outward, so subtracting places each wing behind the tip, 30 degrees to
        // either side.
        wings.lineTo(
            (p - Point(std::cos(angle - pi / 6), std::sin(angle - pi / 6)) * length).toQt());
        wings.moveTo(p.toQt());
        wings.lineTo(
            (p - Point(std::cos(angle + pi / 6), std::sin(angle + pi / 6)) * length).toQt());
        painter.strokePath(wings, InkStyle::pen(color, strokeWidth));
        return;
    }
    case ArrowCap::circle: {
        const double r = circleRadius(strokeWidth);
        QPainterPath disc;
        disc.addEllipse(QRectF(p.x - r, p.y - r, 2 * r, 2 * r));
        painter.fillPath(disc, color);
        return;
    }
    }
}

void drawHighlight(QPainter &painter, const std::vector<Point> &points, const QColor &color,
                   double strokeWidth)
{
    if (points.size() < 2)
        return;
    painter.save();
    // The 0.4 is multiplied into the painter's current opacity, and the save/restore keeps it from
    // leaking to later painting.
    painter.setOpacity(painter.opacity() * 0.4);
    painter.strokePath(InkStyle::path(points),
                       QPen(color, 3 * strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.restore();
}

void drawArrowDraft(QPainter &painter, Point start, Point end, std::optional<Point> control,
                    ArrowPathStyle style, ArrowType arrowType, const QColor &color, double width,
                    LineDashStyle dash, ArrowCap startCap, ArrowCap endCap)
{
    if (start.distanceTo(end) <= 1)
        return;
    const bool curved = curvedFromLooseValues(start, end, control, style);
    switch (arrowType) {
    case ArrowType::shape:
    case ArrowType::line: {
        const QPainterPath path = taperedArrowPath(start, end, control, curved, width);
        if (arrowType == ArrowType::line)
            painter.strokePath(path, QPen(Qt::white, 0.3 * width + 1.8, Qt::SolidLine, Qt::RoundCap,
                                          Qt::RoundJoin));
        painter.fillPath(path, color);
        return;
    }
    case ArrowType::classic:
    case ArrowType::double_: {
        const bool twin = arrowType == ArrowType::double_;
        strokeClassic(painter, start, end, control, curved, color, width, dash,
                      twin ? ArrowCap::chevron : startCap, twin ? ArrowCap::chevron : endCap);
        return;
    }
    case ArrowType::handdrawn: {
        // Without a control, the wobble runs through the chord's midpoint.
        const Point c = control.value_or(InkStyle::midpoint(start, end));
        const double amplitude = 0.35 * InkStyle::amplitude(start.distanceTo(end), width);
        const InkStyle::Points wobbled =
            InkStyle::wobble({start, c, end}, 0, amplitude, false, true, true);
        painter.strokePath(InkStyle::path(wobbled), InkStyle::pen(color, width, dash));
        // The draft's head follows the chord direction even on a curve: ±0.52 radians, at least 18
        // long. Width 4 gives 23.2.
        const double theta = std::atan2(end.y - start.y, end.x - start.x);
        const double length = std::max(5.8 * width, 18.0);
        QPainterPath head;
        head.moveTo(end.toQt());
        head.lineTo((end - Point(std::cos(theta - 0.52), std::sin(theta - 0.52)) * length).toQt());
        head.lineTo((end - Point(std::cos(theta + 0.52), std::sin(theta + 0.52)) * length).toQt());
        head.closeSubpath();
        painter.fillPath(head, color);
        return;
    }
    }
}

namespace {

// Rounds the direction to the nearest multiple of 45 degrees and keeps the length. A delta of
// (100,30) is at 0.29 radians, k = 0, so the end becomes start plus (104.4, 0).
Point snappedLineEnd(Point start, Point end)
{
    const Point d = end - start;
    const double length = std::hypot(d.x, d.y);
    if (length == 0)
        return start;
    const double k = std::round(std::atan2(d.y, d.x) / (pi / 4));
    return start + Point(std::cos(k * pi / 4), std::sin(k * pi / 4)) * length;
}

Point squareEnd(Point start, Point end)
{
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    // The longer side wins and the signs are kept; a zero component borrows the other's sign.
    // Delta (30,−10) gives (30,−30), and (0,20) gives (20,20).
    const double side = std::max(std::abs(dx), std::abs(dy));
    if (side == 0)
        return end;
    auto sign = [](double v) { return v < 0 ? -1.0 : 1.0; };
    const double sx = dx != 0 ? sign(dx) : sign(dy);
    const double sy = dy != 0 ? sign(dy) : sign(dx);
    return {start.x + sx * side, start.y + sy * side};
}

} // namespace

Point constrainedEnd(EditorTool tool, ArrowPathStyle style, Point start, Point end,
                     Qt::KeyboardModifiers modifiers)
{
    if (!modifiers.testFlag(Qt::ShiftModifier))
        return end;
    switch (tool) {
    case EditorTool::arrow:
        // Only straight arrows snap; a curved arrow's end stays free.
        return style == ArrowPathStyle::straight ? snappedLineEnd(start, end) : end;
    case EditorTool::line:
        return snappedLineEnd(start, end);
    case EditorTool::rectangle:
    case EditorTool::oval:
    case EditorTool::conceal:
    case EditorTool::spotlight:
    case EditorTool::magnifier:
        return squareEnd(start, end);
    default:
        return end;
    }
}

} // namespace vintrel::TovariMarkup
