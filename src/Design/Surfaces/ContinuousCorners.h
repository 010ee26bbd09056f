#pragma once

#include <QPainterPath>
#include <QRectF>

class QBrush;
class QPainter;

namespace vintrel {

// Rounded rectangles whose corners ease into the straight edges (curvature-continuous) rather
// than meeting them with a circular arc.
namespace continuousCorners {

// The shape of `rect` with corners of `radius`. A radius that leaves no straight edge
// between the corners gives a capsule; radius 0 gives the plain rectangle.
QPainterPath roundedRect(const QRectF &rect, qreal radius);
// A capsule: corner radius half the shorter side.
QPainterPath capsule(const QRectF &rect);
// Strokes the shape along the inside of its edge, so nothing spills outside `rect`.
void strokeInside(QPainter &painter, const QRectF &rect, qreal radius, qreal width,
                  const QBrush &brush);

} // namespace continuousCorners

} // namespace vintrel
