#pragma once

#include <cstdint>

namespace vintrel {

// The window that was active when a pick began, given back when the pick ends. A pick that
// replaces another keeps the first pick's window, so the user's window, not one of ours, gets
// the focus back, and only once. GUI thread.
class FocusReturn {
public:
    // Remembers the active window, unless one is remembered already.
    void remember();
    // Asks the window manager to activate the remembered window again, unless it is this
    // program's, is gone, or is active already; then forgets it.
    void restore();
    // Forgets the window without activating anything.
    void forget()
    {
        m_window = 0;
        m_remembered = false;
    }

    bool isRemembered() const { return m_remembered; }
    uint32_t window() const { return m_window; }

private:
    uint32_t m_window = 0;
    bool m_remembered = false;
};

} // namespace vintrel
