#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace vintrel {

// Reports each change of the window manager's active window (_NET_ACTIVE_WINDOW), on the GUI
// thread. GUI thread only.
class ActiveWindowWatcher {
public:
    // The new active window; 0 when none is active.
    using Handler = std::function<void(std::uint32_t window)>;

    virtual ~ActiveWindowWatcher() = default;
    // Starts watching; false without an X server. The handler is called once at once with the
    // window active now.
    virtual bool start(Handler handler) = 0;

    static ActiveWindowWatcher &shared();
    static void setSharedForTesting(std::shared_ptr<ActiveWindowWatcher> watcher);
};

} // namespace vintrel
