/*
 * Turns screen content into scaled images, keeping no state of its own between calls. Each public
 * capture first calls shareable() for a fresh view of the displays, the windows and whether a
 * compositor supplies window pixmaps, then takes one of two roads: display areas go through
 * screenshot() and grabLive(), and windows go through captureResolvedWindow() and
 * grabWindowPixels(), which finishes the pixels according to the shadow mode. Both roads end in
 * image(), which attaches the point scale. Capturing a window by id adds fallbacks: a fresh
 * description of the window from the server, then a crop of snapshots of every display.
 */
#include "Capture/CaptureService.h"

#include "Capture/WindowImageFinish.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace vintrel {

namespace {

// Wraps a window-system failure as a capture error, keeping only its message.
CaptureError fromPlatform(const PlatformError &error)
{
    return CaptureError::windowSystem(error.message());
}

// Leaving the desktop out takes the windows' own pixels, which only a compositor provides;
// without one the setting has no effect.
bool leavesDesktopOut(const ShareableContent &content)
{
    return content.windowPixmaps && !content.desktopWindows.empty();
}

// Guards the point-to-native conversions against NaN and infinite coordinates, which could
// otherwise turn into meaningless pixel areas.
bool isFinite(const Rect &rect)
{
    return std::isfinite(rect.minX()) && std::isfinite(rect.minY()) &&
           std::isfinite(rect.width()) && std::isfinite(rect.height());
}

// Used as the fill colour for the solid-shadow mode. Without a QGuiApplication there is no palette
// to read, so the fill falls back to white.
QColor windowBackground()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QColor(Qt::white);
    return QGuiApplication::palette().color(QPalette::Window);
}

} // namespace

Result<ShareableContent, CaptureError> CaptureService::shareable(const CaptureSettings &settings)
{
    // The access check comes first, so a denied screen returns before any screens or windows are
    // listed.
    DisplayServer &server = DisplayServer::shared();
    const ScreenAccess access = server.access();
    if (!access.granted)
        return CaptureError::denied(access.reason);
    ShareableContent content;
    content.layout = ScreenLayout::fromPlatform(server.screens());
    for (WindowInfo &window : server.windows()) {
        // Desktop windows go to a separate list only when the settings ask for it; otherwise they
        // stay with the ordinary windows and are never left out.
        if (settings.hideDesktopIcons && window.type == WindowType::desktop)
            content.desktopWindows.push_back(std::move(window));
        else
            content.windows.push_back(std::move(window));
    }
    content.activeWindow = server.activeWindow();
    content.windowPixmaps = server.providesWindowPixmaps();
    return content;
}

std::vector<WindowInfo> CaptureService::excludedWindows(const ShareableContent &content)
{
    // Own windows come first, followed by the desktop windows, all copied so that `content` is
    // left unchanged.
    std::vector<WindowInfo> excluded;
    std::copy_if(content.windows.begin(), content.windows.end(), std::back_inserter(excluded),
                 isOwnWindow);
    excluded.insert(excluded.end(), content.desktopWindows.begin(), content.desktopWindows.end());
    return excluded;
}

Result<QImage, CaptureError> CaptureService::grabLive(const Rect &nativeRect, bool showsCursor,
                                                      const ShareableContent &content)
{
    DisplayServer &server = DisplayServer::shared();
    // Hidden on both roads: the program's popups and bypassing panels are in no client list,
    // so leaving windows out by id would still show them. Windows away from the area stay,
    // so a panel beside it does not flicker at every page of a scrolling capture.
    const OwnWindowsHidden hidden(server, nativeRect);
    // Excluding windows requires both a compositor and at least one desktop window set apart. In
    // every other case the plain area grab runs, with only the hiding above in effect.
    if (leavesDesktopOut(content)) {
        std::vector<uint32_t> leftOut;
        for (const WindowInfo &window : excludedWindows(content))
            leftOut.push_back(window.frameId ? window.frameId : window.id);
        auto composed = server.grabAreaWithout(nativeRect, leftOut, showsCursor);
        if (!composed)
            return fromPlatform(composed.error());
        return std::move(composed).value();
    }
    auto grabbed = server.grabArea(nativeRect, showsCursor);
    if (!grabbed)
        return fromPlatform(grabbed.error());
    return std::move(grabbed).value();
}

CaptureService::ImageResult CaptureService::captureDisplay(const CaptureScreen &display,
                                                           const CaptureSettings &settings)
{
    return screenshot(display, std::nullopt, settings);
}

