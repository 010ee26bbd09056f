#pragma once

#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRectF>

#include <initializer_list>

// The drawing kit of the design system's own glyphs, shared by the files that draw them. Not
// for use outside Design: other code asks PeltoSymbols for a glyph by its name.
namespace vintrel::symbolPaths {

// Glyphs are drawn on a 24-unit grid, y down, with 2-unit round strokes.
inline constexpr qreal grid = 24;
inline constexpr qreal strokeWidth = 2;
inline const QPointF centre(12, 12);

inline QPainterPath stroked(const QPainterPath &path, qreal width = strokeWidth)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path).simplified();
}

inline QPainterPath polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF &p : points) {
        if (first)
            path.moveTo(p);
        else
            path.lineTo(p);
        first = false;
    }
    return path;
}

inline QPainterPath ellipse(QPointF at, qreal rx, qreal ry)
{
    QPainterPath path;
    path.addEllipse(at, rx, ry);
    return path;
}

inline QPainterPath rounded(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The outline circle most round symbols are drawn in.
inline QPainterPath ring()
{
    return stroked(ellipse(centre, 9.5, 9.5));
}

inline QPainterPath disc()
{
    return ellipse(centre, 10.5, 10.5);
}

// The glyphs of the command rows (menu panel and tray menu).
QPainterPath viewfinder();
QPainterPath textViewfinder();
QPainterPath appWindow();
QPainterPath appWindowOnRectangle();
QPainterPath arrowCounterclockwise();
QPainterPath timer();
QPainterPath arrowDownDocument();
QPainterPath characterBookClosed();
QPainterPath stopCircle();
QPainterPath pencilTipCircle();
QPainterPath ellipsis();
QPainterPath chevronRight();
QPainterPath gearshape();
QPainterPath cupAndSaucerFilled();
QPainterPath power();

} // namespace vintrel::symbolPaths
