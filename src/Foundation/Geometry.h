#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cmath>
#include <limits>

namespace vintrel {

// Model geometry with the semantics of the original drawing model: a rect may have a
// negative size (it is then read standardized), the null rect is the result of disjoint
// intersections and is ignored by unions. Conversions to Qt happen only at the painting
// and window edges.
struct Point {
    double x = 0;
    double y = 0;

    constexpr Point() = default;
    constexpr Point(double x, double y) : x(x), y(y) {}

    friend constexpr bool operator==(const Point &, const Point &) = default;
    friend constexpr Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Point operator*(Point a, double s) { return {a.x * s, a.y * s}; }

    double distanceTo(Point other) const { return std::hypot(other.x - x, other.y - y); }

    static Point fromQt(const QPointF &p) { return {p.x(), p.y()}; }
    QPointF toQt() const { return {x, y}; }
};

struct Size {
    double width = 0;
    double height = 0;

    constexpr Size() = default;
    constexpr Size(double width, double height) : width(width), height(height) {}

    friend constexpr bool operator==(const Size &, const Size &) = default;

    static Size fromQt(const QSizeF &s) { return {s.width(), s.height()}; }
    QSizeF toQt() const { return {width, height}; }
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point origin, Size size) : origin(origin), size(size) {}
    constexpr Rect(double x, double y, double width, double height)
        : origin(x, y), size(width, height)
    {
    }

    // The null rect: infinite origin, zero size. Returned by disjoint intersections.
    static constexpr Rect null()
    {
        constexpr double inf = std::numeric_limits<double>::infinity();
        return Rect(inf, inf, 0, 0);
    }
    static constexpr Rect zero() { return {}; }

    friend constexpr bool operator==(const Rect &, const Rect &) = default;

    bool isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }
    // Null rects and rects without area are empty.
    bool isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double midX() const { return origin.x + size.width / 2; }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return std::abs(size.width); }
    double height() const { return std::abs(size.height); }
    Point center() const { return {midX(), midY()}; }

    Rect standardized() const;
    Rect integral() const;
    Rect insetBy(double dx, double dy) const;
    Rect offsetBy(double dx, double dy) const;
    Rect intersection(const Rect &other) const;
    Rect unionWith(const Rect &other) const;
    bool intersects(const Rect &other) const { return !intersection(other).isEmpty(); }
    // Half-open: the min edges belong to the rect, the max edges do not.
    bool contains(Point p) const;
    bool contains(const Rect &other) const;

    static Rect fromQt(const QRectF &r) { return {r.x(), r.y(), r.width(), r.height()}; }
    // The caller asks for a Qt rect only of a rect it knows is not null.
    QRectF toQt() const
    {
        const Rect s = standardized();
        return {s.origin.x, s.origin.y, s.size.width, s.size.height};
    }
};

} // namespace vintrel
