/*
 * Paints the model-family glyph. Its path data is parsed by SVGPath in a 24-unit box, scaled to a
 * rectangle, and filled with a two-stop linear gradient whose direction follows the layout
 * direction.
 */
#include "Intelligence/Model/QwenMark.h"

#include "Intelligence/Model/SVGPath.h"

#include <QLinearGradient>
#include <QPainter>

namespace vintrel {

namespace {

constexpr double viewBox = 24;

} // namespace

QwenMark::QwenMark(QWidget *parent) : QWidget(parent)
{
    // A translucent background leaves the widget's area outside the glyph unpainted.
    setAttribute(Qt::WA_TranslucentBackground);
}

const QString &QwenMark::pathData()
{
    // A ring with a diamond at its heart and a short tail below on the right.
    static const QString data =
        QStringLiteral("M3 12a9 9 0 1 1 18 0a9 9 0 1 1-18 0z"
                       "M6.5 12a5.5 5.5 0 1 0 11 0a5.5 5.5 0 1 0-11 0z"
                       "M12 9L15 12L12 15L9 12z"
                       "M19.6 18.2l2.6 2.6c.4 .4 .4 1 0 1.4c-.4 .4-1 .4-1.4 0l-2.6-2.6z");
    return data;
}

QPainterPath QwenMark::path(const QRectF &rect)
{
    const QPainterPath parsed = SVGPath::parse(pathData());
    QTransform transform;
    transform.translate(rect.left(), rect.top());
    // Each axis scales on its own, so a 48 × 24 rect stretches the glyph to twice its width;
    // paintEvent passes a square to keep its shape.
    transform.scale(rect.width() / viewBox, rect.height() / viewBox);
    QPainterPath fitted = transform.map(parsed);
    // Even-odd filling lets overlapping subpaths cut holes in one another, which is how the nested
    // shapes in the data render.
    fitted.setFillRule(Qt::OddEvenFill);
    return fitted;
}

void QwenMark::paintEvent(QPaintEvent *)
{
    // Example: a 40 × 22 widget gets a 22 × 22 square at x = 9, y = 0.
    const qreal side = qMin(width(), height());
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    // In right-to-left layouts the gradient runs from the right edge to the left.
    const bool leftToRight = layoutDirection() == Qt::LeftToRight;
    QLinearGradient gradient(leftToRight ? square.topLeft() : square.topRight(),
                             leftToRight ? square.topRight() : square.topLeft());
    gradient.setColorAt(0, QColor(99, 54, 231));
    gradient.setColorAt(1, QColor(111, 105, 247));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path(square), gradient);
}

} // namespace vintrel
