#pragma once

namespace vintrel {

// How a window capture treats the window's shadow.
enum class WindowCaptureMode { trimShadow, shadowTransparent, shadowSolid };

// The preferences a capture reads, fetched anew for every capture.
struct CaptureOptions {
    bool includeCursor = false;
    bool hideDesktopIcons = false;
    WindowCaptureMode windowCaptureMode = WindowCaptureMode::shadowTransparent;
};

// The current values of the capture preferences.
CaptureOptions currentCaptureOptions();

// Replaces what currentCaptureOptions() returns; tests only. Null restores the defaults.
void setCaptureOptionsForTesting(const CaptureOptions *options);

} // namespace vintrel
