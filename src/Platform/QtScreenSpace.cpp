/*
 * Maps a root-pixel point through the first screen whose rectangle, scaled to native pixels, holds
 * it.
 */
#include "Platform/QtScreenSpace.h"

#include <QGuiApplication>
#include <QRectF>
#include <QScreen>

namespace vintrel {

QPointF qtPointFromNative(Point native)
{
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        const double scale = screen->devicePixelRatio();
        const QRectF nativeRect(geometry.topLeft(), QSizeF(geometry.size()) * scale);
        // A screen at (1920,0), 1920x1080 points at scale 2, spans native x 1920 to 5760; native
        // (2920,100) becomes (2420,50).
        if (nativeRect.contains(native.x, native.y))
            return QPointF(geometry.topLeft()) +
                   (QPointF(native.x, native.y) - QPointF(geometry.topLeft())) / scale;
    }
    return QPointF(native.x, native.y);
}

} // namespace vintrel
