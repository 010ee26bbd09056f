/*
 * Builds the hand-drawn look of markup from plain geometry. Quadratic-curve sampling, distance and
 * trimming helpers feed wobble, which shifts a polyline sideways with a seeded wave. rectLoop,
 * ovalLoop and arrowShape build outlines and pass them through wobble. Each of these four takes
 * every random value from a SplitMix64 seeded by the caller, in a fixed order, so one seed always
 * gives the same points. drawArrow joins arrowShape, strokeInk and the file-local drawCap, and pen
 * turns a style's dash lengths into Qt's pattern. The last functions derive an annotation's bend
 * point and wobble amplitude from its kind and points.
 */
#include "Markup/InkStyle.h"

#include "Markup/Annotation.h"
#include "Markup/ImageGeometry.h"

#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace vintrel::InkStyle {

namespace {

constexpr double inkPi = std::numbers::pi;

double length(Point v)
{
    return std::hypot(v.x, v.y);
}

// Font families of markup text, most wanted first. Qt falls through the list glyph by glyph
// and ends at the system's default sans-serif face.
const QStringList &sansFamilies()
{
    // Built once on first use and returned by reference, so every font made from it shares one
    // list.
    static const QStringList families{QStringLiteral("DejaVu Sans")};
    return families;
}

const QStringList &sketchFamilies()
{
    // Comic Neue is tried first, and DejaVu Sans catches the glyphs it lacks before the system
    // default takes over.
    static const QStringList families{QStringLiteral("Comic Neue"), QStringLiteral("DejaVu Sans")};
    return families;
}

QFont markupFont(const QStringList &families, double size, QFont::Weight weight)
{
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(weight);
    // Sizes under half a point are raised to 0.5, since Qt ignores a point size that is not
    // positive.
    font.setPointSizeF(std::max(size, 0.5));
    // Unhinted outlines keep measured widths independent of the drawing scale.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

// Recursive Ramer-Douglas-Peucker step over points[first..last]. It finds the interior point
// farthest from the chord first–last and splits there when that point lies beyond tolerance;
// otherwise it keeps only last. Each call appends its own last point and never first, so the
// caller must push the very first point itself. A split point is appended once, as the last point
// of the left half.
void simplifyInto(const Points &points, size_t first, size_t last, double tolerance, Points &out)
{
    // Starting at -1 means that with no interior point, index stays at first and the test below
    // ends the recursion.
    double farthest = -1;
    size_t index = first;
    for (size_t i = first + 1; i < last; ++i) {
        const double d = distanceToSegment(points[i], points[first], points[last]);
        if (d > farthest) {
            farthest = d;
            index = i;
        }
    }
    // Example: (0,0), (5,1), (10,0) with tolerance 2. The middle point lies 1 from the chord, so
    // only (10,0) is appended and the middle point is dropped.
    if (last - first < 2 || farthest <= tolerance) {
        out.push_back(points[last]);
        return;
    }
    simplifyInto(points, first, index, tolerance, out);
    simplifyInto(points, index, last, tolerance, out);
}

void fillTriangle(QPainter &painter, Point a, Point b, Point c, const QColor &color)
{
    QPainterPath triangle;
    triangle.moveTo(a.toQt());
    triangle.lineTo(b.toQt());
    triangle.lineTo(c.toQt());
    triangle.closeSubpath();
    painter.fillPath(triangle, color);
}

// One end cap of a hand-drawn arrow: the jittered head when one is given, else a plain head
// pointing away from `toward`.
void drawCap(QPainter &painter, ArrowCap cap, Point at, Point toward, const QColor &color,
             double width, const ArrowShape *head)
{
    switch (cap) {
    case ArrowCap::none:
        return;
    case ArrowCap::chevron: {
        // A given head was already jittered and placed by arrowShape, so its three points are
        // filled as they are.
        if (head) {
            fillTriangle(painter, head->tip, head->left, head->right, color);
            return;
        }
        // The plain head has arms of max(18, 5.8 × width) at ±0.52 radians around the direction
        // from `toward` to `at`. Width 2 gives arms of 18, width 5 gives 29.
        const double angle = std::atan2(at.y - toward.y, at.x - toward.x);
        const double size = std::max(18.0, 5.8 * width);
        fillTriangle(painter, at, at - Point(std::cos(angle - 0.52), std::sin(angle - 0.52)) * size,
                     at - Point(std::cos(angle + 0.52), std::sin(angle + 0.52)) * size, color);
        return;
    }
    case ArrowCap::circle: {
        // The disc radius follows the width but never drops below 4: width 2 gives 4, width 6
        // gives 8.1.
        const double r = std::max(4.0, 1.35 * width);
        QPainterPath disc;
        disc.addEllipse(at.toQt(), r, r);
        painter.fillPath(disc, color);
        return;
    }
    }
}

} // namespace

std::uint64_t newSeed()
{
    std::uint64_t seed = 0;
    // Draws again until the value is nonzero, so the loop normally runs once.
    while (seed == 0)
        seed = QRandomGenerator::global()->generate64();
    return seed;
}

// The state is only ever stepped by the fixed increment, and the output is a mixed copy of it. A
// given seed therefore always yields the same sequence.
std::uint64_t SplitMix64::next()
{
    m_state += increment;
    std::uint64_t z = m_state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

double SplitMix64::nextUnit()
{
    // Keeps the top 53 bits and scales them by 2^-53, giving evenly spaced doubles that can never
    // reach 1.
    return double(next() >> 11) * 0x1.0p-53;
}

double SplitMix64::nextSigned()
{
    return nextUnit() * 2 - 1;
}

Point midpoint(Point a, Point b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

Point controlPassingThrough(Point point, Point p0, Point p1)
{
    // A quadratic's point at t = 0.5 is (p0 + 2c + p1) / 4, and solving that for c gives this
    // formula. Example: p0 (0,0), p1 (10,0) and point (5,4) give c (5,8).
    return point * 2 - midpoint(p0, p1);
}

Point quadratic(double t, Point p0, Point c, Point p1)
{
    const double u = 1 - t;
    return p0 * (u * u) + c * (2 * u * t) + p1 * (t * t);
}

Point quadraticTangent(double t, Point p0, Point c, Point p1)
{
    return (c - p0) * (2 * (1 - t)) + (p1 - c) * (2 * t);
}

Points sampleQuadratic(Point p0, Point c, Point p1, int steps)
{
    // Fewer than 2 steps are raised to 2, so every curve yields at least three points.
    const int n = std::max(steps, 2);
    Points points;
    points.reserve(size_t(n) + 1);
    for (int i = 0; i <= n; ++i)
        points.push_back(quadratic(double(i) / n, p0, c, p1));
    // Pinning the ends makes the polyline start and end exactly on p0 and p1 despite rounding in
    // the sampled values.
    points.front() = p0;
    points.back() = p1;
    return points;
}

double distanceToQuadratic(Point p, Point p0, Point c, Point p1, int steps)
{
    // Measures to the chords between samples, so the result is an approximation that grows closer
    // as steps grows.
    const Points samples = sampleQuadratic(p0, c, p1, steps);
    double best = std::numeric_limits<double>::max();
    for (size_t i = 1; i < samples.size(); ++i)
        best = std::min(best, distanceToSegment(p, samples[i - 1], samples[i]));
    return best;
}

double distanceToSegment(Point p, Point a, Point b)
{
    const Point d = b - a;
    const double squared = d.x * d.x + d.y * d.y;
    Point nearest = a;
    // A zero-length segment has no direction, so the distance is simply the distance to a.
    if (squared > 0) {
        // t is p's projection onto the segment as a fraction of its length, clamped so the nearest
        // point stays between a and b. Example: a (0,0), b (10,0), p (15,3) gives t = 1.5, clamped
        // to 1, so the distance is to (10,0), about 5.83.
        const double t = std::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y) / squared, 0.0, 1.0);
        nearest = a + d * t;
    }
    return p.distanceTo(nearest);
}

Points trimEnd(Points points, double trim)
{
    // The negated test also turns away a NaN trim.
    if (points.size() < 2 || !(trim > 0))
        return points;
    // Kept so that a trim that would consume the whole polyline can be undone.
    const Points input = points;
    double remaining = trim;
    while (points.size() >= 2 && remaining > 0.001) {
        const Point a = points[points.size() - 2];
        const Point b = points.back();
        const double s = a.distanceTo(b);
        // The 0.001 slack drops a segment that is within rounding of the remaining length instead
        // of leaving a near-zero stub.
        if (s <= remaining + 0.001) {
            points.pop_back();
            remaining -= s;
        } else {
            // Slides the end toward a by the remaining length. Example: a last segment from (0,0)
            // to (10,0) trimmed by 4 ends at (6,0).
            points.back() = b + (a - b) * (remaining / s);
            break;
        }
    }
    // Fewer than two points cannot form a stroke, so the untrimmed input comes back.
    return points.size() < 2 ? input : points;
}

Points wobble(const Points &points, std::uint64_t seed, double amplitude, bool closed,
              bool pinStart, bool pinEnd)
{
    // An amplitude of 0.05 or less, or NaN, returns the points unchanged without drawing from the
    // generator.
    if (points.size() < 2 || !(amplitude > 0.05))
        return points;
    // The four draws below happen before any point moves, so the wave's frequencies and phases
    // depend only on the seed. f1 spans 0.85 to 1.4 cycles over the polyline and f2 spans 2.15 to
    // 3.5.
    SplitMix64 rng(seed);
    const double f1 = 0.85 + 0.55 * rng.nextUnit();
    const double f2 = 2.15 + 1.35 * rng.nextUnit();
    const double phi1 = rng.nextUnit() * inkPi * 2;
    const double phi2 = rng.nextUnit() * inkPi * 2;
    const double a1 = amplitude;
    const double a2 = 0.38 * amplitude;
    const size_t count = points.size();
    // t = i / n runs from 0 at the first point to 1 at the last.
    const double n = double(std::max<size_t>(count - 1, 1));

    Points out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const Point p = points[i];
        Point prev;
        Point next;
        // On a closed loop the neighbours wrap around. On an open stroke, each end uses itself for
        // its missing neighbour, which gives a one-sided direction.
        if (closed) {
            prev = points[(i + count - 1) % count];
            next = points[(i + 1) % count];
        } else {
            prev = i == 0 ? p : points[i - 1];
            next = i + 1 == count ? p : points[i + 1];
        }
        const Point d = next - prev;
        const double len = length(d);
        // Coincident neighbours give no direction, so that point is kept as it is.
        if (len < 0.001) {
            out.push_back(p);
            continue;
        }
        const Point u = d * (1 / len);
        const double t = double(i) / n;
        const double offset =
            a1 * std::sin(t * f1 * inkPi * 2 + phi1) + a2 * std::sin(t * f2 * inkPi * 2 + phi2);
        // (−u.y, u.x) is the unit normal of the neighbours' difference, and the point moves along
        // it by offset. Example: neighbours along +x give u (1,0), so the point moves by offset
        // along +y.
        out.emplace_back(p.x - u.y * offset, p.y + u.x * offset);
    }
    if (closed) {
        // The wave at t = 1 generally differs from its value at t = 0, so the last point is set
        // onto the first to keep the loop shut.
        out.back() = out.front();
    } else {
        if (pinStart)
            out.front() = points.front();
        if (pinEnd)
            out.back() = points.back();
    }
    return out;
}

