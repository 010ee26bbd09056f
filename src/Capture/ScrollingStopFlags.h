#pragma once

#include <atomic>

namespace vintrel {

// How the user ends a running scrolling capture. The panel sets the flags on the GUI thread;
// the capture reads them on its worker before each scroll and after each pause.
struct ScrollingStopFlags {
    std::atomic<bool> done{false};      // Done: stitch and keep what was taken
    std::atomic<bool> cancelled{false}; // Escape: drop the pages
};

} // namespace vintrel
