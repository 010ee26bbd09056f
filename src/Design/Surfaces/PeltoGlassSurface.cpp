/*
 * Draws a frosted rounded card in three layers: a shadow painted by a SoftShadow sibling beneath
 * it, the backing in its own paintEvent, and the rim from a ForegroundLayer above its children.
 * Each layer calls look() when it paints. The scheme and accent are therefore read from the design
 * context at paint time, not fixed at construction. paintBacking and paintRim are static so other
 * painters can draw the same card.
 */
#include "Design/Surfaces/PeltoGlassSurface.h"

#include "Design/Surfaces/ContinuousCorners.h"
#include "Design/Surfaces/ForegroundLayer.h"
#include "Design/Surfaces/OpaqueBacking.h"
#include "Design/Surfaces/SoftShadow.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"

#include <QLinearGradient>
#include <QPainter>

namespace vintrel {

// Tinted cards take their wash and rim from the accent. Untinted ones use white, far stronger in
// the light scheme (a 0.52 wash) than in the dark one (0.035). The shadow's strength depends on
// the scheme alone.
PeltoGlassSurface::Look PeltoGlassSurface::Look::of(ColorScheme scheme, bool tinted,
                                                    const QColor &accent)
{
    const bool dark = scheme == ColorScheme::dark;
    Look look;
    if (tinted) {
        look.fillWash = DesignColors::withOpacity(accent, dark ? 0.14 : 0.10);
        look.strokeColors = {DesignColors::withOpacity(accent, dark ? 0.38 : 0.32),
                             DesignColors::withOpacity(accent, dark ? 0.08 : 0.10)};
    } else {
        look.fillWash = DesignColors::white(dark ? 0.035 : 0.52);
        look.strokeColors = {DesignColors::white(dark ? 0.16 : 0.62),
                             DesignColors::white(dark ? 0.04 : 0.12)};
    }
    look.shadow = DesignColors::black(dark ? 0.22 : 0.05);
    return look;
}

PeltoGlassSurface::PeltoGlassSurface(qreal cornerRadius, bool tinted, QWidget *parent)
    : QWidget(parent), m_cornerRadius(cornerRadius), m_tinted(tinted)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The provider runs each time the shadow paints, so its shape follows the card's size and
    // corner radius at that moment.
    new SoftShadow(this, [this] {
        return SoftShadow::Params{continuousCorners::roundedRect(QRectF(rect()), m_cornerRadius),
                                  look().shadow,
                                  Look::shadowBlur,
                                  {0, Look::shadowOffsetY}};
    });
    new ForegroundLayer(this, [this](QPainter &painter, const QRectF &bounds) {
        paintRim(painter, bounds, m_cornerRadius, look());
    });
}

PeltoGlassSurface::Look PeltoGlassSurface::look() const
{
    return Look::of(designContext::scheme(this), m_tinted, designContext::accent(this));
}

void PeltoGlassSurface::paintBacking(QPainter &painter, const QRectF &rect, qreal radius,
                                     const Look &look, ColorScheme scheme)
{
    const QPainterPath shape = continuousCorners::roundedRect(rect, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, look.fillWash);
    painter.fillPath(shape, DesignColors::material(DesignColors::Material::ultraThin, scheme));
    painter.restore();
}

void PeltoGlassSurface::paintRim(QPainter &painter, const QRectF &rect, qreal radius,
                                 const Look &look)
{
    // The gradient spans the rectangle corner to corner, so strokeColors[0] sits at the top-left
    // and strokeColors[1] at the bottom-right, whatever the card's proportions.
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, look.strokeColors[0]);
    gradient.setColorAt(1, look.strokeColors[1]);
    continuousCorners::strokeInside(painter, rect, radius, Look::rimWidth, gradient);
}

void PeltoGlassSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ColorScheme scheme = designContext::scheme(this);
    // First an opaque base when one is needed, otherwise a 92% base over a translucent window,
    // otherwise no base at all. The wash and material then go on top in every case.
    if (opaqueBacking::needed(this)) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousCorners::roundedRect(QRectF(rect()), m_cornerRadius),
                         DesignColors::windowBackground(scheme));
    } else if (window()->testAttribute(Qt::WA_TranslucentBackground)) {
        // Over other windows, and nothing blurs them: nearly opaque, so their text cannot be
        // read through the card.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousCorners::roundedRect(QRectF(rect()), m_cornerRadius),
                         DesignColors::withOpacity(DesignColors::windowBackground(scheme), 0.92));
    }
    paintBacking(painter, QRectF(rect()), m_cornerRadius, look(), scheme);
}

} // namespace vintrel
