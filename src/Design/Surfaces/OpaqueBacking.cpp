#include "Design/Surfaces/OpaqueBacking.h"

#include "Platform/DisplayServer.h"

#include <QElapsedTimer>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>

namespace vintrel::opaqueBacking {

namespace {

// Asked while painting, so the server's answer is kept for a moment: a compositor that starts
// or stops shows in the next paint a second later.
QElapsedTimer &answerAge()
{
    static QElapsedTimer age;
    return age;
}

bool compositorRunning()
{
    QElapsedTimer &age = answerAge();
    static bool running = false;
    if (!age.isValid() || age.elapsed() > 1000) {
        running = DisplayServer::shared().providesWindowPixmaps();
        age.start();
    }
    return running;
}

} // namespace

bool needed(const QWidget *surface)
{
    const QWidget *window = surface ? surface->window() : nullptr;
    return window && window->testAttribute(Qt::WA_TranslucentBackground) && !compositorRunning();
}

void fitRoundedShape(QWidget *window, qreal radius)
{
    if (needed(window)) {
        QPainterPath outline;
        outline.addRoundedRect(QRectF(window->rect()), radius, radius);
        window->setMask(QRegion(outline.toFillPolygon().toPolygon()));
    } else {
        window->clearMask();
    }
}

void forgetCompositor()
{
    answerAge().invalidate();
}

} // namespace vintrel::opaqueBacking
