#pragma once

#include <QString>

namespace vintrel {

// The permissions the program asks for.
enum class PermissionKind { screenRecording, accessibility };

// What the window system lets this program do. Screen capture is allowed when the X server's
// root window can be read (never in a Wayland-only session); the counterpart of accessibility
// access is the XTEST extension, which synthetic scrolling needs. There is no system prompt
// and no settings pane to open for either, so asking is the same as checking. Every read asks
// the display server afresh; GUI thread.
class Permissions {
public:
    Permissions() = delete;
    // Asks afresh on every read; never prompts.
    static bool hasScreenCapture();
    // The same as hasScreenCapture(): no prompt exists here.
    static bool requestScreenCaptureIfNeeded();
    // Why the screen cannot be read, as the display server says; empty while it can.
    static QString screenCaptureDenialReason();
    // Opens nothing: no settings pane grants screen access.
    static void openScreenRecordingSettings();
    // Whether synthetic input can be sent (XTEST).
    static bool hasAccessibility();
    // Opens nothing: the extension is the X server's to offer.
    static void openAccessibilitySettings();
};

} // namespace vintrel
