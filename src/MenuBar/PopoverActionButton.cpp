/*
 * Draws one action of the popover and reports the pointer to the popover view. Enter and leave
 * events go to CapturePopoverView's hover tracking. paintEvent reads back from the view which
 * action is hovered and whether the save is confirmed. Colours follow the widget's colour scheme:
 * a confirmed save is success green, discard is secondary, and the other actions are primary.
 */
#include "MenuBar/PopoverActionButton.h"

#include "Design/Surfaces/ContinuousCorners.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/PeltoSuccessGreen.h"
#include "Design/Tokens/PeltoSymbols.h"
#include "MenuBar/CapturePopoverView.h"

#include <QPainter>

namespace vintrel {

PopoverActionButton::PopoverActionButton(ThumbnailAction action, CapturePopoverView &view)
    : QAbstractButton(&view), m_action(action), m_view(view)
{
    setFocusPolicy(Qt::NoFocus);
    setToolTip(thumbnailActions::tooltip(action));
    setAccessibleName(thumbnailActions::title(action));
    setMinimumHeight(22);
    // Expanding lets the row share its space among the buttons; the 32 × 22 from sizeHint is only
    // the preferred size, and 22 is the least height.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

bool PopoverActionButton::isConfirmed() const
{
    // Only the save button reacts to the view's confirmation; every other action keeps its own
    // symbol.
    return m_action == ThumbnailAction::save && m_view.saveConfirmed();
}

QString PopoverActionButton::currentSymbol() const
{
    return isConfirmed() ? QStringLiteral("checkmark.circle.fill")
                         : thumbnailActions::symbol(m_action);
}

QColor PopoverActionButton::foreground() const
{
    const ColorScheme scheme = designContext::scheme(this);
    if (isConfirmed())
        return PeltoSuccessGreen::color(scheme);
    return m_action == ThumbnailAction::discard ? DesignColors::secondary(scheme)
                                                : DesignColors::primary(scheme);
}

QSize PopoverActionButton::sizeHint() const
{
    return QSize(32, 22);
}

void PopoverActionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = designContext::scheme(this);
    // The highlight follows the view's hovered action rather than this button's own pointer state,
    // so what is lit matches what the view reports.
    if (m_view.hovered() == m_action)
        painter.fillPath(continuousCorners::roundedRect(rect(), 6),
                         DesignColors::primary(scheme, 0.10));
    QColor color = foreground();
    // A disabled button keeps its colour at 35% of its alpha.
    if (!isEnabled())
        color.setAlphaF(color.alphaF() * 0.35);
    // A 13-point symbol, centred.
    const qreal side = 16;
    // For a 32 × 22 button the 16-point box starts at (8, 3).
    const QRectF glyph(QPointF(width() - side, height() - side) / 2, QSizeF(side, side));
    peltoSymbols::paint(painter, currentSymbol(), glyph, color);
}

void PopoverActionButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    // The view is told after the base handling, so it records this action as hovered.
    m_view.hoverEntered(m_action);
}

void PopoverActionButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_view.hoverLeft(m_action);
}

} // namespace vintrel
