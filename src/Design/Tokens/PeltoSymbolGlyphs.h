#pragma once

// The drawing kit of the symbol glyphs, shared by the glyph tables of peltoSymbols. Private to
// Design.

#include <QPainterPath>
#include <QPainterPathStroker>
#include <QString>

#include <functional>
#include <initializer_list>

namespace vintrel::symbolGlyphs {

// Glyphs are drawn on a 24-unit grid with 2-unit round strokes.
inline constexpr qreal grid = 24;
inline constexpr qreal strokeWidth = 2;

struct Glyph {
    const char *name;
    const char *themeName;
    std::function<QPainterPath()> build;
};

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

inline QPainterPath ellipse(QPointF centre, qreal rx, qreal ry)
{
    QPainterPath path;
    path.addEllipse(centre, rx, ry);
    return path;
}

inline QPainterPath rounded(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The glyphs of the editor's tools, styles and commands; null for other names.
const Glyph *findEditorGlyph(const QString &name);
// The glyphs of the capture, recording and application commands of the tray panel and menu;
// null for other names.
const Glyph *findCommandGlyph(const QString &name);

} // namespace vintrel::symbolGlyphs
