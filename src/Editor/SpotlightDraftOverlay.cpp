/*
 * Shows the spotlight as it is dragged out: holeRect derives the hole from the two view points,
 * holePath shapes it, and paint dims the canvas around it and outlines it.
 */
#include "Editor/SpotlightDraftOverlay.h"

#include "Design/Surfaces/ContinuousCorners.h"

#include <QPainter>

namespace vintrel {

QRectF SpotlightDraftOverlay::holeRect() const
{
    // Points go to image space, are normalised, then come back to view, so the hole matches the
    // image-space rectangle a committed spotlight uses and works for a drag in any direction.
    const Rect region = ImageGeometry::normalizedRect(ImageGeometry::viewToImage(start, layout),
                                                      ImageGeometry::viewToImage(end, layout));
    return ImageGeometry::imageRectToView(region, layout).toQt();
}

QPainterPath SpotlightDraftOverlay::holePath() const
{
    const QRectF hole = holeRect();
    QPainterPath path;
    if (shape == SpotlightShape::oval) {
        path.addEllipse(hole);
        return path;
    }
    const double radius = cornerRadius(shape, Size(hole.width(), hole.height()));
    return continuousCorners::roundedRect(hole, radius);
}

void SpotlightDraftOverlay::paint(QPainter &painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath hole = holePath();
    QPainterPath dimming;
    // The canvas rectangle and the hole overlap, and odd-even filling counts the hole twice, so it
    // is left clear.
    dimming.setFillRule(Qt::OddEvenFill);
    dimming.addRect(QRectF(0, 0, canvasSize.width, canvasSize.height));
    dimming.addPath(hole);
    painter.fillPath(dimming, QColor::fromRgbF(0, 0, 0, 0.55f));
    painter.strokePath(hole, QPen(QColor::fromRgbF(1, 1, 1, 0.55f), 1));
    painter.restore();
}

} // namespace vintrel
