/*
 * Draws a fixed-size tool button with a rounded rectangle whose colours come from
 * PeltoToolChipStyle::look. Two AnimatedValues, hover and press, repaint the chip on each change.
 * paintEvent blends the resting look into the lit look by the hover value and scales the chip
 * about its centre by the press value. It shows the symbol if one is set and the button text
 * otherwise.
 */
#include "Design/Controls/PeltoToolChip.h"

#include "Design/Surfaces/ContinuousCorners.h"
#include "Design/Surfaces/PeltoChromeBar.h"
#include "Design/Tokens/AnimatedValue.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/PeltoMotion.h"
#include "Design/Tokens/PeltoSymbols.h"

#include <QPainter>

namespace vintrel {

PeltoToolChipStyle::Look PeltoToolChipStyle::look(bool hovered, bool pressed, ColorScheme scheme,
                                                  const QColor &accent) const
{
    const bool dark = scheme == ColorScheme::dark;
    Look look;
    // A selected chip ignores hover: its fill, label and stroke depend only on the scheme and the
    // accent.
    if (selected) {
        look.fill = DesignColors::withOpacity(accent, dark ? 0.22 : 0.16);
        // The label colour is chosen against the fill laid over the chrome bar's fill, which is
        // the colour the chip shows on its bar.
        look.label = DesignColors::markOn(
            accent, DesignColors::over(look.fill, PeltoChromeBar::fill(scheme)));
        look.stroke = DesignColors::withOpacity(accent, dark ? 0.35 : 0.28);
    } else {
        look.fill = DesignColors::primary(scheme, hovered ? 0.06 : 0.0);
        look.label = DesignColors::primary(scheme, hovered ? 0.95 : 0.82);
        look.stroke = Qt::transparent;
    }
    // Only pressed changes the scale, to 0.96.
    look.scale = pressed ? 0.96 : 1.0;
    return look;
}

PeltoToolChip::PeltoToolChip(const QString &symbol, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol),
      m_hover(new AnimatedValue(0, this, [this] { update(); })),
      m_press(new AnimatedValue(0, this, [this] { update(); }))
{
    setFixedSize(PeltoToolChipStyle::size);
    setFont(designFont::system(13, QFont::Medium));
    setCursor(Qt::ArrowCursor);
    // WA_Hover makes the widget receive the enter and leave events that drive the hover animation.
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::pressed, this,
            [this] { m_press->animateTo(1, PeltoMotion::press()); });
    connect(this, &QAbstractButton::released, this,
            [this] { m_press->animateTo(0, PeltoMotion::press()); });
}

void PeltoToolChip::setSelected(bool selected)
{
    // Each setter returns early when nothing changes, so it does not repaint needlessly.
    if (m_style.selected == selected)
        return;
    m_style.selected = selected;
    update();
}

void PeltoToolChip::setSymbol(const QString &symbol)
{
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    update();
}

void PeltoToolChip::setTint(std::optional<QColor> tint)
{
    if (m_tint == tint)
        return;
    m_tint = tint;
    update();
}

QSize PeltoToolChip::sizeHint() const
{
    return PeltoToolChipStyle::size;
}

void PeltoToolChip::setHovered(bool hovered)
{
    m_hovered = hovered;
    // m_hovered changes at once, while the drawn highlight follows the animation.
    m_hover->animateTo(hovered ? 1 : 0, PeltoMotion::press());
}

void PeltoToolChip::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void PeltoToolChip::leaveEvent(QEvent *event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

bool PeltoToolChip::hitButton(const QPoint &pos) const
{
    // Adding half a pixel tests the centre of the pixel under the pointer, so clicks on the
    // rounded corners outside the shape do not count.
    return continuousCorners::roundedRect(QRectF(rect()), PeltoToolChipStyle::cornerRadius)
        .contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void PeltoToolChip::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = designContext::scheme(this);
    const QColor accent = designContext::accent(this);
    const auto rest = m_style.look(false, false, scheme, accent);
    // The lit look supplies both the hovered colours and the pressed scale, so hover and press can
    // each be blended on their own.
    const auto lit = m_style.look(true, true, scheme, accent);
    const qreal hover = m_hover->value();
    const QColor fill = DesignColors::mix(rest.fill, lit.fill, hover);
    QColor label = DesignColors::mix(rest.label, lit.label, hover);
    // The tint replaces the blended label only while the chip is not selected.
    if (m_tint && !m_style.selected)
        label = *m_tint;
    // For example, halfway through the press animation the scale is 1 + (0.96 - 1) * 0.5 = 0.98.
    const qreal scale = 1 + (lit.scale - 1) * m_press->value();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // The translate, scale and translate steps scale the painting about the chip's centre, not its
    // top-left corner.
    painter.translate(bounds.center());
    painter.scale(scale, scale);
    painter.translate(-bounds.center());
    painter.fillPath(continuousCorners::roundedRect(bounds, PeltoToolChipStyle::cornerRadius),
                     fill);
    // Only the selected look has a visible stroke.
    if (rest.stroke.alpha() > 0)
        continuousCorners::strokeInside(painter, bounds, PeltoToolChipStyle::cornerRadius, 0.5,
                                        rest.stroke);
    if (!m_symbol.isEmpty()) {
        const qreal side = 15;
        peltoSymbols::paint(
            painter, m_symbol,
            QRectF(bounds.center() - QPointF(side / 2, side / 2), QSizeF(side, side)), label);
    } else {
        painter.setPen(label);
        painter.setFont(font());
        painter.drawText(bounds, Qt::AlignCenter, text());
    }
}

} // namespace vintrel