Points rectLoop(const Rect &rect, std::uint64_t seed, double amplitude)
{
    // Corners are jittered by up to 2.1 points per axis before the sides are cut. Each side then
    // gives ten evenly spaced points from its start corner: 40 points, plus the closing copy of
    // the first.
    SplitMix64 rng(seed);
    Point corners[4] = {{rect.minX(), rect.minY()},
                        {rect.maxX(), rect.minY()},
                        {rect.maxX(), rect.maxY()},
                        {rect.minX(), rect.maxY()}};
    for (Point &corner : corners) {
        corner.x += 2.1 * rng.nextSigned();
        corner.y += 2.1 * rng.nextSigned();
    }
    Points points;
    points.reserve(41);
    for (int side = 0; side < 4; ++side) {
        const Point a = corners[side];
        const Point b = corners[(side + 1) % 4];
        for (int step = 0; step < 10; ++step)
            points.push_back(a + (b - a) * (step / 10.0));
    }
    points.push_back(points.front());
    // Offsetting the seed gives the wobble different draws from the corner jitter.
    return wobble(points, seed + 17, amplitude, true);
}

Points ovalLoop(const Rect &rect, std::uint64_t seed, double amplitude)
{
    SplitMix64 rng(seed);
    // Each radius varies by up to 4.5% and is at least 0.5, so even a zero-size rectangle gives a
    // nonzero loop.
    const double rx = std::max(rect.width() / 2, 0.5) * (1 + 0.045 * rng.nextSigned());
    const double ry = std::max(rect.height() / 2, 0.5) * (1 + 0.045 * rng.nextSigned());
    // Two to four lobes of 2% to 4.5% depth dent the ellipse radially before wobble adds its
    // sideways wave.
    const double lobes = 2 + 2 * rng.nextUnit();
    const double phase = rng.nextUnit() * inkPi * 2;
    const double depth = 0.02 + 0.025 * rng.nextUnit();
    Points points;
    points.reserve(41);
    // At i = 40, theta is 2π, which returns to the first point up to rounding; this gives 41
    // points.
    for (int i = 0; i <= 40; ++i) {
        const double theta = (i / 40.0) * inkPi * 2;
        const double r = 1 + depth * std::sin(theta * lobes + phase);
        points.emplace_back(rect.midX() + rx * std::cos(theta) * r,
                            rect.midY() + ry * std::sin(theta) * r);
    }
    return wobble(points, seed + 31, amplitude, true);
}

