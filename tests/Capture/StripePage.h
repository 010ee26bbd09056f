#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>

#include <optional>
#include <vector>

namespace vintrel::testing {

// A tall page of numbered stripes, drawn at `scale` pixels per point. Each stripe is 24 points
// high: a one-point black rule at its top, then its number as seven cells, red for a set bit
// and blue for a clear one, on a light band. A plain white margin 24 points wide runs down the
// left edge, so a page's left column never tells pages apart, and a blank white band 16 points
// high follows every fifth stripe.
struct StripePage {
    static constexpr int stripePoints = 24;
    static constexpr int bandPoints = 16;
    static constexpr int marginPoints = 24;
    static constexpr int bits = 7;

    static QImage draw(int widthPoints, int stripes, int scale = 1)
    {
        int heightPoints = 0;
        for (int n = 0; n < stripes; ++n)
            heightPoints += stripePoints + (n % 5 == 4 ? bandPoints : 0);
        QImage page(widthPoints * scale, heightPoints * scale, QImage::Format_ARGB32_Premultiplied);
        page.fill(Qt::white);
        QPainter p(&page);
        p.scale(scale, scale);
        const int cellWidth = (widthPoints - marginPoints) / (bits + 1);
        int top = 0;
        for (int n = 0; n < stripes; ++n) {
            p.fillRect(marginPoints, top, widthPoints - marginPoints, stripePoints,
                       QColor(235, 235, 225));
            p.fillRect(marginPoints, top, widthPoints - marginPoints, 1, Qt::black);
            for (int bit = 0; bit < bits; ++bit) {
                const QColor colour = (n >> bit & 1) ? QColor(200, 30, 30) : QColor(30, 40, 200);
                p.fillRect(marginPoints + cellWidth / 2 + bit * cellWidth, top + 4, cellWidth - 4,
                           stripePoints - 8, colour);
            }
            top += stripePoints;
            if (n % 5 == 4)
                top += bandPoints; // left white
        }
        return page;
    }
};

} // namespace vintrel::testing