CaptureService::ImageResult CaptureService::screenshot(const CaptureScreen &display,
                                                       std::optional<Rect> sourceRect,
                                                       const CaptureSettings &settings)
{
    const auto content = shareable(settings);
    if (!content)
        return content.error();
    return screenshot(display, sourceRect, settings.includeCursor, content.value());
}

CaptureService::ImageResult CaptureService::screenshot(const CaptureScreen &display,
                                                       std::optional<Rect> sourceRect,
                                                       bool showsCursor,
                                                       const ShareableContent &content)
{
    // Non-finite input is rejected before any conversion and reported as an invalid area, not as a
    // missing display.
    if (sourceRect && !isFinite(*sourceRect))
        return CaptureError::invalidArea();
    // A source rectangle is clipped to its display before the grab.
    const Rect native = sourceRect ? ScreenLayout::nativeSourceRect(display, *sourceRect)
                                   : display.info.nativeFrame;
    // A source rectangle lying wholly off its display clips to nothing and is reported as no
    // display.
    if (native.isEmpty())
        return CaptureError::noDisplay();
    const auto pixels = grabLive(native, showsCursor, content);
    if (!pixels)
        return pixels.error();
    // The scale comes from the layout's entry for this display, so a display that has left the
    // layout since the caller got it falls back to the main scale.
    return image(pixels.value(), scaleFactor(display, content.layout));
}

CaptureService::ImageResult CaptureService::captureMainDisplay(const CaptureSettings &settings)
{
    const auto content = shareable(settings);
    if (!content)
        return content.error();
    const CaptureScreen *main = content->layout.main();
    if (!main)
        return CaptureError::noDisplay();
    return screenshot(*main, std::nullopt, settings.includeCursor, content.value());
}

CaptureService::ImageResult CaptureService::captureRegion(const CaptureScreen &display,
                                                          const Rect &quartzLocalRect,
                                                          const CaptureSettings &settings)
{
    const auto content = shareable(settings);
    if (!content)
        return content.error();
    // The cursor is always off here, whatever the settings say.
    return screenshot(display, quartzLocalRect, false, content.value());
}

std::optional<CaptureScreen> CaptureService::display(uint32_t displayID,
                                                     const ShareableContent &content)
{
    const CaptureScreen *found = content.layout.screen(displayID);
    return found ? std::optional<CaptureScreen>(*found) : std::nullopt;
}

double CaptureService::scaleFactor(const CaptureScreen &display, const ScreenLayout &layout)
{
    const CaptureScreen *listed = layout.screen(display.displayID());
    // The display is looked up by id rather than trusting its own stored scale. An unknown id
    // takes the main display's scale.
    return listed ? listed->backingScaleFactor() : layout.mainScale();
}

Image CaptureService::image(const QImage &pixels, double scale)
{
    // For example, 0, a negative value, NaN or infinity all become 1.0, so the image's point size
    // equals its pixel size.
    return Image::fromQImage(pixels, scale > 0 && std::isfinite(scale) ? scale : 1.0);
}

Result<std::vector<DisplaySnapshot>, CaptureError>
CaptureService::snapshotAll(const CaptureSettings &settings)
{
    const auto content = shareable(settings);
    if (!content)
        return content.error();
    // With no displays at all, no hiding or grab is attempted.
    if (content->displays().empty())
        return CaptureError::noDisplay();
    // One hiding for all displays, so the windows do not flash back between the grabs.
    const OwnWindowsHidden hidden(DisplayServer::shared());
    std::vector<DisplaySnapshot> snapshots;
    for (const CaptureScreen &screen : content->displays()) {
        const auto pixels =
            grabLive(screen.info.nativeFrame, settings.includeCursor, content.value());
        if (!pixels)
            return pixels.error();
        // Each snapshot carries the screen's own stored scale, not the scale looked up in the
        // layout the way screenshot() does it.
        snapshots.emplace_back(screen, pixels.value(), screen.backingScaleFactor());
    }
    if (snapshots.empty())
        return CaptureError::noDisplay();
    return snapshots;
}

bool CaptureService::isApplicationWindow(const WindowInfo &window)
{
    switch (window.type) {
    case WindowType::normal:
    case WindowType::dialog:
    case WindowType::utility:
    case WindowType::toolbar:
        return true;
    case WindowType::menu:
    case WindowType::splash:
    case WindowType::dock:
    case WindowType::desktop:
    case WindowType::notification:
        return false;
    }
    // Reached only for a value outside the listed cases, which is then treated as not an
    // application window.
    return false;
}

