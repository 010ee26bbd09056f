/*
 * Paints an opaque backdrop: a diagonal gradient between two scheme colours, with two soft glows
 * placed at fixed offsets from the centre. Each glow is drawn by paintGlow as a radial gradient
 * that models a blurred disc. paint can also be called directly with any painter and rect, and it
 * clips to that rect.
 */
#include "Design/PeltoAmbientBackground.h"

#include "Design/DesignColors.h"
#include "Design/DesignContext.h"
#include "Design/PeltoGlassPalette.h"

#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace vintrel {

namespace {

// A disc of `radius` blurred by a Gaussian of deviation `sigma`, as a radial gradient: the
// intensity at distance d is the share of the blur kernel that falls inside the disc.
void paintGlow(QPainter &painter, QPointF centre, qreal diameter, qreal blur, const QColor &color)
{
    const qreal radius = diameter / 2;
    const qreal sigma = blur / 2;
    // At three standard deviations past the disc's edge the blurred intensity is close to zero, so
    // the gradient can end there.
    const qreal reach = radius + 3 * sigma;
    QRadialGradient gradient(centre, reach);
    constexpr int stops = 24;
    for (int i = 0; i <= stops; ++i) {
        const qreal d = reach * i / stops;
        // This is the normal CDF: 0.5 at d = radius. For the first glow (diameter 280, blur 70:
        // radius 140, sigma 35, reach 245) the opacity is about 1 at the centre and about 0.001 at
        // the rim.
        const qreal inside = 0.5 * std::erfc((d - radius) / (sigma * std::sqrt(2.0)));
        gradient.setColorAt(qreal(i) / stops, DesignColors::withOpacity(color, inside));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, reach, reach);
}

} // namespace

PeltoAmbientBackground::PeltoAmbientBackground(QWidget *parent) : QWidget(parent)
{
    // WA_OpaquePaintEvent holds because the gradient fills the whole rect, so Qt need not erase
    // behind it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PeltoAmbientBackground::paint(QPainter &painter, const QRectF &rect, ColorScheme scheme)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Clipping keeps the glows, which can reach past the rect, from painting outside it.
    painter.setClipRect(rect);
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, PeltoGlassPalette::ambientTop(scheme));
    gradient.setColorAt(1, PeltoGlassPalette::ambientBottom(scheme));
    painter.fillRect(rect, gradient);
    const QPointF centre = rect.center();
    paintGlow(painter, centre + QPointF(-120, -80), 280, 70, PeltoGlassPalette::glowA(scheme));
    paintGlow(painter, centre + QPointF(140, 160), 240, 80, PeltoGlassPalette::glowB(scheme));
    painter.restore();
}

void PeltoAmbientBackground::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), DesignContext::scheme(this));
}

} // namespace vintrel
