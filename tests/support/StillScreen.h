#pragma once

#include "support/DrainEvents.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>

namespace vintrel::testing {

// What the X server shows in `area` (global coordinates) once entrances (fades, marks drawn in)
// have ended and the picture has held still for a while. An animation that never stops (a
// spinner) holds the caller up to a bound, after which the latest picture is taken.
inline QImage stillScreenArea(const QRect &area)
{
    const auto grab = [&area] {
        drainEvents();
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    QElapsedTimer since;
    since.start();
    QElapsedTimer still;
    still.start();
    QImage last = grab();
    while (since.elapsed() < 8000 && (since.elapsed() < 800 || still.elapsed() < 600)) {
        QImage now = grab();
        if (now != last)
            still.restart();
        last = std::move(now);
    }
    return last;
}

} // namespace vintrel::testing
