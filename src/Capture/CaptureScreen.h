#pragma once

#include "Foundation/Geometry.h"
#include "Platform/DisplayServer.h"

#include <cstdint>

namespace vintrel {

// One screen as the capture code sees it: the window system's monitor with its frames in
// Cocoa global points (origin at the primary screen's bottom edge, y up).
struct CaptureScreen {
    ScreenInfo info;
    Rect frame;
    Rect visibleFrame;

    uint32_t displayID() const { return info.id; }
    double backingScaleFactor() const { return info.scale; }
};

} // namespace vintrel
