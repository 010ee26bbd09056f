/*
 * Finds the box that a note's frame handles sit on, where each of the eight anchors lies on that
 * box, and which anchor the pointer is over. It also works out the corners that a drag of one
 * anchor gives. anchor calls bounds and point. resizedRect takes a box such as bounds returns and
 * gives back corners ordered lower-left then upper-right, whichever way the drag went.
 */
#include "Markup/ResizeGeometry.h"

#include "Markup/Annotation.h"
#include "Markup/AnnotationHitTest.h"
#include "Markup/ImageGeometry.h"
#include "Markup/NumberPin.h"
#include "Markup/TextCallout.h"

#include <algorithm>

namespace vintrel::ResizeGeometry {

namespace {

Rect resizeSquareAround(Point center, double side)
{
    return {center.x - side / 2, center.y - side / 2, side, side};
}

} // namespace

Point point(ResizeAnchor anchor, const Rect &r)
{
    switch (anchor) {
    case ResizeAnchor::northWest:
        return {r.minX(), r.minY()};
    case ResizeAnchor::north:
        return {r.midX(), r.minY()};
    case ResizeAnchor::northEast:
        return {r.maxX(), r.minY()};
    case ResizeAnchor::east:
        return {r.maxX(), r.midY()};
    case ResizeAnchor::southEast:
        return {r.maxX(), r.maxY()};
    case ResizeAnchor::south:
        return {r.midX(), r.maxY()};
    case ResizeAnchor::southWest:
        return {r.minX(), r.maxY()};
    case ResizeAnchor::west:
        return {r.minX(), r.midY()};
    }
    // Reached only for a value outside the eight cases.
    return r.origin;
}

bool supportsEightHandles(AnnotationKind kind)
{
    switch (kind) {
    case AnnotationKind::highlight:
    case AnnotationKind::conceal:
    case AnnotationKind::rectangle:
    case AnnotationKind::oval:
    case AnnotationKind::spotlight:
    case AnnotationKind::magnifier:
        return true;
    default:
        return false;
    }
}

// Counters get the disc's square joined with a 4-point square at the tip, with the radius taken
// from the digits of the step value. Bubble text gets the text box joined with a 12-point square
// around the tail. Notes with a path get the path's bounding box, and anything else gets the box
// spanned by start and end.
Rect bounds(const Annotation &note, Size imageSize)
{
    if (note.kind == AnnotationKind::counter) {
        const auto pin = NumberPin::geometry(note, imageSize, NumberPin::digitsFor(note.stepValue));
        return resizeSquareAround(pin.center, 2 * pin.radius)
            .unionWith(resizeSquareAround(pin.tip, 4));
    }
    if (note.kind == AnnotationKind::text) {
        const Rect box = AnnotationHitTest::textRect(note);
        if (!note.textBubble)
            return box;
        return box.unionWith(resizeSquareAround(TextCallout::resolvedTail(note), 12));
    }
    if (note.points.size() >= 2) {
        double minX = note.points.front().x;
        double maxX = minX;
        double minY = note.points.front().y;
        double maxY = minY;
        for (const Point &p : note.points) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        // Width and height are at least 1, so a straight horizontal or vertical stroke still gets
        // a box.
        return {minX, minY, std::max(maxX - minX, 1.0), std::max(maxY - minY, 1.0)};
    }
    return ImageGeometry::normalizedRect(note.start, note.end);
}

std::optional<ResizeAnchor> anchor(Point p, const Annotation &note, Size imageSize,
                                   std::optional<double> slop)
{
    // Kinds without eight handles still get them when they carry a path of two or more points.
    if (!supportsEightHandles(note.kind) && note.points.size() <= 1)
        return std::nullopt;
    // The default reach is 8 + 2 = 10, and the pointer must be strictly closer than that.
    const double reach = slop.value_or(handleRadius) + 2;
    const Rect box = bounds(note, imageSize);
    // Anchors are tried in enum order and the first one in reach wins, which decides between
    // overlapping handles on a small box.
    for (ResizeAnchor candidate : allCases<ResizeAnchor>())
        if (p.distanceTo(point(candidate, box)) < reach)
            return candidate;
    return std::nullopt;
}

// Moves only the edges the anchor sits on to the pointer; the other edges keep the box's values.
Corners resizedRect(const Rect &r, ResizeAnchor anchor, Point q, bool lockSquare)
{
    double x0 = r.minX();
    double y0 = r.minY();
    double x1 = r.maxX();
    double y1 = r.maxY();
    switch (anchor) {
    case ResizeAnchor::northWest:
        x0 = q.x;
        y0 = q.y;
        break;
    case ResizeAnchor::north:
        y0 = q.y;
        break;
    case ResizeAnchor::northEast:
        x1 = q.x;
        y0 = q.y;
        break;
    case ResizeAnchor::east:
        x1 = q.x;
        break;
    case ResizeAnchor::southEast:
        x1 = q.x;
        y1 = q.y;
        break;
    case ResizeAnchor::south:
        y1 = q.y;
        break;
    case ResizeAnchor::southWest:
        x0 = q.x;
        y1 = q.y;
        break;
    case ResizeAnchor::west:
        x0 = q.x;
        break;
    }
    // The square lock applies to corner anchors only: the side is the larger extent, and the
    // corner opposite the dragged one stays fixed. Example: box (0,0,100,50) with southEast
    // dragged to (120,60) gives side 120 and corners (0,0) and (120,120).
    if (lockSquare) {
        const double side = std::max(x1 - x0, y1 - y0);
        switch (anchor) {
        case ResizeAnchor::northWest:
            x0 = x1 - side;
            y0 = y1 - side;
            break;
        case ResizeAnchor::northEast:
            x1 = x0 + side;
            y0 = y1 - side;
            break;
        case ResizeAnchor::southEast:
            x1 = x0 + side;
            y1 = y0 + side;
            break;
        case ResizeAnchor::southWest:
            x0 = x1 - side;
            y1 = y0 + side;
            break;
        default:
            break;
        }
    }
    // A handle dragged across the opposite edge leaves the pair reversed; swapping restores
    // lower-left and upper-right.
    if (x1 < x0)
        std::swap(x0, x1);
    if (y1 < y0)
        std::swap(y0, y1);
    return {Point(x0, y0), Point(x1, y1)};
}

} // namespace vintrel::ResizeGeometry
