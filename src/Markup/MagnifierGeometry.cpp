/*
 * Places a magnifier note's parts in image coordinates. sourceRect turns a drag into the region to
 * magnify, loupeSide and loupeRect size that region's round loupe and place it beside it, and
 * pointer builds the wedge from the loupe's rim toward the source. Each step takes the previous
 * step's result, and squareCrop gives the part of a rectangle the loupe shows.
 */
#include "Markup/MagnifierGeometry.h"

#include "Markup/ImageGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vintrel::MagnifierGeometry {

namespace {

constexpr double magnification = 2.2;
constexpr double smallestLoupe = 72;
constexpr double largestLoupe = 160;
constexpr double wedgeHalfAngle = 0.4;
constexpr double wedgeClearance = 6;

bool liesWithin(const Rect &r, Size imageSize)
{
    return r.minX() >= 0 && r.minY() >= 0 && r.maxX() <= imageSize.width &&
           r.maxY() <= imageSize.height;
}

} // namespace

Rect sourceRect(Point start, Point end)
{
    const Rect r = ImageGeometry::normalizedRect(start, end);
    // Example: a 5 × 30 drag centred at (100,100) is too narrow, so it becomes the 48-point square
    // whose corner is at (76,76).
    if (r.width() < minSource || r.height() < minSource)
        return {(start.x + end.x) / 2 - defaultSource / 2,
                (start.y + end.y) / 2 - defaultSource / 2, defaultSource, defaultSource};
    return r;
}

double loupeSide(const Rect &source)
{
    // Example: a 40-point source gives 88, a 10-point source is raised to 72, and a 100-point
    // source is capped at 160.
    return std::min(
        std::max(std::max(source.width(), source.height()) * magnification, smallestLoupe),
        largestLoupe);
}

Rect loupeRect(const Rect &source, Size imageSize)
{
    const double s = loupeSide(source);
    const double h = s / 2;
    // Each centre lies gap + h from a source edge, so the loupe's near side sits exactly gap away
    // from the source.
    const std::array<Point, 4> centres{{
        {source.maxX() + gap + h, source.midY()},
        {source.minX() - gap - h, source.midY()},
        {source.midX(), source.minY() - gap - h},
        {source.midX(), source.maxY() + gap + h},
    }};
    for (const Point &c : centres) {
        const Rect candidate(c.x - h, c.y - h, s, s);
        if (liesWithin(candidate, imageSize))
            return candidate;
    }
    // x starts gap right of the source and y centres on it, each clamped into [0, image side − s].
    // When the image is smaller than s, the loupe sits at 0 and overhangs.
    const double x =
        std::min(std::max(0.0, source.maxX() + gap), std::max(0.0, imageSize.width - s));
    const double y =
        std::min(std::max(0.0, source.midY() - h), std::max(0.0, imageSize.height - s));
    return {x, y, s, s};
}

Rect squareCrop(const Rect &rect)
{
    const double side = std::min(rect.width(), rect.height());
    return {rect.midX() - side / 2, rect.midY() - side / 2, side, side};
}

std::optional<Pointer> pointer(const Rect &source, const Rect &loupe)
{
    const Point c = loupe.center();
    const Point tip = nearestPoint(source, c);
    const Point d = tip - c;
    const double r = loupe.width() / 2;
    if (std::hypot(d.x, d.y) <= r + wedgeClearance)
        return std::nullopt;
    // The rim points sit 0.4 radians either side of the direction to the tip, so the wedge's base
    // spans 0.8 radians of the rim.
    const double a = std::atan2(d.y, d.x);
    return Pointer{
        tip,
        {c.x + r * std::cos(a + wedgeHalfAngle), c.y + r * std::sin(a + wedgeHalfAngle)},
        {c.x + r * std::cos(a - wedgeHalfAngle), c.y + r * std::sin(a - wedgeHalfAngle)},
    };
}

Point nearestPoint(const Rect &rect, Point p)
{
    // Each axis is clamped separately, and a point already inside stays where it is.
    return {std::min(std::max(p.x, rect.minX()), rect.maxX()),
            std::min(std::max(p.y, rect.minY()), rect.maxY())};
}

} // namespace vintrel::MagnifierGeometry
