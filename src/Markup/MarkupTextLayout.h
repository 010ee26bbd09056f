#pragma once

#include "Foundation/Geometry.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <memory>
#include <optional>

class QPainter;
class QTextLayout;

namespace vintrel {

// The one text layout of markup: it measures, fits and draws, so the box that the model fits
// is the box that is drawn. Units are points; lines break at "\n" and wrap at word
// boundaries, or anywhere inside a word too long for a line.
class MarkupTextLayout {
public:
    // Without a wrap width, lines only break at "\n".
    MarkupTextLayout(const QString &text, const QFont &font, std::optional<double> wrapWidth);
    ~MarkupTextLayout();
    MarkupTextLayout(const MarkupTextLayout &) = delete;
    MarkupTextLayout &operator=(const MarkupTextLayout &) = delete;

    // The widest line's width and the height of all lines, leading included.
    Size size() const { return m_size; }
    int lineCount() const;

    // Draws the lines from the top of a y-down frame (as YUpCanvas::drawUpright gives), each
    // placed in a box of `boxWidth` by `alignment` (left or centre).
    void draw(QPainter &painter, double boxWidth, Qt::Alignment alignment,
              const QColor &color) const;

private:
    std::unique_ptr<QTextLayout> m_layout;
    Size m_size;
};

} // namespace vintrel
