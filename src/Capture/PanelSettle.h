#pragma once

#include "Foundation/Scheduler.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vintrel {

// Waits, after a picker closed its panels, until the X server shows them no more and the
// windows beneath have had a moment to repaint, then runs the work that follows the pick. A
// live capture taken then never shows a panel, nor the dimming the panels laid over the
// screen. Panels are left out of no capture by the window system itself on X11, so this pause
// stands in for that.
class PanelSettle {
public:
    // How long the windows beneath get to repaint once the panels are unmapped.
    static constexpr double settlePause = 0.1; // seconds
    // How long the panels may take to go before the work runs anyway.
    static constexpr double goneLimit = 1.0; // seconds

    // Runs `then` on the GUI thread once the X windows `panels` are gone plus the settle pause,
    // unless `context` is gone first. Polls on the shared Scheduler.
    static void afterPanelsGone(QObject *context, std::vector<uint32_t> panels,
                                std::function<void()> then);

private:
    struct Wait;
    static void poll(const std::shared_ptr<Wait> &wait);
};

} // namespace vintrel
