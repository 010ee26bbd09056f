#pragma once

#include <QEasingCurve>

class QVariantAnimation;

namespace vintrel {

// One animation curve of the interface: a damped spring given by its response and damping
// fraction, or an ease-out or ease-in of a fixed duration. Springs settle rather than end, so their
// duration is the time until they stay within a thousandth of the target.
class PeltoAnimation {
public:
    enum class Kind { spring, easeOut, easeIn };

    static PeltoAnimation spring(double response, double dampingFraction, double blendDuration = 0);
    static PeltoAnimation easeOut(double duration);
    // Starts slowly and ends at full speed: for things that leave.
    static PeltoAnimation easeIn(double duration);

    Kind kind() const { return m_kind; }
    double response() const { return m_response; }
    double dampingFraction() const { return m_damping; }
    double blendDuration() const { return m_blend; }
    // Seconds: the ease's length, or the spring's settling time.
    double duration() const;
    int durationMs() const;

    // The eased fraction at `progress` (0 to 1 of duration()). A spring may overshoot 1.
    double valueAt(double progress) const;
    // The same curve for Qt's animations.
    QEasingCurve easingCurve() const;
    // Gives `animation` this curve and duration.
    void applyTo(QVariantAnimation &animation) const;

    bool operator==(const PeltoAnimation &other) const = default;

private:
    PeltoAnimation(Kind kind, double response, double damping, double blend)
        : m_kind(kind), m_response(response), m_damping(damping), m_blend(blend)
    {
    }
    // The spring's position (0 at rest, 1 at target) and speed at `seconds`.
    double springPosition(double seconds) const;
    double springVelocity(double seconds) const;

    Kind m_kind;
    double m_response; // the ease's duration for easeOut and easeIn
    double m_damping;
    double m_blend;
};

} // namespace vintrel
