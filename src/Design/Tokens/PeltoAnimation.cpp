/*
 * Builds the interface's animation curves and turns them into durations and Qt easing curves. A
 * spring is a damped oscillator: its response sets the undamped period, and the damping fraction
 * sets the decay. duration() is the time for the oscillation's envelope to fall below a
 * thousandth. valueAt() evaluates the spring formula directly, while easingCurve() approximates it
 * with Bézier segments for QVariantAnimation. The eases are each a single cubic Bézier.
 */
#include "Design/Tokens/PeltoAnimation.h"

#include <QPointF>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vintrel {

namespace {

// Qt's spline easing overruns its buffers past about ten segments; eight follow a spring's
// swing closely enough.
constexpr int springSegments = 8;

// The ease-out control points of the usual CSS-like curve.
constexpr QPointF easeOutControl1(0.0, 0.0);
constexpr QPointF easeOutControl2(0.58, 1.0);
constexpr QPointF easeInControl1(0.42, 0.0);
constexpr QPointF easeInControl2(1.0, 1.0);

// The response is the undamped period in seconds, with a floor of 1 ms so the division stays
// finite; for example, a response of 0.5 gives about 12.57 rad/s.
double naturalFrequency(double response)
{
    return 2 * std::numbers::pi / std::max(response, 1e-3);
}

} // namespace

PeltoAnimation PeltoAnimation::spring(double response, double dampingFraction, double blendDuration)
{
    // Clamping to 0.01–1 means the motion is always either underdamped or critical, so no
    // overdamped formula is needed.
    return PeltoAnimation(Kind::spring, response, std::clamp(dampingFraction, 0.01, 1.0),
                          blendDuration);
}

PeltoAnimation PeltoAnimation::easeOut(double duration)
{
    // A negative length becomes 0.
    return PeltoAnimation(Kind::easeOut, std::max(duration, 0.0), 1.0, 0);
}

PeltoAnimation PeltoAnimation::easeIn(double duration)
{
    return PeltoAnimation(Kind::easeIn, std::max(duration, 0.0), 1.0, 0);
}

double PeltoAnimation::springPosition(double t) const
{
    const double w0 = naturalFrequency(m_response);
    // Critically damped closed form, which rises to 1 with no overshoot.
    if (m_damping >= 1.0)
        return 1 - std::exp(-w0 * t) * (1 + w0 * t);
    // Underdamped case: `a` is the decay rate and `b` the damped angular frequency.
    const double a = m_damping * w0;
    const double b = w0 * std::sqrt(1 - m_damping * m_damping);
    return 1 - std::exp(-a * t) * (std::cos(b * t) + a / b * std::sin(b * t));
}

double PeltoAnimation::springVelocity(double t) const
{
    const double w0 = naturalFrequency(m_response);
    if (m_damping >= 1.0)
        return w0 * w0 * t * std::exp(-w0 * t);
    const double a = m_damping * w0;
    const double b = w0 * std::sqrt(1 - m_damping * m_damping);
    return std::exp(-a * t) * (w0 * w0 / b) * std::sin(b * t);
}

double PeltoAnimation::duration() const
{
    if (m_kind != Kind::spring)
        return m_response;
    const double w0 = naturalFrequency(m_response);
    const double a = m_damping * w0;
    // With critical damping, the envelope (1 + w0·t) is bounded generously by taking t as 1.
    double amplitude = 1 + w0 * 1.0; // critical damping's bound, generous
    if (m_damping < 1.0) {
        const double b = w0 * std::sqrt(1 - m_damping * m_damping);
        amplitude = std::sqrt(1 + (a / b) * (a / b));
    }
    // Solves amplitude·e^(−a·t) = 1/1000 for t; for example, response 0.5 and damping 1 give a ≈
    // 12.57, amplitude ≈ 13.57 and t ≈ ln(13566)/12.57 ≈ 0.76 s.
    return std::log(1000 * amplitude) / a;
}

int PeltoAnimation::durationMs() const
{
    return int(std::lround(duration() * 1000));
}

double PeltoAnimation::valueAt(double progress) const
{
    progress = std::clamp(progress, 0.0, 1.0);
    if (m_kind != Kind::spring)
        return easingCurve().valueForProgress(progress);
    // Returns exactly 1 at the end, so the residual of up to a thousandth never shows as a final
    // offset.
    if (progress >= 1.0)
        return 1.0;
    return springPosition(progress * duration());
}

QEasingCurve PeltoAnimation::easingCurve() const
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    if (m_kind == Kind::easeOut) {
        curve.addCubicBezierSegment(easeOutControl1, easeOutControl2, QPointF(1, 1));
        return curve;
    }
    if (m_kind == Kind::easeIn) {
        curve.addCubicBezierSegment(easeInControl1, easeInControl2, QPointF(1, 1));
        return curve;
    }
    // Hermite pieces of the spring's motion, each turned into one cubic segment.
    const double total = duration();
    // Each segment is a Hermite piece: slopes are multiplied by `total` to turn per-second rates
    // into per-progress slopes, and the control points sit a third of a step along them. The last
    // end is pinned to (1, 1) with zero slope.
    const double step = 1.0 / springSegments;
    for (int i = 0; i < springSegments; ++i) {
        const double p0 = i * step;
        const double p1 = (i + 1) * step;
        const double y0 = springPosition(p0 * total);
        const double y1 = i + 1 == springSegments ? 1.0 : springPosition(p1 * total);
        const double m0 = springVelocity(p0 * total) * total;
        const double m1 = i + 1 == springSegments ? 0.0 : springVelocity(p1 * total) * total;
        curve.addCubicBezierSegment(QPointF(p0 + step / 3, y0 + m0 * step / 3),
                                    QPointF(p1 - step / 3, y1 - m1 * step / 3), QPointF(p1, y1));
    }
    return curve;
}

void PeltoAnimation::applyTo(QVariantAnimation &animation) const
{
    // The floor of 1 ms keeps a zero-length ease from getting a zero duration.
    animation.setDuration(std::max(1, durationMs()));
    animation.setEasingCurve(easingCurve());
}

} // namespace vintrel
