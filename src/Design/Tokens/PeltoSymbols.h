#pragma once

#include <QColor>
#include <QPainterPath>
#include <QString>

#include <optional>

class QPainter;

namespace vintrel {

// The symbol images the interface asks for by name ("checkmark.circle.fill"). Each known name
// has a glyph of our own, drawn in any colour, and the freedesktop icon-theme name that means
// the same, which is used for names we have no glyph for.
namespace peltoSymbols {

struct Entry {
    QString name;
    QString themeName; // empty when no theme icon fits
    bool hasGlyph = false;
};

std::optional<Entry> entry(const QString &name);
// The name of the filled variant when one exists, else `name` itself.
QString filledVariant(const QString &name);
// The glyph's outline fitted into `rect`; empty for names without a glyph.
QPainterPath glyph(const QString &name, const QRectF &rect);
// Draws the symbol centred in `rect`, in `color`. Unknown names draw nothing.
void paint(QPainter &painter, const QString &name, const QRectF &rect, const QColor &color);

} // namespace peltoSymbols

} // namespace vintrel
