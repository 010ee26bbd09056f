/*
 * Builds the checkmark as an open two-segment path from fixed fractions of a rectangle's size, and
 * trims a straight-line path to a leading share of its length, so the mark can appear partly
 * drawn.
 */
#include "Design/Controls/PeltoCheckmarkShape.h"

#include <QLineF>

#include <algorithm>

namespace vintrel {

QPainterPath PeltoCheckmarkShape::path(const QRectF &rect)
{
    const qreal w = rect.width();
    const qreal h = rect.height();
    QPainterPath path;
    // In a 20 x 20 rectangle the points are (3.6, 10.4), (8.4, 15.2) and (16.8, 4.8), and the two
    // segments measure about 6.8 and 13.4.
    path.moveTo(0.18 * w, 0.52 * h);
    path.lineTo(0.42 * w, 0.76 * h);
    path.lineTo(0.84 * w, 0.24 * h);
    return path;
}

QPainterPath PeltoCheckmarkShape::trimmed(const QPainterPath &lines, qreal fraction)
{
    QPainterPath result;
    if (fraction <= 0 || lines.elementCount() == 0)
        return result;
    qreal total = 0;
    for (int i = 1; i < lines.elementCount(); ++i)
        total += QLineF(lines.elementAt(i - 1), lines.elementAt(i)).length();
    qreal remaining = std::min<qreal>(fraction, 1) * total;
    result.moveTo(lines.elementAt(0));
    for (int i = 1; i < lines.elementCount() && remaining > 0; ++i) {
        const QLineF segment(lines.elementAt(i - 1), lines.elementAt(i));
        if (segment.length() <= remaining) {
            result.lineTo(segment.p2());
            remaining -= segment.length();
        } else {
            // For fraction 0.5 of that path, 10.1 remains: the first segment takes 6.8, and the
            // cut lands 3.3 / 13.4 ≈ 0.25 of the way along the second.
            result.lineTo(segment.pointAt(remaining / segment.length()));
            remaining = 0;
        }
    }
    return result;
}

} // namespace vintrel
