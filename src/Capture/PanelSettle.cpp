/*
 * Polls the X server every `pollInterval` until each panel window is unmapped or gone, or
 * `goneLimit` has passed since the wait began, then waits `settlePause` more and runs the
 * callback. One shared Wait carries the context, ids, callback and start time through each
 * scheduled poll.
 */
#include "Capture/PanelSettle.h"

#include "Platform/DisplayServer.h"

#include <QPointer>

#include <algorithm>

namespace vintrel {

namespace {
constexpr double pollInterval = 0.01; // seconds
}

struct PanelSettle::Wait {
    QPointer<QObject> context;
    std::vector<uint32_t> panels;
    std::function<void()> then;
    double started = 0;
};

void PanelSettle::afterPanelsGone(QObject *context, std::vector<uint32_t> panels,
                                  std::function<void()> then)
{
    auto wait = std::make_shared<Wait>();
    wait->context = context;
    wait->panels = std::move(panels);
    wait->then = std::move(then);
    wait->started = Scheduler::shared().now();
    poll(wait);
}

void PanelSettle::poll(const std::shared_ptr<Wait> &wait)
{
    // Once the context is destroyed the chain stops and `then` never runs.
    if (!wait->context)
        return;
    DisplayServer &server = DisplayServer::shared();
    const bool gone = std::all_of(wait->panels.begin(), wait->panels.end(), [&](uint32_t id) {
        // An id of 0, a window the server no longer describes, and one not viewable all count as
        // gone.
        const auto window = id ? server.describeWindow(id) : std::nullopt;
        return !window || !window->viewable;
    });
    Scheduler &scheduler = Scheduler::shared();
    // Still mapped at 0.4 s, it polls again 10 ms later; at 1.0 s the work runs regardless.
    if (!gone && scheduler.now() - wait->started < goneLimit) {
        scheduler.after(pollInterval, wait->context, [wait] { poll(wait); });
        return;
    }
    scheduler.after(settlePause, wait->context, [wait] { wait->then(); });
}

} // namespace vintrel
