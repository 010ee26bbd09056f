#pragma once

#include "Foundation/Geometry.h"

#include <cstdint>
#include <optional>

namespace vintrel {

class ScreenLayout;

// A located settings window: the process that owns it (0 when unknown or for the fallback),
// its frame and the visible frame of the screen that shows most of it, both in Cocoa global
// points (origin at the primary screen's bottom-left, y up).
struct SettingsWindowSnapshot {
    int64_t pid = 0;
    Rect frame;
    Rect visibleFrame;
    friend bool operator==(const SettingsWindowSnapshot &,
                           const SettingsWindowSnapshot &) = default;
};

// Finds the desktop's settings window while it is the active window, for the permission
// coach to stand its card on. Reads the display server anew on every call; keeps nothing.
// GUI thread.
class SettingsWindowLocator {
public:
    SettingsWindowLocator() = delete;

    // Whether the active window's WM_CLASS names a settings program (without case).
    static bool isSystemSettingsFrontmost();
    // The largest normal viewable window of the active settings program wider than 320 and
    // taller than 240 points; the front one of equal sizes. None while settings is not active.
    static std::optional<SettingsWindowSnapshot> frontmostWindow();
    // As no settings window can be brought forward here, a stand-in that is always there: the
    // primary screen's visible frame inset by 80 left and right and 70 top and bottom, with
    // pid 0, whether or not a settings program is active. The card then stands low in the
    // middle of the primary screen.
    static std::optional<SettingsWindowSnapshot> frontmostFallbackWindow();

    // A window rectangle in Quartz global points turned into Cocoa global points, with the
    // visible frame of the screen holding most of it.
    struct Geometry {
        Rect frame;
        Rect visibleFrame;
    };
    static Geometry appKitGeometry(const Rect &quartzGlobal, const ScreenLayout &layout);
};

} // namespace vintrel
