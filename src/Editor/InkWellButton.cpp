/*
 * Draws the colour well and opens the ink palette from it. The well keeps one copy of the
 * InkBinding and hands another to the palette it creates. The palette's reports pass through
 * m_onChange unchanged. A click toggles the popover based on its visibility alone. inkChanged() is
 * the path for outside changes: it refreshes the tooltip and accessible name, redraws the chip,
 * and then passes the change on to the palette so it can re-mark a swatch and report.
 */
#include "Editor/InkWellButton.h"

#include "Design/Surfaces/ContinuousCorners.h"
#include "Design/Surfaces/PeltoChromeBar.h"
#include "Design/Tokens/AnimatedValue.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/PeltoAnimation.h"
#include "Editor/EditorPopover.h"
#include "Markup/HexColor.h"

#include <QPainter>

namespace vintrel {

InkWellButton::InkWellButton(InkBinding ink, std::function<void(const QColor &)> onChange,
                             QWidget *parent)
    : QAbstractButton(parent), m_ink(std::move(ink)), m_onChange(std::move(onChange)),
      m_palette(new InkPaletteView(m_ink, [this](const QColor &color) { m_onChange(color); })),
      m_popover(new EditorPopover(m_palette, this, 4)),
      m_hover(new AnimatedValue(0, this, [this] { update(); }))
{
    setObjectName(QStringLiteral("inkWell"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    // clicked is connected to toggle(), so a click either opens the palette or closes it.
    connect(this, &QAbstractButton::clicked, this, &InkWellButton::toggle);
    updateTexts();
}

InkWellButton::~InkWellButton() = default;

bool InkWellButton::isOpen() const
{
    // Openness is read from the popover itself, so a popover dismissed some other way counts as
    // closed.
    return m_popover->isVisible();
}

void InkWellButton::toggle()
{
    if (isOpen())
        m_popover->dismiss();
    else
        m_popover->showBelow(this);
}

void InkWellButton::inkChanged()
{
    updateTexts();
    update();
    m_palette->inkChanged();
}

void InkWellButton::updateTexts()
{
    const QString hex = peltoHex(m_ink.get());
    setToolTip(tr("Colour — %1").arg(hex));
    setAccessibleName(tr("Colour %1").arg(hex));
}

void InkWellButton::enterEvent(QEnterEvent *event)
{
    m_hover->animateTo(1, PeltoAnimation::easeOut(0.12));
    QAbstractButton::enterEvent(event);
}

void InkWellButton::leaveEvent(QEvent *event)
{
    m_hover->animateTo(0, PeltoAnimation::easeOut(0.12));
    QAbstractButton::leaveEvent(event);
}

void InkWellButton::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = designContext::scheme(this);
    const bool dark = scheme == ColorScheme::dark;
    const qreal hover = m_hover->value();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // Hover grows the well by up to 4 per cent about its centre: 28 becomes 29.12 at full hover.
    const qreal scale = 1 + 0.04 * hover;
    painter.translate(bounds.center());
    painter.scale(scale, scale);
    painter.translate(-bounds.center());

    const QPainterPath plate = continuousCorners::roundedRect(bounds, 8);
    const QColor wash = DesignColors::white(dark ? 0.05 : 0.55);
    const QColor material = DesignColors::material(DesignColors::Material::ultraThin, scheme);
    painter.fillPath(plate, wash);
    painter.fillPath(plate, material);

    // An inset of 3 on each side leaves a 22 by 22 chip with corners of 6 inside the 28 well.
    const QRectF chip = bounds.adjusted(3, 3, -3, -3);
    const QColor ink = m_ink.get();
    painter.fillPath(continuousCorners::roundedRect(chip, 6), ink);
    continuousCorners::strokeInside(painter, chip, 6, 0.5, DesignColors::white(dark ? 0.22 : 0.55));
    // The well stands on the properties strip, and its plate is all but the strip's colour:
    // the chip's edge is seen against both.
    const QColor strip = PeltoChromeBar::fill(scheme);
    const QColor plateColor = DesignColors::over(material, DesignColors::over(wash, strip));
    // The edge strengthens from 0.2 to 0.45 opacity as hover goes from 0 to 1.
    const QColor edge = DesignColors::primary(scheme, 0.2 + 0.25 * hover);
    // An outline is drawn if the ink falls below 3:1 against either the plate or the strip;
    // otherwise the plain edge is used.
    if (const auto outline = inkOutlineOn(ink, {plateColor, strip}, edge)) {
        continuousCorners::strokeInside(painter, chip, 6, 1, *outline);
    } else {
        painter.setPen(QPen(edge, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(continuousCorners::roundedRect(chip, 6));
    }

    // The plate's rim is drawn last, so it lies over the chip's strokes.
    continuousCorners::strokeInside(painter, bounds, 8, 0.5,
                                    DesignColors::white(dark ? 0.1 : 0.35));
}

} // namespace vintrel
