/*
 * Answers both permission questions from the display server's state on every call. Screen access
 * comes from its access report, and XTEST from whether it can synthesize input; the two settings
 * openers do nothing.
 */
#include "Preferences/Permissions.h"

#include "Platform/DisplayServer.h"

#include <QCoreApplication>

namespace vintrel {

bool Permissions::hasScreenCapture()
{
    return DisplayServer::shared().access().granted;
}

bool Permissions::requestScreenCaptureIfNeeded()
{
    return hasScreenCapture();
}

QString Permissions::screenCaptureDenialReason()
{
    const ScreenAccess access = DisplayServer::shared().access();
    if (access.granted)
        return {};
    // The server's own reason comes first; the generic sentence is used only when it gives none.
    if (!access.reason.isEmpty())
        return access.reason;
    return QCoreApplication::translate("Permissions", "The screen cannot be read in this session.");
}

void Permissions::openScreenRecordingSettings() {}

bool Permissions::hasAccessibility()
{
    return DisplayServer::shared().canSynthesizeInput();
}

void Permissions::openAccessibilitySettings() {}

} // namespace vintrel
