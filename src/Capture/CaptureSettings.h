#pragma once

#include "Foundation/EnumTable.h"

namespace vintrel {

// How window captures treat the window's shadow; stored by its raw text.
enum class WindowCaptureMode { trimShadow, shadowTransparent, shadowSolid };

template <> struct EnumTable<WindowCaptureMode> {
    static constexpr std::array<EnumCase<WindowCaptureMode>, 3> cases{{
        {WindowCaptureMode::trimShadow, "trimShadow", "Trim shadow"},
        {WindowCaptureMode::shadowTransparent, "shadowTransparent", "Shadow on transparent"},
        {WindowCaptureMode::shadowSolid, "shadowSolid", "Shadow on solid"},
    }};
};

// The user's choices that shape one capture. The caller reads them once and hands them in, so
// a preference changed while a capture runs never splits its behaviour.
struct CaptureSettings {
    bool includeCursor = false;    // the pointer shows in display and window captures
    bool hideDesktopIcons = false; // the desktop's windows are left out where that is possible
    WindowCaptureMode windowCaptureMode = WindowCaptureMode::shadowTransparent;
};

} // namespace vintrel
