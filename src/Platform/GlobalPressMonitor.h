#pragma once

#include "Foundation/Geometry.h"

#include <functional>
#include <memory>

namespace vintrel {

enum class PointerButton { left, middle, right, other };

// One pointer button press somewhere on screen.
struct PointerPress {
    PointerButton button = PointerButton::left;
    Point nativePosition;       // the pointer when the press was seen, X root pixels
    bool overOwnWindow = false; // the press went to a window of this program
};

// Watches button presses anywhere on screen, whichever program they go to, for features such
// as click highlights and dismissing a popover by clicking elsewhere. Only presses: never
// motion, releases or keys. Subscribe and the handler runs on the GUI thread.
class GlobalPressMonitor {
public:
    using Handler = std::function<void(const PointerPress &)>;

    // Keeps a handler subscribed for as long as it lives.
    class Subscription {
    public:
        virtual ~Subscription() = default;
    };

    virtual ~GlobalPressMonitor() = default;

    // Null when the window system offers no global presses (no X server, no XInput 2).
    virtual std::unique_ptr<Subscription> subscribe(Handler handler) = 0;

    static GlobalPressMonitor &shared();
    // Null restores the X11 monitor.
    static void setSharedForTesting(std::shared_ptr<GlobalPressMonitor> monitor);
};

} // namespace vintrel
