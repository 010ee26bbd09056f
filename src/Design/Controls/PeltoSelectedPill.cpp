/*
 * Paints a frosted, accent-tinted rounded rectangle, either as a widget or through the static
 * paint call for painting inside another widget. markOn rebuilds the same layers over an opaque
 * surface, so a selected item's glyph colour is chosen against the colour the pill actually shows.
 * pillTint is the tint shared by both paths.
 */
#include "Design/Controls/PeltoSelectedPill.h"

#include "Design/Surfaces/ContinuousCorners.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"

#include <QPainter>

namespace vintrel {

PeltoSelectedPill::PeltoSelectedPill(qreal cornerRadius, QWidget *parent)
    : QWidget(parent), m_cornerRadius(cornerRadius)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The pill passes mouse events through, so clicks reach the item it highlights.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

namespace {

QColor pillTint(ColorScheme scheme, const QColor &accent)
{
    // Dark schemes get a slightly stronger tint, 0.18 against 0.14.
    return DesignColors::withOpacity(accent, scheme == ColorScheme::dark ? 0.18 : 0.14);
}

} // namespace

void PeltoSelectedPill::paint(QPainter &painter, const QRectF &rect, qreal cornerRadius,
                              ColorScheme scheme, const QColor &accent, qreal opacity)
{
    const bool dark = scheme == ColorScheme::dark;
    const QPainterPath shape = continuousCorners::roundedRect(rect, cornerRadius);
    // save and restore keep the caller's painter state unchanged, including the opacity changed
    // below.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplying by the painter's current opacity lets the fade combine with any opacity the
    // caller already set.
    painter.setOpacity(painter.opacity() * opacity);
    painter.fillPath(shape, pillTint(scheme, accent));
    painter.fillPath(shape, DesignColors::material(DesignColors::Material::ultraThin, scheme));
    continuousCorners::strokeInside(painter, rect, cornerRadius, 0.5,
                                    DesignColors::withOpacity(accent, dark ? 0.28 : 0.22));
    painter.restore();
}

QColor PeltoSelectedPill::markOn(const QColor &surface, ColorScheme scheme, const QColor &accent)
{
    // The layers are composited in the same order paint draws them: the tint over the surface,
    // then the ultraThin material over that.
    const QColor pill =
        DesignColors::over(DesignColors::material(DesignColors::Material::ultraThin, scheme),
                           DesignColors::over(pillTint(scheme, accent), surface));
    return DesignColors::markOn(accent, pill);
}

void PeltoSelectedPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_cornerRadius, designContext::scheme(this),
          designContext::accent(this));
}

} // namespace vintrel