QPainterPath path(const Points &points)
{
    QPainterPath result;
    // No points give an empty path.
    if (points.empty())
        return result;
    result.moveTo(points.front().toQt());
    for (size_t i = 1; i < points.size(); ++i)
        result.lineTo(points[i].toQt());
    return result;
}

QPen pen(const QColor &color, double width, LineDashStyle dash)
{
    QPen result(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const std::vector<double> lengths = vintrel::lengths(dash, width);
    // Qt counts dash lengths in pen widths, and a zero width is skipped so nothing is divided by
    // zero. Example: width 4 dashed gives lengths 12 and 8, which become the pattern 3 and 2.
    if (!lengths.empty() && width > 0) {
        QList<qreal> pattern;
        for (double length : lengths)
            // A zero-length dash would be dropped; a sliver keeps the round-capped dot.
            pattern.append(std::max(length, 1e-3) / width);
        result.setDashPattern(pattern);
        // An offset of 0 starts every stroke on a painted dash.
        result.setDashOffset(0);
    }
    return result;
}

void strokeInk(QPainter &painter, const Points &points, const QColor &color, double width, bool,
               std::uint64_t, LineDashStyle dash)
{
    // A single point, or none, draws nothing.
    if (points.size() < 2)
        return;
    painter.strokePath(path(points), pen(color, width, dash));
}

double amplitude(double length, double width)
{
    // Takes the smaller of 1.8% of the length and 0.85 × width, adds 1.2 and caps the result at
    // 5.5. Example: length 200 and width 3 give min(3.6, 2.55) + 1.2 = 3.75.
    return std::min(5.5, std::max(1.2, std::min(0.018 * length, 0.85 * width) + 1.2));
}

QFont sketchFont(double size)
{
    return markupFont(sketchFamilies(), size, QFont::Bold);
}

QFont annotationFont(double size, bool goofy)
{
    return goofy ? sketchFont(size) : markupFont(sansFamilies(), size, QFont::Medium);
}

QFont digitFont(double size)
{
    return markupFont(sansFamilies(), size, QFont::Bold);
}

Points simplify(const Points &points, double tolerance)
{
    // Two or fewer points leave nothing to drop.
    if (points.size() <= 2)
        return points;
    // The first point is pushed here, because simplifyInto appends only the points after it.
    Points out{points.front()};
    simplifyInto(points, 0, points.size() - 1, tolerance, out);
    return out;
}

ArrowShape arrowShape(Point s, Point e, Point control, double w, bool handDrawn, std::uint64_t seed)
{
    // The chord length is held at least 1 so the normal below never divides by zero.
    const double len = std::max(s.distanceTo(e), 1.0);
    const double head = std::max(18.0, 5.8 * w);
    // Seeding from a transform of the note's seed keeps these draws apart from the ones wobble
    // makes with the seed itself.
    SplitMix64 rng(seed ^ 0xbada55ULL);

    Point c = control;
    const Point mid = midpoint(s, e);
    // A control within 6 points of the midpoint counts as straight. The bow is then up to 7% of
    // the chord, at most 18 points, to either side.
    if (handDrawn && c.distanceTo(mid) <= 6) {
        // A straight hand-drawn arrow bows slightly, the way its seed says.
        const Point normal = Point(-(e.y - s.y), e.x - s.x) * (1 / len);
        c = mid + normal * (rng.nextSigned() * std::min(18.0, 0.07 * len));
    }

    // About one sample per 5 points of chord and never fewer than 28: a 300-point arrow gets 60.
    const int steps = std::max(28, int(std::floor(len / 5)));
    // The shaft stops 0.78 of a head length before the tip, so the stroke ends under the head
    // instead of reaching the tip.
    Points shaft = trimEnd(sampleQuadratic(s, c, e, steps), 0.78 * head);
    if (handDrawn) {
        const double amp = std::min(8.0, std::max(2.4, 1.25 * w + 0.028 * len));
        // Only the start is pinned, so the trimmed end moves with the wave.
        shaft = wobble(shaft, seed, amp, false, true, false);
    }

    // The head follows the curve's direction at the tip. When c coincides with e that tangent
    // vanishes, so the chord's direction is used instead.
    const Point tangent = quadraticTangent(1, s, c, e);
    double angle = length(tangent) > 0.001 ? std::atan2(tangent.y, tangent.x)
                                           : std::atan2(e.y - s.y, e.x - s.x);
    double l1 = head;
    double l2 = head;
    double a1 = 0.52;
    double a2 = 0.52;
    // Hand-drawn heads turn by up to 0.05 radians and get arms of 88% to 110% of the head length,
    // each at 0.43 to 0.61 radians. These draws follow the bow draw, so their values depend on
    // whether a bow was drawn.
    if (handDrawn) {
        angle += 0.05 * rng.nextSigned();
        l1 = head * (0.88 + 0.22 * rng.nextUnit());
        l2 = head * (0.88 + 0.22 * rng.nextUnit());
        a1 = 0.52 + 0.09 * rng.nextSigned();
        a2 = 0.52 + 0.09 * rng.nextSigned();
    }
    return {std::move(shaft), e, e - Point(std::cos(angle - a1), std::sin(angle - a1)) * l1,
            e - Point(std::cos(angle + a2), std::sin(angle + a2)) * l2};
}

void drawArrow(QPainter &painter, Point from, Point to, Point control, const QColor &color,
               double width, bool handDrawn, std::uint64_t seed, LineDashStyle dash,
               ArrowCap startCap, ArrowCap endCap)
{
    const ArrowShape shape = arrowShape(from, to, control, width, handDrawn, seed);
    strokeInk(painter, shape.shaft, color, width, handDrawn, seed, dash);
    const bool hasShaft = shape.shaft.size() >= 2;
    // Each cap points away from its nearest shaft neighbour, or from the other end when there is
    // no shaft. Only the end cap gets the jittered head; a chevron start cap gets the plain head.
    drawCap(painter, startCap, from, hasShaft ? shape.shaft[1] : to, color, width, nullptr);
    drawCap(painter, endCap, to, hasShaft ? shape.shaft[shape.shaft.size() - 2] : from, color,
            width, &shape);
}

std::optional<Point> bowControl(Point s, Point e, ArrowPathStyle style)
{
    if (style == ArrowPathStyle::straight)
        return std::nullopt;
    const double len = std::max(s.distanceTo(e), 1.0);
    // Example: s (0,0) and e (100,0) give the normal (0,1) and a bow of min(48, 20) = 20.
    // curveRight then gives (50,20) and curveLeft gives (50,−20).
    const Point normal = Point(-(e.y - s.y), e.x - s.x) * (1 / len);
    const double sign = style == ArrowPathStyle::curveRight ? 1 : -1;
    return midpoint(s, e) + normal * (std::min(48.0, 0.2 * len) * sign);
}

} // namespace vintrel::InkStyle

