#pragma once

#include "Design/Tokens/ColorScheme.h"

#include <QWidget>

namespace vintrel {

// The highlight behind a selected item: a frosted, accent-tinted rounded rectangle.
class PeltoSelectedPill : public QWidget {
public:
    explicit PeltoSelectedPill(qreal cornerRadius = 7, QWidget *parent = nullptr);

    qreal cornerRadius() const { return m_cornerRadius; }
    // Paints the pill into `rect`; `opacity` fades all of it.
    static void paint(QPainter &painter, const QRectF &rect, qreal cornerRadius, ColorScheme scheme,
                      const QColor &accent, qreal opacity = 1);
    // The accent as the glyph of the item the pill marks, on the pill laid over the opaque
    // `surface`: it must tell the selected item apart.
    static QColor markOn(const QColor &surface, ColorScheme scheme, const QColor &accent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_cornerRadius;
};

} // namespace vintrel
