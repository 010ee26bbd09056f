/*
 * Covers its parent with a click-through widget that runs a painter callback over its full rect
 * after the parent's children paint. An event filter keeps it sized to the parent and raised over
 * children added later.
 */
#include "Design/Surfaces/ForegroundLayer.h"

#include <QEvent>
#include <QPainter>

namespace vintrel {

ForegroundLayer::ForegroundLayer(QWidget *parent, Painter painter)
    : QWidget(parent), m_painter(std::move(painter))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(parent->rect());
    parent->installEventFilter(this);
}

void ForegroundLayer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_painter(painter, QRectF(rect()));
}

bool ForegroundLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // A child added later would otherwise stack above the layer and hide what it paints.
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::Resize ||
            event->type() == QEvent::Show)
            raise();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vintrel
