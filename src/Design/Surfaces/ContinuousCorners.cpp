#include "Design/Surfaces/ContinuousCorners.h"

#include <QPainter>

#include <algorithm>
#include <array>

namespace vintrel {

namespace {

// One corner, from the top edge round to the right edge, in units of the radius. Each point is
// (distance in from the right edge, distance down from the top edge). The corner begins this
// far along the edge:
constexpr qreal reach = 1.52866483;

struct CornerCurve {
    QPointF c1, c2, end;
};

constexpr std::array<CornerCurve, 3> cornerCurves{{
    {{1.08849323, 0.0}, {0.86840689, 0.02065201}, {0.66993427, 0.06549600}},
    {{0.37282392, 0.16905899}, {0.16906013, 0.37282401}, {0.06549569, 0.66993493}},
    {{0.02065163, 0.86840701}, {0.0, 1.08849299}, {0.0, reach}},
}};

// Maps a corner point to the rectangle's corner. `corner` runs clockwise from the top right;
// the curve is mirrored so that every corner is traced in clockwise order.
QPointF place(const QRectF &rect, int corner, QPointF p, qreal r)
{
    const qreal in = p.x() * r;   // away from the side edge
    const qreal down = p.y() * r; // away from the top/bottom edge
    switch (corner) {
    case 0: // top right: from the top edge to the right edge
        return {rect.right() - in, rect.top() + down};
    case 1: // bottom right: from the right edge to the bottom edge
        return {rect.right() - down, rect.bottom() - in};
    case 2: // bottom left: from the bottom edge to the left edge
        return {rect.left() + in, rect.bottom() - down};
    default: // top left: from the left edge to the top edge
        return {rect.left() + down, rect.top() + in};
    }
}

} // namespace

QPainterPath continuousCorners::roundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    const QRectF r = rect.normalized();
    if (radius <= 0 || r.isEmpty()) {
        path.addRect(r);
        return path;
    }
    const qreal shorterHalf = std::min(r.width(), r.height()) / 2;
    if (radius * reach > shorterHalf) {
        // No room for the eased corner: round as far as the shape allows.
        const qreal capped = std::min(radius, shorterHalf);
        path.addRoundedRect(r, capped, capped);
        return path;
    }
    path.moveTo(place(r, 3, {0.0, reach}, radius));
    for (int corner = 0; corner < 4; ++corner) {
        path.lineTo(place(r, corner, {reach, 0.0}, radius));
        for (const CornerCurve &curve : cornerCurves) {
            path.cubicTo(place(r, corner, curve.c1, radius), place(r, corner, curve.c2, radius),
                         place(r, corner, curve.end, radius));
        }
    }
    path.closeSubpath();
    return path;
}

QPainterPath continuousCorners::capsule(const QRectF &rect)
{
    QPainterPath path;
    const qreal radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void continuousCorners::strokeInside(QPainter &painter, const QRectF &rect, qreal radius,
                                     qreal width, const QBrush &brush)
{
    if (width <= 0 || brush.style() == Qt::NoBrush)
        return;
    const qreal half = width / 2;
    const QRectF inner = rect.adjusted(half, half, -half, -half);
    const bool isCapsule = radius >= std::min(rect.width(), rect.height()) / 2;
    const QPainterPath path = isCapsule ? capsule(inner) : roundedRect(inner, radius - half);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(brush, width));
    painter.drawPath(path);
    painter.restore();
}

} // namespace vintrel
