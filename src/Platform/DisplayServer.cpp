/*
 * Holds the process-wide DisplayServer, an X11DisplayServer unless a test replaces it, and gives
 * the default bodies of DisplayServer's optional methods. Filtering windows, owner lookup and
 * partial hiding are built on windows(), describeWindow() and hideOwnWindows(); pointer, input,
 * scrolling and Escape grabs default to reporting no support. ScreenInfo converts between native
 * root pixels and Qt points around each screen's native top-left.
 */
#include "Platform/DisplayServer.h"

#include "Platform/X11DisplayServer.h"

#include "Foundation/SharedInstance.h"

#include <QCoreApplication>

namespace vintrel {

namespace {
SharedInstance<DisplayServer> &displayServerSlot()
{
    static SharedInstance<DisplayServer> instance(
        [] { return std::make_shared<X11DisplayServer>(); });
    return instance;
}
} // namespace

DisplayServer &DisplayServer::shared()
{
    return displayServerSlot().get();
}

void DisplayServer::setSharedForTesting(std::shared_ptr<DisplayServer> server)
{
    displayServerSlot().replace(std::move(server));
}

std::vector<WindowInfo>
DisplayServer::windowsOwnedBy(const std::function<bool(const WindowOwner &)> &keep)
{
    std::vector<WindowInfo> kept;
    // Describes every window before filtering; moving entries out is fine since windows() returns
    // its list by value.
    for (WindowInfo &window : windows()) {
        if (keep(window.owner()))
            kept.push_back(std::move(window));
    }
    return kept;
}

void DisplayServer::releaseGrabBuffers() {}

std::optional<WindowOwner> DisplayServer::windowOwner(uint32_t id)
{
    const std::optional<WindowInfo> window = describeWindow(id);
    return window ? std::optional(window->owner()) : std::nullopt;
}

void DisplayServer::hideOwnWindowsOver(const Rect &)
{
    // By default every own window is hidden, not just those meeting the area.
    hideOwnWindows();
}

std::optional<PointerPlace> DisplayServer::pointerPlace()
{
    return std::nullopt;
}

bool DisplayServer::canSynthesizeInput()
{
    return false;
}

Result<Done, PlatformError> DisplayServer::scroll(int)
{
    return PlatformError{
        PlatformError::Kind::unsupported,
        QCoreApplication::translate("PlatformError",
                                    "This display cannot scroll a page for the capture.")};
}

Result<std::unique_ptr<EscapeKeyGrab>, PlatformError>
DisplayServer::grabEscapeKey(std::function<void()>)
{
    return PlatformError{
        PlatformError::Kind::unsupported,
        QCoreApplication::translate("PlatformError", "This display cannot grab the Escape key.")};
}

Rect ScreenInfo::frame() const
{
    // Standardized first, so a negative size is flipped; a native frame at (1920,0) of 2880x1800
    // with scale 1.5 gives (1920,0) with size 1920x1200.
    const Rect n = nativeFrame.standardized();
    return Rect(n.origin, Size(n.size.width / scale, n.size.height / scale));
}

Rect ScreenInfo::visibleFrame() const
{
    const Rect n = nativeVisibleFrame.standardized();
    const Point origin = pointFromNative(n.origin);
    return Rect(origin, Size(n.size.width / scale, n.size.height / scale));
}

Point ScreenInfo::pointFromNative(Point native) const
{
    const Point o = nativeFrame.standardized().origin;
    // Scales the offset from the screen's native origin; on that screen native (2220,300) gives
    // (1920,0)+(300,300)/1.5 = (2120,200).
    return o + (native - o) * (1.0 / scale);
}

Point ScreenInfo::nativeFromPoint(Point point) const
{
    const Point o = nativeFrame.standardized().origin;
    return o + (point - o) * scale;
}

} // namespace vintrel
