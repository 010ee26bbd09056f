#pragma once

#include "Capture/ScreenLayout.h"
#include "Platform/DisplayServer.h"

#include <vector>

namespace vintrel {

// What may be captured right now, queried anew for every capture.
struct ShareableContent {
    ScreenLayout layout;                    // the displays, primary first
    std::vector<WindowInfo> windows;        // front to back; desktop windows set apart when hidden
    std::vector<WindowInfo> desktopWindows; // the desktop windows that captures leave out
    uint32_t activeWindow = 0;
    bool windowPixmaps = false; // a compositor lets each window's own pixels be read

    const std::vector<CaptureScreen> &displays() const { return layout.screens(); }
};

} // namespace vintrel
