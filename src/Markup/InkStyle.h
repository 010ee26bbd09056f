#pragma once

#include "Foundation/Geometry.h"
#include "Markup/MarkupStyles.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPen>

#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

namespace vintrel {

// The hand-drawn look of markup and the small curve geometry that the editor, hit testing and
// the renderer share. Hand-drawn ink is repeatable: every random choice comes from a generator
// seeded with the note's seed, drawn in a fixed order, so a note wobbles the same way in every
// preview, export and reload. Nothing is cached. Points are image points.
namespace InkStyle {

using Points = std::vector<Point>;

// SplitMix64, seeded so that seed 0 does not start from an all-zero state.
class SplitMix64 {
public:
    static constexpr std::uint64_t increment = 0x9e3779b97f4a7c15ULL;

    explicit SplitMix64(std::uint64_t seed) : m_state(seed == 0 ? increment : seed) {}

    std::uint64_t next();
    double nextUnit();   // [0, 1)
    double nextSigned(); // [-1, 1)
    std::uint64_t state() const { return m_state; }

private:
    std::uint64_t m_state;
};

// A fresh seed for a note's hand-drawn ink, never 0, which stands for "none drawn yet".
std::uint64_t newSeed();

Point midpoint(Point a, Point b);
// The control of the quadratic curve from p0 to p1 that passes through `point` at t = 0.5.
Point controlPassingThrough(Point point, Point p0, Point p1);
Point quadratic(double t, Point p0, Point c, Point p1);
// The curve's derivative at t, not normalised.
Point quadraticTangent(double t, Point p0, Point c, Point p1);
// max(steps, 2) + 1 points from p0 to p1, both ends exact.
Points sampleQuadratic(Point p0, Point c, Point p1, int steps = 28);
double distanceToQuadratic(Point p, Point p0, Point c, Point p1, int steps = 32);
double distanceToSegment(Point p, Point a, Point b);

// Shortens a polyline from its end by an arc length; the input comes back when it is too
// short to trim.
Points trimEnd(Points points, double length);
// Moves each point sideways along the local normal by a smooth two-frequency wave of at most
// 1.38 x amplitude. Closed outlines stay closed; pinned open strokes keep their ends.
Points wobble(const Points &points, std::uint64_t seed, double amplitude, bool closed,
              bool pinStart = true, bool pinEnd = true);
// Sketchy outlines of 41 points whose first and last are equal.
Points rectLoop(const Rect &rect, std::uint64_t seed, double amplitude);
Points ovalLoop(const Rect &rect, std::uint64_t seed, double amplitude);

// Straight segments through the points, in order.
QPainterPath path(const Points &points);
// A round-capped, round-joined pen of `width` points with the style's dash pattern. Qt counts
// dash lengths in pen widths, so the absolute lengths of the style are converted here.
QPen pen(const QColor &color, double width, LineDashStyle dash = LineDashStyle::solid);
// Strokes the points exactly as given; callers wobble first. `handDrawn` and `seed` do not
// change the stroke.
void strokeInk(QPainter &painter, const Points &points, const QColor &color, double width,
               bool handDrawn, std::uint64_t seed, LineDashStyle dash = LineDashStyle::solid);

// Wobble amplitude of a stroke whose size measure is `length`: within 1.2 ... 5.5 points.
double amplitude(double length, double width);

// The fonts of markup text, at `size` points. The families they try, in order, are listed
// once in InkStyle.cpp.
QFont sketchFont(double size = 18);
QFont annotationFont(double size, bool goofy);
// The bold digits of counter pins.
QFont digitFont(double size);

// Ramer-Douglas-Peucker simplification, measuring distance to the segment.
Points simplify(const Points &points, double tolerance);

// The shaft and head of a hand-drawn arrow, computed afresh for every drawing.
struct ArrowShape {
    Points shaft; // from the start to just under the head
    Point tip;    // the arrow's end point
    Point left;
    Point right;
};

ArrowShape arrowShape(Point from, Point to, Point control, double width, bool handDrawn,
                      std::uint64_t seed);
// Strokes a wobbly shaft and draws both caps.
void drawArrow(QPainter &painter, Point from, Point to, Point control, const QColor &color,
               double width, bool handDrawn, std::uint64_t seed,
               LineDashStyle dash = LineDashStyle::solid, ArrowCap startCap = ArrowCap::none,
               ArrowCap endCap = ArrowCap::chevron);
// The default bend of a curved arrow: a fifth of the chord, at most 48 points, to the chosen
// side; none for a straight path.
std::optional<Point> bowControl(Point from, Point to, ArrowPathStyle style);

} // namespace InkStyle
} // namespace vintrel

namespace vintrel {

struct Annotation;

// Computed members of an annotation that ink drawing, hit testing and editing share.
// The bend point: `control` when set, else the midpoint of start and end.
Point resolvedControl(const Annotation &note);
// True when `control` is set and lies more than 4 points from the midpoint.
bool isBent(const Annotation &note);
// The wobble amplitude of the note's hand-drawn ink, measured by its kind's size.
double sketchAmplitude(const Annotation &note);

} // namespace vintrel