namespace vintrel {

Point resolvedControl(const Annotation &note)
{
    return note.control.value_or(InkStyle::midpoint(note.start, note.end));
}

bool isBent(const Annotation &note)
{
    return note.control && note.control->distanceTo(InkStyle::midpoint(note.start, note.end)) > 4;
}

double sketchAmplitude(const Annotation &note)
{
    // Rectangles and ovals are measured by the perimeter of their box, so a 100 × 50 box measures
    // 300. Freehand strokes are measured by path length, other kinds by start-to-end distance, and
    // every measure is at least 1.
    double measure = 0;
    switch (note.kind) {
    case AnnotationKind::rectangle:
    case AnnotationKind::oval: {
        const Rect r = ImageGeometry::normalizedRect(note.start, note.end);
        measure = std::max(2 * (r.width() + r.height()), 1.0);
        break;
    }
    case AnnotationKind::freehand: {
        const InkStyle::Points fallback{note.start, note.end};
        // A freehand note with no points falls back to the line from its start to its end.
        const InkStyle::Points &points = note.points.empty() ? fallback : note.points;
        double total = 0;
        for (size_t i = 1; i < points.size(); ++i)
            total += points[i - 1].distanceTo(points[i]);
        measure = std::max(total, 1.0);
        break;
    }
    default:
        measure = std::max(note.start.distanceTo(note.end), 1.0);
        break;
    }
    return InkStyle::amplitude(measure, note.lineWidth);
}

} // namespace vintrel
