/*
 * Draws a fixed-size round icon well as three stacked layers: a white base, a thin frosted
 * material and a faint rim, with one named symbol centred on top. Its size comes from the iconWell
 * metric, and its colours follow the widget's colour scheme each time it paints.
 */
#include "Design/Controls/PeltoIconWell.h"

#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/PeltoGlassMetrics.h"
#include "Design/Tokens/PeltoSymbols.h"

#include <QPainter>

namespace vintrel {

PeltoIconWell::PeltoIconWell(const QString &systemImage, QWidget *parent)
    : QWidget(parent), m_systemImage(systemImage)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Taking the fixed size from sizeHint keeps the widget and its layout hint equal to the
    // iconWell metric.
    setFixedSize(sizeHint());
}

QSize PeltoIconWell::sizeHint() const
{
    const int side = int(PeltoGlassMetrics::iconWell);
    return QSize(side, side);
}

void PeltoIconWell::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = designContext::scheme(this);
    const bool dark = scheme == ColorScheme::dark;
    const QRectF bounds(rect());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesignColors::white(dark ? 0.06 : 0.70));
    painter.drawEllipse(bounds);
    painter.setBrush(DesignColors::material(DesignColors::Material::thin, scheme));
    painter.drawEllipse(bounds);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(DesignColors::white(dark ? 0.12 : 0.45), 0.5));
    // Insetting by a quarter pixel keeps the whole 0.5-wide rim inside the widget's bounds, so the
    // edge is not clipped.
    painter.drawEllipse(bounds.adjusted(0.25, 0.25, -0.25, -0.25));
    // The glyph box is a fixed 19 x 19, centred on the well.
    const qreal side = 19;
    peltoSymbols::paint(painter, m_systemImage,
                        QRectF(bounds.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                        DesignColors::secondary(scheme));
}

} // namespace vintrel
