#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

class QWidget;

namespace vintrel {

class AnimatedValue;
class PeltoAnimation;

// Moves a top-level window to a frame and an opacity along a curve of the design system, one
// slide at a time. Frames are in Qt's global space. GUI thread only.
class WindowSlide : public QObject {
public:
    explicit WindowSlide(QWidget *window);
    ~WindowSlide() override;

    // Starts from where the window is now, interrupting a slide still running. `finished`
    // runs once the window has arrived, or when the slide is interrupted.
    void run(const QRect &to, qreal opacity, const PeltoAnimation &curve,
             std::function<void()> finished = {});
    // Stops where the window is; a pending `finished` runs now, as for any slide cut short.
    void stop();
    bool isRunning() const;
    // Places the running slide at `seconds` from its start (past its end, it finishes); for
    // tests and rendering.
    void seek(double seconds);

private:
    void step();

    QPointer<QWidget> m_window;
    AnimatedValue *m_progress;
    QRect m_from;
    QRect m_to;
    qreal m_fromOpacity = 1;
    qreal m_toOpacity = 1;
    std::function<void()> m_finished;
    bool m_running = false;
};

} // namespace vintrel
