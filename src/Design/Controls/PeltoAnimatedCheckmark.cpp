/*
 * Strokes the checkmark path from PeltoCheckmarkShape, trimmed to a fraction of its length, with a
 * round-capped pen. The static paint lets other marks draw the same checkmark with their own
 * painter; paintEvent calls it over the widget's whole rect in the scheme's success green.
 */
#include "Design/Controls/PeltoAnimatedCheckmark.h"

#include "Design/Controls/PeltoCheckmarkShape.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/PeltoSuccessGreen.h"

#include <QPainter>

namespace vintrel {

PeltoAnimatedCheckmark::PeltoAnimatedCheckmark(qreal trim, qreal lineWidth, QWidget *parent)
    : QWidget(parent), m_trim(trim), m_lineWidth(lineWidth)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void PeltoAnimatedCheckmark::setTrim(qreal trim)
{
    m_trim = trim;
    update();
}

void PeltoAnimatedCheckmark::paint(QPainter &painter, const QRectF &rect, qreal trim,
                                   qreal lineWidth, const QColor &green)
{
    const QPainterPath path = PeltoCheckmarkShape::trimmed(PeltoCheckmarkShape::path(rect), trim);
    // A path with fewer than two elements has no segment to stroke, so nothing is drawn.
    if (path.elementCount() < 2)
        return;
    // save and restore leave the caller's painter as it was, since other widgets call paint while
    // painting themselves.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    QPen pen(green, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void PeltoAnimatedCheckmark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_trim, m_lineWidth,
          PeltoSuccessGreen::color(designContext::scheme(this)));
}

} // namespace vintrel
