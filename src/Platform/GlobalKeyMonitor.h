#pragma once

#include <functional>
#include <memory>

namespace vintrel {

// Watches for a few named keys pressed anywhere on screen, whichever program has the focus,
// for closing a floating panel with Escape while another program is in front. It reports
// only the keys asked for, never what else is typed. Subscribe and the handler runs on the
// GUI thread.
class GlobalKeyMonitor {
public:
    enum class Key { escape };
    using Handler = std::function<void()>;

    // Keeps a handler subscribed for as long as it lives.
    class Subscription {
    public:
        virtual ~Subscription() = default;
    };

    virtual ~GlobalKeyMonitor() = default;

    // Null when the window system offers no global keys (no X server, no XInput 2).
    virtual std::unique_ptr<Subscription> subscribe(Key key, Handler handler) = 0;

    static GlobalKeyMonitor &shared();
    // Null restores the X11 monitor.
    static void setSharedForTesting(std::shared_ptr<GlobalKeyMonitor> monitor);
};

} // namespace vintrel
