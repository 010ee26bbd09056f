#pragma once

#include "Foundation/Geometry.h"

#include <QColor>
#include <QPainter>
#include <QRectF>

#include <functional>

namespace vintrel {

class YUpCanvas;

// A soft shadow under drawn markup: the drawing's alpha, blurred, offset and tinted, painted
// beneath the drawing itself. Offset and blur are in points of the canvas (offset y up), so a
// shadow looks the same at every pixel scale. The blur is read as twice the Gaussian's sigma.
struct DropShadow {
    QColor color;
    Point offset;
    double blur = 0;

    // Runs `draw` (in the canvas's y-up point coordinates) into a private layer covering
    // `bounds`, then composites the layer's shadow and the layer onto the canvas. `bounds` must
    // hold everything `draw` paints; the shadow may spread beyond it.
    void paint(YUpCanvas &canvas, const QRectF &bounds,
               const std::function<void(QPainter &)> &draw) const;
};

} // namespace vintrel
