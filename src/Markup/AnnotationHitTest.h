#pragma once

#include "Foundation/Geometry.h"
#include "Markup/ResizeGeometry.h"

#include <QUuid>

#include <optional>
#include <vector>

namespace vintrel {

struct Annotation;

// Pointer questions about annotations: which note lies under a point, and which handle of the
// selected note the pointer grabbed. Points are in image space; `scale` is the editor's view
// points per image point.
namespace AnnotationHitTest {

// The part of a selected note that a drag moves.
struct Handle {
    enum class Kind {
        resize,  // one of the eight frame handles
        start,   // the start point; a counter's tip
        end,     // the end point; a counter's centre
        control, // an arrow's bend point or a callout's tail
        body,    // the whole note; never found by handle(), the editor uses it for a body hit
    };
    Kind kind = Kind::body;
    ResizeAnchor anchor = ResizeAnchor::northWest; // read only for `resize`

    static Handle resize(ResizeAnchor anchor) { return {Kind::resize, anchor}; }
    static Handle start() { return {Kind::start}; }
    static Handle end() { return {Kind::end}; }
    static Handle control() { return {Kind::control}; }
    static Handle body() { return {Kind::body}; }

    friend bool operator==(const Handle &a, const Handle &b)
    {
        return a.kind == b.kind && (a.kind != Kind::resize || a.anchor == b.anchor);
    }
};

// 10 view points in image points, so handles keep their size on screen at every zoom.
double handleSlop(double scale);
// The id of the topmost note (the last in drawing order) under the point.
std::optional<QUuid> hitTest(Point p, const std::vector<Annotation> &annotations, Size imageSize,
                             double scale = 1);
bool contains(Point p, const Annotation &note, Size imageSize, double scale = 1);
// Where an arrow's bend handle is drawn: the curve's middle, or the midpoint when straight.
Point bendApex(const Annotation &note);
std::optional<Handle> handle(Point p, const Annotation &note, Size imageSize, double scale = 1);

// The box of a text note: its start-end rectangle when at least 8 x 8 points, else estimated
// from the text and font size, hanging down from `end`.
Rect textRect(const Annotation &note);
// Distance from `p` to the segment a-b; to `a` when the ends coincide.
double distanceToSegment(Point p, Point a, Point b);

} // namespace AnnotationHitTest
} // namespace vintrel
