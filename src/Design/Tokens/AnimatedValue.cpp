/*
 * The QVariantAnimation serves only as a linear clock running from 0 to 1 over the delay plus the
 * curve's duration. On each valueChanged, m_value is worked out from the elapsed time, the stored
 * delay and the PeltoAnimation curve, and then onStep is called. animateTo starts from the present
 * value, so a new target mid-run carries on without a jump.
 */
#include "Design/Tokens/AnimatedValue.h"

#include <cmath>

namespace vintrel {

AnimatedValue::AnimatedValue(qreal initial, QObject *owner, std::function<void()> onStep)
    : QObject(owner), m_value(initial), m_target(initial), m_onStep(std::move(onStep))
{
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    QObject::connect(&m_animation, &QVariantAnimation::valueChanged, this,
                     [this](const QVariant &) {
                         // A delay is the front part of a longer run, held at the start value.
                         const int total = m_animation.duration();
                         const int elapsed = m_animation.currentTime();
                         if (elapsed < m_delayMs) {
                             m_value = m_from;
                         } else {
                             // Example: a 300 ms curve with a 100 ms delay gives a total of 400.
                             // At 250 ms elapsed the curve is read at (250-100)/300 = 0.5. The max
                             // keeps span from reaching zero.
                             const qreal span = std::max(1, total - m_delayMs);
                             const qreal eased = m_curve.valueAt((elapsed - m_delayMs) / span);
                             m_value = m_from + (m_target - m_from) * eased;
                         }
                         // At the end the value is set to exactly the target, so easing arithmetic
                         // cannot leave it short.
                         if (m_animation.currentTime() >= total)
                             m_value = m_target;
                         m_onStep();
                     });
}

void AnimatedValue::jumpTo(qreal target)
{
    m_animation.stop();
    m_target = target;
    if (m_value != target) {
        m_value = target;
        m_onStep();
    }
}

void AnimatedValue::animateTo(qreal target, const PeltoAnimation &curve, double delaySeconds)
{
    // Nothing restarts when the target is unchanged and the value is either already there or on
    // its way.
    if (target == m_target && (m_value == target || isRunning()))
        return;
    m_animation.stop();
    m_target = target;
    // Negative delays count as zero; 0.25 s becomes 250 ms.
    m_delayMs = int(std::lround(std::max(0.0, delaySeconds) * 1000));
    m_from = m_value;
    m_curve = curve;
    m_animation.setDuration(std::max(1, curve.durationMs() + m_delayMs));
    m_animation.setEasingCurve(QEasingCurve::Linear);
    m_animation.start();
}

bool AnimatedValue::isRunning() const
{
    return m_animation.state() == QAbstractAnimation::Running;
}

void AnimatedValue::seek(double seconds)
{
    if (m_animation.state() == QAbstractAnimation::Stopped)
        return;
    m_animation.setCurrentTime(int(std::lround(seconds * 1000)));
}

} // namespace vintrel
