#pragma once

#include "Design/Tokens/PeltoAnimation.h"

#include <QObject>
#include <QVariantAnimation>

#include <functional>

namespace vintrel {

// A number that moves to each new target along a curve, and tells its owner every step.
class AnimatedValue : public QObject {
public:
    AnimatedValue(qreal initial, QObject *owner, std::function<void()> onStep);

    qreal value() const { return m_value; }
    qreal target() const { return m_target; }
    // Moves to `target` along `curve`, starting after `delaySeconds`.
    void animateTo(qreal target, const PeltoAnimation &curve, double delaySeconds = 0);
    // Stops any motion and takes `target` at once.
    void jumpTo(qreal target);
    bool isRunning() const;
    // Places a running animation at `seconds` from its start; for tests and rendering.
    void seek(double seconds);

private:
    QVariantAnimation m_animation;
    qreal m_value;
    qreal m_target;
    qreal m_from = 0;
    PeltoAnimation m_curve = PeltoAnimation::easeOut(0);
    int m_delayMs = 0;
    std::function<void()> m_onStep;
};

} // namespace vintrel
