/*
 * Paints a capsule button from the ButtonLook its style returns for the enabled, hovered and down
 * states, the colour scheme and the accent. A press AnimatedValue eases toward 1 while pressed and
 * back to 0 on release. paintEvent and the SoftShadow callback both blend the resting and pressed
 * looks by that value for scale, and the shadow also blends them for colour. Press ticks, content
 * opacity and enabled changes repaint both the button and its shadow.
 */
#include "Design/Controls/PeltoButton.h"

#include "Design/Surfaces/ContinuousCorners.h"
#include "Design/Surfaces/SoftShadow.h"
#include "Design/Tokens/AnimatedValue.h"
#include "Design/Tokens/DesignContext.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace vintrel {

PeltoButton::PeltoButton(const QString &text, std::unique_ptr<PeltoButtonStyle> style,
                         QWidget *parent)
    : QAbstractButton(parent), m_style(std::move(style)),
      m_press(new AnimatedValue(0, this, [this] {
          // Each tick of the press value repaints the button and its shadow, since both scale with
          // it.
          update();
          m_shadow->update();
      }))
{
    setText(text);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    // The shadow asks for its parameters through this callback, so they follow the current press,
    // hover, enabled state and opacity. At press 0.5 with scales 1 and 0.96, the capsule is 0.98
    // of the bounds and the colour lies halfway between the two shadows; blur and offset come from
    // the resting look alone.
    m_shadow = new SoftShadow(this, [this] {
        const ButtonLook rest =
            m_style->look({isEnabled(), m_hovered, false}, designContext::scheme(this),
                          designContext::accent(this));
        const ButtonLook down =
            m_style->look({isEnabled(), m_hovered, true}, designContext::scheme(this),
                          designContext::accent(this));
        const qreal p = m_press->value();
        const qreal scale = rest.scale + (down.scale - rest.scale) * p;
        QColor color = DesignColors::mix(rest.shadow, down.shadow, p);
        color = DesignColors::withOpacity(color, m_contentOpacity);
        return SoftShadow::Params{continuousCorners::capsule(scaledBounds(scale)),
                                  color,
                                  rest.shadowBlur,
                                  {0, rest.shadowOffsetY}};
    });
    // The press value follows the pressed and released signals, not isDown at paint time.
    connect(this, &QAbstractButton::pressed, this, [this] { pressChanged(true); });
    connect(this, &QAbstractButton::released, this, [this] { pressChanged(false); });
}

ButtonInteraction PeltoButton::interaction() const
{
    return {isEnabled(), m_hovered, isDown()};
}

ButtonLook PeltoButton::currentLook() const
{
    return m_style->look(interaction(), designContext::scheme(this), designContext::accent(this));
}

void PeltoButton::setContentOpacity(qreal opacity)
{
    m_contentOpacity = opacity;
    update();
    m_shadow->update();
}

QSize PeltoButton::sizeHint() const
{
    const ButtonLook look = currentLook();
    const QFontMetricsF metrics(look.font);
    const qreal width = metrics.horizontalAdvance(text()) + 2 * look.horizontalPadding;
    // A style's fixed height, when given, replaces the text height plus padding.
    const qreal height = look.fixedHeight.value_or(metrics.height() + 2 * look.verticalPadding);
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void PeltoButton::pressChanged(bool pressed)
{
    const ButtonLook look = currentLook();
    // A style with no press time jumps straight to the end value.
    if (look.pressSeconds > 0)
        m_press->animateTo(pressed ? 1 : 0, PeltoAnimation::easeOut(look.pressSeconds));
    else
        m_press->jumpTo(pressed ? 1 : 0);
}

QRectF PeltoButton::scaledBounds(qreal scale) const
{
    const QRectF bounds(rect());
    // Scales the size about the centre. 100x32 at 0.96 gives 96x30.72, offset by 2 and 0.64.
    const QSizeF size = bounds.size() * scale;
    return QRectF(bounds.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

void PeltoButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PeltoButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PeltoButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        m_shadow->update();
        // A disabled button gets a different look, so its shadow and size hint may change.
        updateGeometry();
    }
    QAbstractButton::changeEvent(event);
}

void PeltoButton::focusInEvent(QFocusEvent *event)
{
    // Only keyboard focus is shown; a click needs no ring.
    m_keyboardFocus =
        event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void PeltoButton::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = designContext::scheme(this);
    const ButtonInteraction state = interaction();
    // Colours, backing and label come from the current look, including isDown, while only the
    // scale is eased between rest and down.
    const ButtonLook look = currentLook();
    // The press eases between the resting and the pressed scale.
    const ButtonLook rest =
        m_style->look({state.enabled, state.hovered, false}, scheme, designContext::accent(this));
    const ButtonLook down =
        m_style->look({state.enabled, state.hovered, true}, scheme, designContext::accent(this));
    const qreal scale = rest.scale + (down.scale - rest.scale) * m_press->value();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Content opacity fades the fill, stroke, label and focus ring alike.
    painter.setOpacity(m_contentOpacity);
    const QRectF bounds(rect());
    painter.translate(bounds.center());
    painter.scale(scale, scale);
    painter.translate(-bounds.center());
    const QPainterPath capsule = continuousCorners::capsule(bounds);
    // Gradient runs top to bottom; material lays the wash under the scheme's material; fill uses
    // the wash alone.
    switch (look.backing) {
    case ButtonLook::Backing::gradient: {
        QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
        gradient.setColorAt(0, look.gradientTop);
        gradient.setColorAt(1, look.gradientBottom);
        painter.fillPath(capsule, gradient);
        break;
    }
    case ButtonLook::Backing::material:
        painter.fillPath(capsule, look.wash);
        painter.fillPath(capsule, DesignColors::material(look.material, scheme));
        break;
    case ButtonLook::Backing::fill:
        painter.fillPath(capsule, look.wash);
        break;
    }
    if (look.stroke.alpha() > 0)
        continuousCorners::strokeInside(painter, bounds, bounds.height() / 2, 0.5, look.stroke);
    painter.setFont(look.font);
    painter.setPen(look.label);
    painter.drawText(bounds, Qt::AlignCenter, text());
    // The ring needs focus gained from the keyboard, focus still held, and an enabled button.
    if (m_keyboardFocus && hasFocus() && state.enabled) {
        continuousCorners::strokeInside(
            painter, bounds, bounds.height() / 2, 1.5,
            DesignColors::withOpacity(designContext::accent(this), 0.5));
    }
}

} // namespace vintrel
