#pragma once

#include "Capture/ScreenLayout.h"
#include "Foundation/Geometry.h"

#include <optional>

namespace vintrel {

// What one recording captures, worked out when it starts.
struct RecordingArea {
    CaptureScreen screen; // the recorded screen
    Rect screenFrame;     // the recorded area, Cocoa global points: the screen, or the region
                          // clipped to it
    double scale = 1;     // pixels per point of the screen
    Rect nativeRect;      // the X root pixels grabbed for each frame
    int width = 0;        // video pixels: the grab's size rounded down to even, at least 2
    int height = 0;

    // The screen to record: the one whose frame equals `preferredScreenFrame` (none when none
    // does); else, with a region, the first screen it intersects, else the one with the largest
    // overlap, earlier screens winning ties; else the main screen.
    static const CaptureScreen *selectedScreen(const ScreenLayout &layout,
                                               const std::optional<Rect> &region,
                                               const std::optional<Rect> &preferredScreenFrame);

    // The area for a region (Cocoa global points; none for a whole screen). Without a selected
    // screen the first screen is recorded. None when there is no screen, or when the region
    // lies on no part of the recorded screen.
    static std::optional<RecordingArea> make(const ScreenLayout &layout,
                                             const std::optional<Rect> &region,
                                             const std::optional<Rect> &preferredScreenFrame);

    // A pointer position in Cocoa global points as video pixels (origin top left, y down).
    // Not clamped: outside the area gives coordinates outside the frame.
    Point videoPoint(Point cocoa) const;

    // 4:2:0 video needs even sides.
    static int evenSide(double pixels);
};

} // namespace vintrel
