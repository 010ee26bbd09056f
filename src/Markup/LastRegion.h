#pragma once

#include "Foundation/Geometry.h"

namespace vintrel {

// The last region chosen on the region picker, so that it can be captured again on the same
// screen. Both rectangles are in global screen coordinates with the origin at the bottom-left
// of the primary screen.
struct LastRegion {
    Rect cocoaRect;   // the region
    Rect screenFrame; // the screen it was chosen on

    friend bool operator==(const LastRegion &, const LastRegion &) = default;
};

} // namespace vintrel
