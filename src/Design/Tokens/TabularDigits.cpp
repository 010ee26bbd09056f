/*
 * Measures and draws text so that every ASCII digit 0–9 takes the same width. forEachRun splits
 * the text into single digits, each given a cell as wide as the font's widest digit, and the
 * stretches between digits, each measured whole, and reports every run with its start x. width()
 * keeps the end of the last run as the total. draw() uses that total to align the text, then draws
 * each run at its offset.
 */
#include "Design/Tokens/TabularDigits.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <functional>

namespace vintrel::tabularDigits {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

qreal digitCell(const QFontMetricsF &metrics)
{
    qreal widest = 0;
    // Only the ten ASCII digits are measured, so the cell fits whichever of them is widest in this
    // font.
    for (char16_t d = u'0'; d <= u'9'; ++d)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(d)));
    return widest;
}

// Calls `run` for each stretch of `text` in order: a single digit, or the text up to the next
// digit, with the x offset at which it starts and the width it takes.
void forEachRun(const QFontMetricsF &metrics, const QString &text,
                const std::function<void(const QString &, qreal x, qreal width, bool digit)> &run)
{
    const qreal cell = digitCell(metrics);
    qreal x = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        if (isDigit(text[i])) {
            run(text.mid(i, 1), x, cell, true);
            x += cell;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && !isDigit(text[end]))
            ++end;
        const QString part = text.mid(i, end - i);
        const qreal w = metrics.horizontalAdvance(part);
        run(part, x, w, false);
        x += w;
        i = end;
    }
}

} // namespace

qreal width(const QFont &font, const QString &text)
{
    const QFontMetricsF metrics(font);
    qreal total = 0;
    // Each run overwrites total with its own end, so the last run leaves the full width; empty
    // text calls nothing and gives 0. For "12:05" with a 7-wide cell and a 3-wide colon, the total
    // is 7 + 7 + 3 + 7 + 7 = 31.
    forEachRun(metrics, text, [&](const QString &, qreal x, qreal w, bool) { total = x + w; });
    return total;
}

void draw(QPainter &painter, const QRectF &rect, Qt::Alignment alignment, const QString &text)
{
    const QFontMetricsF metrics(painter.font());
    const qreal total = width(painter.font(), text);
    qreal left = rect.left();
    if (alignment & Qt::AlignRight)
        left = rect.right() - total;
    else if (alignment & Qt::AlignHCenter)
        left = rect.center().x() - total / 2;
    // Centres the font's line height in rect, then moves down by the ascent to reach the baseline.
    const qreal baseline = rect.center().y() - metrics.height() / 2 + metrics.ascent();
    forEachRun(metrics, text, [&](const QString &part, qreal x, qreal w, bool digit) {
        // A digit narrower than its cell is shifted by half the difference: a 5-wide "1" in a
        // 7-wide cell starts 1 unit in.
        const qreal inset = digit ? (w - metrics.horizontalAdvance(part)) / 2 : 0;
        painter.drawText(QPointF(left + x + inset, baseline), part);
    });
}

} // namespace vintrel::tabularDigits
