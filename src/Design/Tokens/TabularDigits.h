#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace vintrel {

// Text whose digits all take one width, as numbers that change in place need (a size menu, a
// running timer, key combinations in a column). Inter's own tabular figures sit behind a font
// feature that Qt 6.4 cannot ask for, so each digit is set centred in a cell as wide as the
// widest digit; the text between digits keeps its own spacing and kerning.
namespace tabularDigits {

// The advance of `text` in `font`, in the font's pixels.
qreal width(const QFont &font, const QString &text);

// Draws `text` in the painter's font and pen inside `rect`. Of `alignment` the horizontal part
// (left, right, centre) places the text; it is always centred vertically. Nothing is elided.
void draw(QPainter &painter, const QRectF &rect, Qt::Alignment alignment, const QString &text);

} // namespace tabularDigits

} // namespace vintrel
