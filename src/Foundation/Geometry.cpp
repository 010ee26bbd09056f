/*
 * Operations on Rect that read a rect with negative size through minX and maxX, so each result
 * except offsetBy comes out standardized. A null rect returns null from the transforms, is skipped
 * by unionWith, and makes contains answer false.
 */
#include "Foundation/Geometry.h"

#include <algorithm>

namespace vintrel {

Rect Rect::standardized() const
{
    if (isNull())
        return null();
    return Rect(minX(), minY(), width(), height());
}

Rect Rect::integral() const
{
    if (isNull())
        return null();
    const Rect s = standardized();
    // Floor the near edges and ceil the far ones so the result covers every pixel touched: x 0.5
    // with width 2 gives x 0, width 3.
    const double x0 = std::floor(s.minX());
    const double y0 = std::floor(s.minY());
    const double x1 = std::ceil(s.maxX());
    const double y1 = std::ceil(s.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::insetBy(double dx, double dy) const
{
    if (isNull())
        return null();
    const Rect s = standardized();
    const double w = s.size.width - 2 * dx;
    const double h = s.size.height - 2 * dy;
    // Insetting by more than half a side gives null, not a negative size.
    if (w < 0 || h < 0)
        return null();
    return Rect(s.origin.x + dx, s.origin.y + dy, w, h);
}

Rect Rect::offsetBy(double dx, double dy) const
{
    if (isNull())
        return null();
    return Rect(origin.x + dx, origin.y + dy, size.width, size.height);
}

Rect Rect::intersection(const Rect &other) const
{
    if (isNull() || other.isNull())
        return null();
    const double x0 = std::max(minX(), other.minX());
    const double y0 = std::max(minY(), other.minY());
    const double x1 = std::min(maxX(), other.maxX());
    const double y1 = std::min(maxY(), other.maxY());
    // Touching edges give a zero-size intersection; only a gap gives the null rect.
    if (x1 < x0 || y1 < y0)
        return null();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::unionWith(const Rect &other) const
{
    if (isNull())
        return other.standardized();
    if (other.isNull())
        return standardized();
    const double x0 = std::min(minX(), other.minX());
    const double y0 = std::min(minY(), other.minY());
    const double x1 = std::max(maxX(), other.maxX());
    const double y1 = std::max(maxY(), other.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool Rect::contains(Point p) const
{
    if (isEmpty())
        return false;
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect &other) const
{
    if (isNull() || other.isNull())
        return false;
    // The union equals this rect only when `other` lies within it, edges included: (0,0,10,10)
    // contains (5,5,5,5).
    return unionWith(other) == standardized();
}

} // namespace vintrel
