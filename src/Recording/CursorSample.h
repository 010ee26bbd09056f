#pragma once

#include "Foundation/Geometry.h"

namespace vintrel {

// One pointer sample of a recording.
struct CursorSample {
    double time = 0; // seconds since the capture started
    Point point;     // video pixels, origin at the top left of the recorded area, y down;
                     // outside the frame when the pointer left the recorded area

    friend bool operator==(const CursorSample &, const CursorSample &) = default;
};

} // namespace vintrel