bool CaptureService::isOwnWindow(const WindowInfo &window)
{
    // A pid of 0 means the pid is unknown, so such a window never counts as this program's.
    return window.pid != 0 && window.pid == QCoreApplication::applicationPid();
}

Result<QImage, CaptureError> CaptureService::grabWindowPixels(const WindowInfo &window,
                                                              const ShareableContent &content,
                                                              bool showsCursor, Point *origin)
{
    DisplayServer &server = DisplayServer::shared();
    // With a compositor, the window's own pixmap is used and its frame origin is the image origin.
    // No screen choice and no hiding are needed, because the pixmap is not covered by other
    // windows.
    if (content.windowPixmaps) {
        auto pixels = server.grabWindow(window, showsCursor);
        if (!pixels)
            return fromPlatform(pixels.error());
        *origin = window.nativeFrame.origin;
        return std::move(pixels).value();
    }
    // Without a compositor the window's pixels are those of the screen it lies on: the one
    // holding its centre, else the one showing most of it. The grab never leaves that screen,
    // so `origin` stays the true place of the image.
    const Rect frame = window.nativeFrame.standardized();
    Rect area = Rect::null();
    for (const CaptureScreen &screen : content.displays()) {
        const Rect part = frame.intersection(screen.info.nativeFrame);
        if (part.isEmpty())
            continue;
        // Containing the centre wins at once. For example, a frame from x 1500 to 2500 across
        // screens spanning 0–1920 and 1920–3840 has its centre at 2000, so the second screen's
        // 580-wide part is taken even if it were the smaller one.
        if (screen.info.nativeFrame.contains(frame.center())) {
            area = part;
            break;
        }
        // Without a centre match, the largest overlap so far is kept. A later screen replaces it
        // only when its overlap is strictly larger, so ties keep the earlier screen.
        if (area.isEmpty() || part.width() * part.height() > area.width() * area.height())
            area = part;
    }
    if (area.isEmpty())
        return CaptureError::noWindow();
    // Own windows are hidden only when the target belongs to another program; capturing one of
    // this program's windows must leave that window on screen.
    std::optional<OwnWindowsHidden> hidden;
    if (!isOwnWindow(window))
        hidden.emplace(server);
    auto pixels = server.grabArea(area, showsCursor);
    if (!pixels)
        return fromPlatform(pixels.error());
    *origin = area.integral().origin;
    return std::move(pixels).value();
}

CaptureService::ImageResult CaptureService::captureResolvedWindow(const WindowInfo &window,
                                                                  const ShareableContent &content,
                                                                  const CaptureSettings &settings)
{
    // A minimised window has no pixels on screen, and no pixmap to read under a compositor.
    if (window.hidden || !window.viewable)
        return CaptureError::windowHidden();
    Point origin;
    const auto pixels = grabWindowPixels(window, content, settings.includeCursor, &origin);
    if (!pixels)
        return pixels.error();
    QImage finished = pixels.value();
    switch (settings.windowCaptureMode) {
    // Each finishing step is optional: when a helper returns nothing, the image from the step
    // before is kept. The client rectangle is matched against the image through `origin`.
    case WindowCaptureMode::trimShadow:
        if (auto cut = windowImageFinish::cropClientShadow(
                finished, origin, window.nativeClientRect, window.clientSideShadow))
            finished = *cut;
        if (auto trimmed = windowImageFinish::trimTransparentEdges(finished, 8))
            finished = *trimmed;
        break;
    case WindowCaptureMode::shadowTransparent:
        break;
    case WindowCaptureMode::shadowSolid:
        finished = windowImageFinish::flatten(finished, windowBackground());
        break;
    }
    // The scale follows the window's frame, converted to Quartz global points, and not any single
    // screen chosen during the grab.
    const double scale =
        content.layout.scaleFactor(content.layout.quartzGlobalRect(window.nativeFrame));
    return image(finished, scale);
}

CaptureService::ImageResult CaptureService::captureWindow(const WindowInfo &window,
                                                          const CaptureSettings &settings)
{
    const auto content = shareable(settings);
    if (!content)
        return content.error();
    return captureResolvedWindow(window, content.value(), settings);
}

