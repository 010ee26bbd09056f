/*
 * Paints a drawing with a shadow by first rendering it into an offscreen premultiplied layer in
 * device pixels, then drawing the layer's blurred, tinted alpha from effects::shadowOf, shifted,
 * beneath the layer itself. Only a canvas whose painter draws onto a QImage is handled; any other
 * device draws nothing.
 */
#include "Foundation/DropShadow.h"

#include "Foundation/ImageEffects.h"
#include "Foundation/YUpCanvas.h"

#include <cmath>

namespace vintrel {

void DropShadow::paint(YUpCanvas &canvas, const QRectF &bounds,
                       const std::function<void(QPainter &)> &draw) const
{
    if (!canvas.isValid() || bounds.isEmpty())
        return;
    QPainter &painter = canvas.painter();
    const QTransform toDevice = painter.worldTransform();
    const QImage *target = dynamic_cast<const QImage *>(painter.device());
    if (!target)
        return;

    // The layer covers the drawing in device pixels, cut to what can reach the canvas once the
    // shadow spreads and moves.
    const double sigma = blur / 2 * canvas.scale();
    const int margin = effects::shadowMargin(sigma);
    // The y is negated because the offset is y-up while the image's rows grow downward.
    const QPointF shift(offset.x * canvas.scale(), -offset.y * canvas.scale());
    // Grown by a pixel on each side so that antialiased edges are not cut off.
    const QRect device = toDevice.mapRect(bounds).toAlignedRect().adjusted(-1, -1, 1, 1);
    // Pixels farther outside the image than the blur margin plus the shift cannot cast any shadow
    // onto it.
    const QRect reach = target->rect().adjusted(-margin - int(std::ceil(std::abs(shift.x()))),
                                                -margin - int(std::ceil(std::abs(shift.y()))),
                                                margin + int(std::ceil(std::abs(shift.x()))),
                                                margin + int(std::ceil(std::abs(shift.y()))));
    const QRect area = device.intersected(reach);
    if (area.isEmpty())
        return;

    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        return;
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHints(painter.renderHints());
        // Maps the drawing to device pixels, then moves the area's corner to the layer's origin.
        layerPainter.setWorldTransform(toDevice * QTransform::fromTranslate(-area.x(), -area.y()));
        draw(layerPainter);
    }

    painter.save();
    // Identity, so the layer and its shadow are placed in device pixels.
    painter.resetTransform();
    if (color.alpha() > 0) {
        const QImage shadow = effects::shadowOf(layer, sigma, color);
        if (!shadow.isNull())
            painter.drawImage(QPointF(area.x() - margin, area.y() - margin) + shift, shadow);
    }
    painter.drawImage(area.topLeft(), layer);
    painter.restore();
}

} // namespace vintrel
