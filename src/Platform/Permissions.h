#pragma once

#include "Foundation/Result.h"
#include "Platform/DisplayServer.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace vintrel {

// The permissions the program asks for.
enum class PermissionKind { screenRecording, accessibility };

// What the window system lets this program do. Screen capture is allowed when the X server's
// root window can be read (never in a Wayland-only session); the counterpart of accessibility
// access is the XTEST extension, which synthetic scrolling needs. There is no system prompt
// and no settings pane that grants either, so asking is the same as checking. Every read asks
// the display server afresh; nothing is cached. GUI thread.
class Permissions {
public:
    Permissions() = delete;
    // Asks afresh on every read; never prompts.
    static bool hasScreenCapture();
    // The same as hasScreenCapture(): no prompt exists here.
    static bool requestScreenCaptureIfNeeded();
    // Why the screen cannot be read, as the display server says; empty while it can.
    static QString screenCaptureDenialReason();
    // Opens nothing: no desktop has a settings pane that grants screen access.
    static void openScreenRecordingSettings();
    // Whether synthetic input can be sent (XTEST on the X connection).
    static bool hasAccessibility();
    // Opens nothing: the extension is the X server's to offer.
    static void openAccessibilitySettings();
    // The WM_CLASS names of the desktops' settings programs, matched without case.
    static const QStringList &systemSettingsBundleIDs();

    // Remembers the file the user starts the program by (Foundation/ProgramFile.h), for
    // reopening it later even when the file was replaced meanwhile. Call once at start.
    static void rememberExecutable();
    static QString executable();

    // How a relaunch reaches the system; tests replace the shell or the quit.
    struct RelaunchSetup {
        QString shell = QStringLiteral("/bin/bash");
        std::function<void()> quit; // null: quits the application
    };
    // Starts a detached waiter that opens a new instance once this process has ended, then
    // quits. When the waiter cannot start, the program stays and the error says so ("Could
    // not reopen Vintrel."), for the caller to show.
    [[nodiscard]] static Result<Done, PlatformError> relaunch();
    [[nodiscard]] static Result<Done, PlatformError> relaunch(const RelaunchSetup &setup);
    // The waiter alone: a fixed script given the pid to outlive and the program to start as
    // arguments. False when it could not be started.
    static bool startRelaunchWaiter(const QString &shell, qint64 pid, const QString &program);
};

namespace permissionKinds {
// PermissionKind's own members.
bool isGranted(PermissionKind kind);
void openSettings(PermissionKind kind);
// What the coach's card says is missing, in this session's terms; built on every read.
QString instruction(PermissionKind kind);
// What the coach's card says instead when the X server already offers what `kind` needs: the
// instruction would claim a lack that is not there.
QString grantedSentence(PermissionKind kind);
} // namespace permissionKinds

} // namespace vintrel
