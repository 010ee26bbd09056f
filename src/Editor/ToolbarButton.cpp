/*
 * Draws an icon-only toolbar button: a rounded wash that fades in on hover and darkens while
 * pressed, with the symbol centred on top in either a tint or the default ink. Hover changes
 * animate through m_hover; setSymbol and setTint just repaint. The size is fixed from sizeHint at
 * construction, so later changes to the hint do not resize it.
 */
#include "Editor/ToolbarButton.h"

#include "Design/Surfaces/ContinuousCorners.h"
#include "Design/Tokens/AnimatedValue.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/PeltoMotion.h"
#include "Design/Tokens/PeltoSymbols.h"

#include <QPainter>

namespace vintrel {

ToolbarButton::ToolbarButton(const QString &title, const QString &symbol, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol),
      m_hover(new AnimatedValue(0, this, [this] { update(); }))
{
    setText(title);
    // The title is given as the accessible name because paintEvent draws only the symbol, never
    // the text.
    setAccessibleName(title);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setFixedSize(sizeHint());
}

void ToolbarButton::setSymbol(const QString &symbol)
{
    // An unchanged value returns early to skip a needless repaint.
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    update();
}

void ToolbarButton::setTint(std::optional<QColor> tint)
{
    if (tint == m_tint)
        return;
    m_tint = tint;
    update();
}

void ToolbarButton::enterEvent(QEnterEvent *event)
{
    m_hover->animateTo(1, PeltoMotion::press());
    QAbstractButton::enterEvent(event);
}

void ToolbarButton::leaveEvent(QEvent *event)
{
    m_hover->animateTo(0, PeltoMotion::press());
    QAbstractButton::leaveEvent(event);
}

void ToolbarButton::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = designContext::scheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // A disabled button ignores hover. Pressed shows a fixed 0.12 wash, while hover ramps up to
    // 0.07.
    const qreal lit = isEnabled() ? m_hover->value() : 0;
    if (lit > 0 || isDown()) {
        const qreal opacity = isDown() ? 0.12 : 0.07 * lit;
        painter.fillPath(continuousCorners::roundedRect(bounds, 7),
                         DesignColors::primary(scheme, opacity));
    }
    QColor ink = m_tint.value_or(DesignColors::primary(scheme, 0.85));
    // Disabled ink overrides any tint.
    if (!isEnabled())
        ink = DesignColors::primary(scheme, 0.25);
    const qreal side = 16;
    peltoSymbols::paint(painter, m_symbol,
                        QRectF(bounds.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                        ink);
}

} // namespace vintrel
