#pragma once

#include <QPainterPath>
#include <QRectF>

namespace vintrel {

// The checkmark: two strokes through three fixed points of a rectangle (y down).
struct PeltoCheckmarkShape {
    // The open path; its points are fractions of the rectangle's size, not offset by its origin.
    static QPainterPath path(const QRectF &rect);
    // The first `fraction` (0 to 1) of a path made of straight lines, by length.
    static QPainterPath trimmed(const QPainterPath &lines, qreal fraction);
};

} // namespace vintrel
