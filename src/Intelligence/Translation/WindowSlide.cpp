/*
 * Animates a window's frame and opacity by driving an AnimatedValue from 0 to 1 and interpolating
 * between a stored start and target on each step. run records the window's present frame and
 * opacity as the start; stop freezes progress and fires any pending callback; step applies the
 * interpolated values and fires the callback on arrival. A QPointer holds the window, so once it
 * is destroyed run and step do nothing.
 */
#include "Intelligence/Translation/WindowSlide.h"

#include "Design/Tokens/AnimatedValue.h"

#include <QWidget>

#include <cmath>

namespace vintrel {

namespace {

// Linear interpolation rounded to the nearest integer: between(100, 200, 0.25) gives 125.
int between(int from, int to, qreal t)
{
    return int(std::lround(from + (to - from) * t));
}

} // namespace

WindowSlide::WindowSlide(QWidget *window)
    : QObject(window), m_window(window), m_progress(new AnimatedValue(0, this, [this] { step(); }))
{
}

WindowSlide::~WindowSlide() = default;

void WindowSlide::run(const QRect &to, qreal opacity, const PeltoAnimation &curve,
                      std::function<void()> finished)
{
    stop();
    if (!m_window)
        return;
    m_from = m_window->geometry();
    m_fromOpacity = m_window->windowOpacity();
    m_to = to;
    m_toOpacity = opacity;
    m_finished = std::move(finished);
    m_running = true;
    m_progress->jumpTo(0);
    m_progress->animateTo(1, curve);
}

void WindowSlide::stop()
{
    m_running = false;
    m_progress->jumpTo(m_progress->value());
    // The callback is cleared before it runs, so a callback that starts a new slide cannot be
    // called twice.
    if (auto finished = std::exchange(m_finished, nullptr))
        finished();
}

bool WindowSlide::isRunning() const
{
    return m_running;
}

void WindowSlide::seek(double seconds)
{
    m_progress->seek(seconds);
}

void WindowSlide::step()
{
    if (!m_running || !m_window)
        return;
    const qreal t = m_progress->value();
    m_window->setGeometry(QRect(between(m_from.x(), m_to.x(), t), between(m_from.y(), m_to.y(), t),
                                between(m_from.width(), m_to.width(), t),
                                between(m_from.height(), m_to.height(), t)));
    m_window->setWindowOpacity(m_fromOpacity + (m_toOpacity - m_fromOpacity) * t);
    if (t >= 1 && m_progress->value() == m_progress->target()) {
        m_running = false;
        if (auto finished = std::exchange(m_finished, nullptr))
            finished();
    }
}

} // namespace vintrel
