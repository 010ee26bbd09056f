/*
 * Draws an on/off switch whose knob position is an AnimatedValue from 0 to 1. When the checked
 * state toggles, the value moves to the new end: animated if the switch is visible, set at once if
 * not. Each repaint reads the value to blend the track from the off colour to the accent and to
 * place the knob.
 */
#include "Design/Controls/PeltoSwitch.h"

#include "Design/Surfaces/ContinuousCorners.h"
#include "Design/Tokens/AnimatedValue.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/PeltoMotion.h"

#include <QPainter>

#include <algorithm>

namespace vintrel {

PeltoSwitch::PeltoSwitch(QWidget *parent)
    : QAbstractButton(parent), m_knob(new AnimatedValue(0, this, [this] { update(); }))
{
    setCheckable(true);
    setFixedSize(size);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        // A hidden switch jumps straight to its end, so it never shows a leftover animation when
        // it becomes visible.
        if (isVisible())
            m_knob->animateTo(on ? 1 : 0, PeltoMotion::selection(designContext::reduceMotion()));
        else
            m_knob->jumpTo(on ? 1 : 0);
    });
}

qreal PeltoSwitch::knobPosition() const
{
    return m_knob->value();
}

void PeltoSwitch::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = designContext::scheme(this);
    const bool dark = scheme == ColorScheme::dark;
    // The clamped value only drives the colour blend and the stroke.
    const qreal on = std::clamp(m_knob->value(), 0.0, 1.0);
    const QRectF track(rect());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);
    // Off, the bare track's edge shows on the window's background (and so does the white
    // knob on the track): the design's faint tint, in the lightness that takes.
    const QColor background = DesignColors::windowBackground(scheme);
    const QColor off = DesignColors::markOn(
        DesignColors::over(dark ? DesignColors::white(0.16) : DesignColors::black(0.10),
                           background),
        background);
    painter.fillPath(continuousCorners::capsule(track),
                     DesignColors::mix(off, designContext::accent(this), on));
    continuousCorners::strokeInside(painter, track, track.height() / 2, 0.5,
                                    DesignColors::black(dark ? 0.25 : 0.06 * (1 - on)));
    const qreal inset = 1.5;
    const qreal knob = track.height() - 2 * inset;
    // With the 32 x 18 size the knob is 15 across and travels 32 - 3 - 15 = 14, so its left edge
    // runs from 1.5 to 15.5.
    const qreal travel = track.width() - 2 * inset - knob;
    const QRectF knobRect(track.left() + inset + travel * m_knob->value(), track.top() + inset,
                          knob, knob);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesignColors::black(0.12));
    // The shadow is the knob's circle moved 0.6 down and grown by 0.3 on each side.
    painter.drawEllipse(knobRect.translated(0, 0.6).adjusted(-0.3, -0.3, 0.3, 0.3));
    painter.setBrush(QColor(255, 255, 255));
    painter.drawEllipse(knobRect);
    // The focus ring is drawn last, so it sits over the knob.
    if (hasFocus()) {
        continuousCorners::strokeInside(
            painter, track, track.height() / 2, 1.5,
            DesignColors::withOpacity(designContext::accent(this), 0.5));
    }
}

} // namespace vintrel
