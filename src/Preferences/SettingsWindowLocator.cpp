#include "Preferences/SettingsWindowLocator.h"

#include "Capture/ScreenLayout.h"
#include "Platform/DisplayServer.h"
#include "Platform/Permissions.h"

namespace vintrel {

namespace {
bool isSettingsClass(const WindowOwner &window)
{
    for (const QString &name : Permissions::systemSettingsBundleIDs()) {
        if (window.className.compare(name, Qt::CaseInsensitive) == 0 ||
            window.instanceName.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The owner of the active window while it is a settings program's. Only the owner is read:
// the coach asks eight times a second, mostly while settings is not in front.
std::optional<WindowOwner> activeSettingsOwner(DisplayServer &server)
{
    const uint32_t active = server.activeWindow();
    if (active == 0)
        return std::nullopt;
    std::optional<WindowOwner> owner = server.windowOwner(active);
    if (!owner || !isSettingsClass(*owner))
        return std::nullopt;
    return owner;
}

bool sameProgram(const WindowOwner &window, const WindowOwner &active)
{
    // A window that does not give its pid is matched by its class alone.
    if (active.pid != 0)
        return window.pid == active.pid;
    return window.className.compare(active.className, Qt::CaseInsensitive) == 0;
}
} // namespace

bool SettingsWindowLocator::isSystemSettingsFrontmost()
{
    return activeSettingsOwner(DisplayServer::shared()).has_value();
}

std::optional<SettingsWindowSnapshot> SettingsWindowLocator::frontmostWindow()
{
    DisplayServer &server = DisplayServer::shared();
    const std::optional<WindowOwner> active = activeSettingsOwner(server);
    if (!active)
        return std::nullopt;
    const ScreenLayout layout = ScreenLayout::fromPlatform(server.screens());
    std::optional<SettingsWindowSnapshot> best;
    // Only the settings program's windows are described: eight times a second, describing
    // every window on a busy screen would cost more than the coach may.
    const auto ofSettings = [&](const WindowOwner &owner) { return sameProgram(owner, *active); };
    for (const WindowInfo &window : server.windowsOwnedBy(ofSettings)) {
        if (window.type != WindowType::normal || !window.viewable || window.hidden)
            continue;
        const Geometry geometry =
            appKitGeometry(layout.quartzGlobalRect(window.nativeFrame), layout);
        if (!(geometry.frame.width() > 320 && geometry.frame.height() > 240))
            continue;
        const double area = geometry.frame.width() * geometry.frame.height();
        // Front to back: a later window must be strictly larger to win.
        if (!best || area > best->frame.width() * best->frame.height())
            best = SettingsWindowSnapshot{active->pid, geometry.frame, geometry.visibleFrame};
    }
    return best;
}

std::optional<SettingsWindowSnapshot> SettingsWindowLocator::frontmostFallbackWindow()
{
    const ScreenLayout layout = ScreenLayout::fromPlatform(DisplayServer::shared().screens());
    const CaptureScreen *primary = layout.main();
    const Rect visible = primary ? primary->visibleFrame : Rect(0, 0, 1100, 800);
    return SettingsWindowSnapshot{0, visible.insetBy(80, 70), visible};
}

SettingsWindowLocator::Geometry SettingsWindowLocator::appKitGeometry(const Rect &r,
                                                                      const ScreenLayout &layout)
{
    const CaptureScreen *chosen = nullptr;
    double chosenArea = 0;
    Rect chosenBounds;
    for (const CaptureScreen &screen : layout.screens()) {
        const Rect bounds = layout.quartzGlobalFrame(screen);
        const Rect overlap = bounds.intersection(r);
        if (overlap.isEmpty())
            continue;
        const double area = overlap.width() * overlap.height();
        if (!chosen || area > chosenArea) {
            chosen = &screen;
            chosenArea = area;
            chosenBounds = bounds;
        }
    }
    if (!chosen) {
        const CaptureScreen *primary = layout.main();
        return {r, primary ? primary->visibleFrame : Rect(0, 0, r.width(), r.height())};
    }
    const Rect &f = chosen->frame;
    return {Rect(f.minX() + (r.minX() - chosenBounds.minX()),
                 f.maxY() - (r.minY() - chosenBounds.minY()) - r.height(), r.width(), r.height()),
            chosen->visibleFrame};
}

} // namespace vintrel
