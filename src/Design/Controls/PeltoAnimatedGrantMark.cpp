/*
 * Plays a grant mark's entrance: a translucent green disc with a ring scales up from 35% and fades
 * in on a spring, and after 0.08 s a checkmark strokes itself in on an ease-out. stateAt turns
 * seconds since the start into those three values. A QVariantAnimation counts seconds from 0 to
 * settleSeconds; each tick stores stateAt in m_state and repaints, and paintEvent only reads
 * m_state.
 */
#include "Design/Controls/PeltoAnimatedGrantMark.h"

#include "Design/Controls/PeltoAnimatedCheckmark.h"
#include "Design/Surfaces/ContinuousCorners.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/PeltoAnimation.h"
#include "Design/Tokens/PeltoSuccessGreen.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vintrel {

namespace {

const PeltoAnimation &ringSpring()
{
    static const PeltoAnimation spring = PeltoAnimation::spring(0.42, 0.62, 0);
    return spring;
}

const PeltoAnimation &checkCurve()
{
    static const PeltoAnimation curve = PeltoAnimation::easeOut(0.38);
    return curve;
}

constexpr double checkDelay = 0.08;

// Maps seconds since the start to a curve's value: 0 before the delay, and the input holds at 1
// past the duration. With the 0.38 s check curve and a 0.08 delay, 0.27 seconds gives
// valueAt(0.5).
double fraction(double seconds, const PeltoAnimation &curve, double delay = 0)
{
    const double t = seconds - delay;
    if (t <= 0)
        return 0;
    return curve.valueAt(std::min(1.0, t / curve.duration()));
}

} // namespace

PeltoAnimatedGrantMark::Dimensions PeltoAnimatedGrantMark::dimensions(Size size)
{
    return size == Size::large ? Dimensions{52, 26, 1.5, 3.0} : Dimensions{36, 18, 1.0, 2.5};
}

PeltoAnimatedGrantMark::State PeltoAnimatedGrantMark::stateAt(double seconds)
{
    const double ring = fraction(seconds, ringSpring());
    State state;
    // Scale maps the ring value linearly from 0.35 to 1, so ring 0.5 gives 0.675. Opacity takes
    // the same value clamped to 0..1.
    state.ringScale = 0.35 + (1 - 0.35) * ring;
    state.ringOpacity = std::clamp(ring, 0.0, 1.0);
    state.checkTrim = fraction(seconds, checkCurve(), checkDelay);
    return state;
}

double PeltoAnimatedGrantMark::settleSeconds()
{
    // The later of the ring's own end and the check's 0.08 s delay plus its duration.
    return std::max(ringSpring().duration(), checkDelay + checkCurve().duration());
}

PeltoAnimatedGrantMark::PeltoAnimatedGrantMark(Size size, QWidget *parent)
    : QWidget(parent), m_size(size)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
    m_clock.setStartValue(0.0);
    m_clock.setEndValue(settleSeconds());
    // The clock's value is in seconds; its duration is that span rounded up to whole milliseconds.
    m_clock.setDuration(int(std::ceil(settleSeconds() * 1000)));
    connect(&m_clock, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_state = stateAt(value.toDouble());
        update();
    });
    connect(&m_clock, &QVariantAnimation::finished, this, [this] {
        // On finish the state is set to its settled values, so the last frame does not rest on the
        // final tick's value.
        m_state = stateAt(settleSeconds());
        update();
    });
}

QSize PeltoAnimatedGrantMark::sizeHint() const
{
    const int side = int(dimensions(m_size).diameter);
    return QSize(side, side);
}

void PeltoAnimatedGrantMark::runAnimation()
{
    m_clock.stop();
    m_state = State{};
    update();
    m_clock.start();
}

void PeltoAnimatedGrantMark::seek(double seconds)
{
    // Only a running clock is moved; a stopped one stays stopped, and the state is set directly
    // either way.
    if (m_clock.state() != QAbstractAnimation::Stopped)
        m_clock.setCurrentTime(int(std::lround(seconds * 1000)));
    m_state = stateAt(seconds);
    update();
}

void PeltoAnimatedGrantMark::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    runAnimation();
}

void PeltoAnimatedGrantMark::paintEvent(QPaintEvent *)
{
    const Dimensions d = dimensions(m_size);
    const QColor green = PeltoSuccessGreen::color(designContext::scheme(this));
    const QRectF bounds(rect());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.save();
    // Scaling about the centre makes the ring grow from the middle. The checkmark is drawn after
    // restore, so it is neither scaled nor faded with the ring.
    painter.translate(bounds.center());
    painter.scale(m_state.ringScale, m_state.ringScale);
    painter.translate(-bounds.center());
    painter.setOpacity(std::clamp(m_state.ringOpacity, 0.0, 1.0));
    const QRectF disc(bounds.center() - QPointF(d.diameter / 2, d.diameter / 2),
                      QSizeF(d.diameter, d.diameter));
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesignColors::withOpacity(green, 0.14));
    painter.drawEllipse(disc);
    continuousCorners::strokeInside(painter, disc, d.diameter / 2, d.ringStroke,
                                    DesignColors::withOpacity(green, 0.28));
    painter.restore();
    const QRectF check(bounds.center() - QPointF(d.checkmark / 2, d.checkmark / 2),
                       QSizeF(d.checkmark, d.checkmark));
    PeltoAnimatedCheckmark::paint(painter, check, m_state.checkTrim, d.checkStroke, green);
}

} // namespace vintrel
