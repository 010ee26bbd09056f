#pragma once

#include "Design/Confetti/ConfettiField.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace vintrel {

// The confetti of one screen. It bursts once, on the first layout in which it is larger than
// 8 x 8, from an emitter at its centre and one near its top edge.
class ConfettiEmitterView : public QWidget {
public:
    enum class Clock { live, manual };

    explicit ConfettiEmitterView(Clock clock = Clock::live, quint32 seed = 0,
                                 QWidget *parent = nullptr);

    bool didBurst() const { return m_didBurst; }
    const ConfettiField &field() const { return m_field; }
    // Moves a manual view's confetti on by `seconds`.
    void advance(double seconds);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void layoutPass();
    void startBurst();
    void tick();

    Clock m_clock;
    ConfettiField m_field;
    bool m_didBurst = false;
    QTimer m_frames;
    QElapsedTimer m_elapsed;
};

} // namespace vintrel
