#pragma once

#include <QString>

namespace vintrel {

// The permissions the program asks for.
enum class PermissionKind { screenRecording, accessibility };

// What the window system lets this program do. Screen capture is allowed when the X server's
// root window can be read (never in a Wayland-only session); the counterpart of accessibility
// access is the XTEST extension, which synthetic scrolling needs.
class Permissions {
public:
    Permissions() = delete;
    // Asks afresh on every read; never prompts.
    static bool hasScreenCapture();
};

} // namespace vintrel