std::optional<Image> CaptureService::imageFromWindowList(uint32_t id, const Rect &cocoaFrame,
                                                         const ShareableContent &content,
                                                         bool showsCursor)
{
    // The window is described afresh by id, so this works even when the listing taken earlier did
    // not contain it.
    const auto window = DisplayServer::shared().describeWindow(id);
    if (!window || !window->viewable || window->hidden)
        return std::nullopt;
    Point origin;
    const auto pixels = grabWindowPixels(*window, content, showsCursor, &origin);
    // Images 2 pixels or smaller in either direction are treated as failed grabs.
    if (!pixels || pixels->width() <= 2 || pixels->height() <= 2)
        return std::nullopt;
    // The scale is derived from the pixel width against the caller's point width, never below 1.
    // For example, 1600 pixels over 800 points gives 2, while 700 over 800 gives 1. A frame 1
    // point wide or less gives no usable ratio, so the main scale is used.
    const double scale = cocoaFrame.width() > 1
                             ? std::max(1.0, pixels->width() / cocoaFrame.width())
                             : content.layout.mainScale();
    return image(pixels.value(), scale);
}

CaptureService::ImageResult CaptureService::captureWindowFallback(const Rect &cocoaFrame,
                                                                  const CaptureSettings &settings)
{
    const auto snapshots = snapshotAll(settings);
    if (!snapshots)
        return snapshots.error();
    // The Cocoa frame is grown by 2 points on every side before cropping.
    const Rect widened = cocoaFrame.insetBy(-2, -2);
    for (const DisplaySnapshot &snapshot : snapshots.value()) {
        // Snapshots are tried in their order, primary first, and the first crop that yields an
        // image is returned.
        if (auto cropped = snapshot.crop(snapshot.screen().frame.intersection(widened)))
            return *cropped;
    }
    return CaptureError::noWindow();
}

CaptureService::ImageResult CaptureService::captureWindow(uint32_t id, const Rect &cocoaFrame,
                                                          const CaptureSettings &settings)
{
    if (!isFinite(cocoaFrame))
        return CaptureError::invalidArea();
    const auto content = shareable(settings);
    if (!content)
        return content.error();
    const WindowInfo *listed = nullptr;
    // A match on either the client id or the frame id counts. The first viewable match is taken at
    // once; otherwise the first match of any kind is kept.
    for (const WindowInfo &window : content->windows) {
        if (window.id != id && window.frameId != id)
            continue;
        if (window.viewable) {
            listed = &window;
            break;
        }
        if (!listed)
            listed = &window;
    }
    if (listed) {
        auto captured = captureResolvedWindow(*listed, content.value(), settings);
        if (captured)
            return captured;
        // When the listed window fails, the fresh description is tried. If that also fails, the
        // first error is returned and the snapshot fallback is not used.
        if (auto fromList =
                imageFromWindowList(id, cocoaFrame, content.value(), settings.includeCursor))
            return *fromList;
        return captured;
    }
    // The snapshot crop is reached only when no listed window matched the id.
    if (auto fromList =
            imageFromWindowList(id, cocoaFrame, content.value(), settings.includeCursor))
        return *fromList;
    return captureWindowFallback(cocoaFrame, settings);
}

std::optional<QString> CaptureService::frontApplication(const ShareableContent &content)
{
    for (const WindowInfo &window : content.windows) {
        // An active window of 0 matches nothing, so no application is returned.
        if (content.activeWindow != 0 &&
            (window.id == content.activeWindow || window.frameId == content.activeWindow))
            return isOwnWindow(window) ? std::nullopt : window.applicationId();
    }
    return std::nullopt;
}

std::optional<WindowInfo> CaptureService::frontWindow(const ShareableContent &content,
                                                      const std::optional<QString> &target)
{
    std::vector<const WindowInfo *> candidates;
    // Candidates keep the order of `content.windows`, which sets what counts as "first" below.
    for (const WindowInfo &window : content.windows) {
        if (!isOwnWindow(window) && window.viewable && !window.hidden &&
            isApplicationWindow(window))
            candidates.push_back(&window);
    }
    if (candidates.empty())
        return std::nullopt;
    for (const WindowInfo *candidate : candidates) {
        // The first candidate of the target application wins; failing that, the first candidate of
        // any application is taken.
        if (candidate->applicationId() == target)
            return *candidate;
    }
    return *candidates.front();
}

CaptureService::ImageResult
CaptureService::captureFrontWindow(const std::optional<QString> &targetApplication,
                                   const CaptureSettings &settings)
{
    const auto content = shareable(settings);
    if (!content)
        return content.error();
    const auto chosen = frontWindow(content.value(), targetApplication);
    if (!chosen)
        return CaptureError::noWindow();
    return captureResolvedWindow(*chosen, content.value(), settings);
}

} // namespace vintrel
