#pragma once

#include "Foundation/Scheduler.h"

#include <QPointer>
#include <QWindow>

#include <memory>

namespace vintrel {

// The keyboard grab of one interactive pick: every key reaches one of this program's windows,
// whatever has the focus, until the grab ends. It ends when the guard is released or
// destroyed, and X ends it by itself when the window is hidden or destroyed, so no road
// leaves a grab behind.
//
// A grab fails while another client holds the keyboard, or while a window just shown is not
// on screen yet. The guard then tries again every 50 ms for up to a second; after that the
// pick goes on with the pointer alone. GUI thread only.
class KeyboardGrab {
public:
    KeyboardGrab();
    ~KeyboardGrab();
    KeyboardGrab(const KeyboardGrab &) = delete;
    KeyboardGrab &operator=(const KeyboardGrab &) = delete;

    // Grabs for `window`, moving the grab there from the window that held it.
    void moveTo(QWindow *window);
    void release();

    // The window whose grab is in place; null when none is.
    QWindow *holder() const { return m_holder; }

    static constexpr double retryInterval = 0.05; // seconds
    static constexpr int maxAttempts = 20;

private:
    void attempt();

    QPointer<QWindow> m_target;
    QPointer<QWindow> m_holder;
    int m_attempts = 0;
    std::unique_ptr<QObject> m_context; // ends pending retries with the guard
    ScopedTask m_retry;
};

} // namespace vintrel
