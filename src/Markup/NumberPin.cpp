/*
 * Computes the geometry of counter pins, tests hits on them and draws them. A counter note stores
 * its tip in `start` and its disc centre in `end`. geometry takes only the direction from that
 * pair and puts the tip exactly tipLength radii out. shoulders turns the centre and tip into the
 * spike's three corners, which shapes uses for drawing and contains uses for hits, so the hit area
 * follows the drawn outline. Old counters whose two points nearly coincide are re-placed so that
 * their position becomes the tip.
 */
#include "Markup/NumberPin.h"

#include "Foundation/DropShadow.h"
#include "Foundation/YUpCanvas.h"
#include "Markup/Annotation.h"
#include "Markup/InkStyle.h"
#include "Markup/MarkupTextLayout.h"

#include <algorithm>
#include <cmath>

namespace vintrel::NumberPin {

namespace {

Point direction(double angle)
{
    return {std::cos(angle), std::sin(angle)};
}

// Same-side test: p is inside when it lies on the same side of all three edges, whichever way the
// triangle winds.
bool pointInTriangle(Point p, Point a, Point b, Point c)
{
    auto sign = [](Point p, Point u, Point v) {
        return (p.x - v.x) * (u.y - v.y) - (u.x - v.x) * (p.y - v.y);
    };
    const bool b1 = sign(p, a, b) < 0;
    const bool b2 = sign(p, b, c) < 0;
    const bool b3 = sign(p, c, a) < 0;
    return b1 == b2 && b2 == b3;
}

} // namespace

// Example: a 1000 by 800 capture gives 0.024 * 800 = 19.2, which is within 10 to 22. Font size 14
// leaves it at 19.2, and two digits make it 21.12. Font sizes below 8 count as 8.
double radius(Size imageSize, double fontSize, int digits)
{
    const double base = std::clamp(0.024 * std::min(imageSize.width, imageSize.height), 10.0, 22.0);
    double r = base * std::max(fontSize, 8.0) / 14;
    if (digits >= 2)
        r *= 1.1;
    return r;
}

double tipDistance(double r)
{
    return tipLength * r;
}

double tipAngle(const Annotation &note)
{
    // Under 4 points apart, the pair gives no usable direction, so the default down-left angle is
    // used.
    if (note.start.distanceTo(note.end) < 4)
        return defaultTipAngle;
    return std::atan2(note.start.y - note.end.y, note.start.x - note.end.x);
}

Geometry geometry(const Annotation &note, Size imageSize, int digits)
{
    const double r = radius(imageSize, note.fontSize, digits);
    return {note.end, note.end + direction(tipAngle(note)) * tipDistance(r), r};
}

// Uses the one-digit radius, so a pin is placed the same whatever number it gets. The disc centre
// lies tipDistance back from the tip toward `toward`. For a click it sits up and to the right, so
// the tip points down-left.
Placement placed(Point tip, Point toward, Size imageSize, double fontSize)
{
    const double d = tipDistance(radius(imageSize, fontSize, 1));
    const double a = tip.distanceTo(toward) < 4 ? defaultTipAngle
                                                : std::atan2(tip.y - toward.y, tip.x - toward.x);
    return {tip - direction(a) * d, tip};
}

Point rotateTip(Point center, Point toward, double r)
{
    const double d = tipDistance(r);
    const double distance = center.distanceTo(toward);
    // The point is too close to the centre to give a direction, so the default angle is used.
    if (distance < 0.5)
        return center + direction(defaultTipAngle) * d;
    return center + (toward - center) * (d / distance);
}

// The shoulders sit on the rim at 0.95 radians either side of the tip direction. The returned tip
// is recomputed at tipLength radii, whatever the distance of `t`.
Shoulders shoulders(Point c, Point t, double r)
{
    const double a = c.distanceTo(t) < 0.5 ? defaultTipAngle : std::atan2(t.y - c.y, t.x - c.x);
    return {c + direction(a + shoulder) * r, c + direction(a - shoulder) * r,
            c + direction(a) * (tipLength * r), a};
}

Shapes shapes(Point center, Point tip, double r)
{
    Shapes result;
    result.body.addEllipse(center.toQt(), r, r);
    const Shoulders s = shoulders(center, tip, r);
    result.spike.moveTo(s.left.toQt());
    result.spike.lineTo(s.tip.toQt());
    result.spike.lineTo(s.right.toQt());
    result.spike.closeSubpath();
    return result;
}

// Hits the disc with a 6-point margin, the inside of the spike, or anything within 8 points of
// either spike edge, so a thin spike is still easy to grab.
bool contains(Point p, Point center, Point tip, double r)
{
    if (p.distanceTo(center) <= r + 6)
        return true;
    const Shoulders s = shoulders(center, tip, r);
    if (pointInTriangle(p, s.left, s.tip, s.right))
        return true;
    return InkStyle::distanceToSegment(p, s.left, s.tip) < 8 ||
           InkStyle::distanceToSegment(p, s.right, s.tip) < 8;
}

int digitsFor(long long number)
{
    // Only two radii exist: every number from 10 up uses the two-digit size, and negatives count
    // as one digit.
    return number < 10 ? 1 : 2;
}

void draw(YUpCanvas &canvas, long long number, Point center, Point tip, double r,
          const QColor &color)
{
    if (!canvas.isValid())
        return;
    const QColor fill = color.toRgb();
    const Shapes pin = shapes(center, tip, r);
    const DropShadow shadow{QColor(0, 0, 0, qRound(0.35 * 255)), Point(0, -1.6), 3.2};
    // Each part casts its own soft shadow, then the pin is filled again on top, crisp.
    for (const QPainterPath *part : {&pin.body, &pin.spike})
        shadow.paint(canvas, part->boundingRect(), [&](QPainter &p) { p.fillPath(*part, fill); });
    QPainter &painter = canvas.painter();
    painter.fillPath(pin.body, fill);
    painter.fillPath(pin.spike, fill);

    // The label font is 0.98 r for one digit and 0.78 r for more, never below 11. The measured box
    // is centred on the disc and raised half a point. Left alignment within the label's own
    // measured width amounts to centring.
    const double size = std::max(11.0, r * (number < 10 ? 0.98 : 0.78));
    const MarkupTextLayout label(QString::number(number), InkStyle::digitFont(size), std::nullopt);
    const Size measured = label.size();
    const Rect box(center.x - measured.width / 2, center.y - measured.height / 2 + 0.5,
                   measured.width, measured.height);
    canvas.drawUpright(box,
                       [&](QPainter &p) { label.draw(p, box.width(), Qt::AlignLeft, Qt::white); });
}

bool isLegacyCircleCounter(const Annotation &note)
{
    return note.kind == AnnotationKind::counter && note.end.distanceTo(note.start) < 4;
}

void normalizeCounterIfNeeded(Annotation &note, Size imageSize)
{
    if (!isLegacyCircleCounter(note))
        return;
    // With tip and toward equal, placed uses the default angle: the old position becomes the tip
    // and the disc moves up and to the right. The new pair lies tipDistance apart, over 10 points
    // even at the smallest radius. The note then no longer counts as legacy, so a second call does
    // nothing.
    const Placement pin = placed(note.start, note.start, imageSize, note.fontSize);
    note.start = pin.tip;
    note.end = pin.center;
}

} // namespace vintrel::NumberPin
