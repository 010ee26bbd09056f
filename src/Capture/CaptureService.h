#pragma once

#include "Capture/CaptureError.h"
#include "Capture/CaptureSettings.h"
#include "Capture/DisplaySnapshot.h"
#include "Capture/ShareableContent.h"
#include "Foundation/Image.h"
#include "Foundation/Result.h"

#include <QString>

#include <optional>
#include <vector>

namespace vintrel {

// The one place where screen content becomes images. Stateless: every capture asks the
// window system afresh. The functions block while the X server answers, so interactive
// callers run them on a worker thread; they hide this program's windows through the GUI
// thread before a live grab, so the GUI thread must not wait for them while they run.
class CaptureService {
public:
    using ImageResult = Result<Image, CaptureError>;

    CaptureService() = delete;

    // Displays and windows; the desktop's windows are set apart when the settings hide them.
    // Denied when the screen cannot be read at all.
    static Result<ShareableContent, CaptureError> shareable(const CaptureSettings &settings);
    // Windows left out of display captures: this program's, then the desktop windows that
    // `content` set apart.
    static std::vector<WindowInfo> excludedWindows(const ShareableContent &content);

    // Every capture takes the settings its caller read once for it: whether the pointer shows,
    // whether the desktop is left out, how a window's shadow is treated.
    static ImageResult captureDisplay(const CaptureScreen &display,
                                      const CaptureSettings &settings);
    static ImageResult screenshot(const CaptureScreen &display, std::optional<Rect> sourceRect,
                                  const CaptureSettings &settings);
    static ImageResult screenshot(const CaptureScreen &display, std::optional<Rect> sourceRect,
                                  bool showsCursor, const ShareableContent &content);
    static ImageResult captureMainDisplay(const CaptureSettings &settings);
    // A rectangle in the display's Quartz local points; never shows the cursor.
    static ImageResult captureRegion(const CaptureScreen &display, const Rect &quartzLocalRect,
                                     const CaptureSettings &settings);

    static std::optional<CaptureScreen> display(uint32_t displayID,
                                                const ShareableContent &content);
    static double scaleFactor(const CaptureScreen &display, const ScreenLayout &layout);
    // Wraps pixels with their point size; a scale that is not a positive number reads as 1.
    static Image image(const QImage &pixels, double scale);

    // Freezes every display, primary first. One failed grab fails the whole call. Pickers pass
    // settings without the pointer.
    static Result<std::vector<DisplaySnapshot>, CaptureError>
    snapshotAll(const CaptureSettings &settings);

    // Windows.
    static ImageResult captureWindow(const WindowInfo &window, const CaptureSettings &settings);
    // A window picked by id with its Cocoa frame; falls back to the window's current place
    // and then to a crop of fresh snapshots.
    static ImageResult captureWindow(uint32_t id, const Rect &cocoaFrame,
                                     const CaptureSettings &settings);
    // The front window of `targetApplication`: the application (X class name) that was last in
    // front other than this program, as the caller remembered it, because by the time a
    // command runs this program may itself be in front. No fallback on this road.
    static ImageResult captureFrontWindow(const std::optional<QString> &targetApplication,
                                          const CaptureSettings &settings);
    // The window that captureFrontWindow takes: of the candidates, the first of the target
    // application, else the first. Nothing when no window qualifies.
    static std::optional<WindowInfo> frontWindow(const ShareableContent &content,
                                                 const std::optional<QString> &targetApplication);
    // The application of the active window, unless that window is this program's.
    static std::optional<QString> frontApplication(const ShareableContent &content);
    // Ordinary application windows: no docks, panels, desktops, menus or notifications.
    static bool isApplicationWindow(const WindowInfo &window);
    static bool isOwnWindow(const WindowInfo &window);

private:
    static ImageResult captureResolvedWindow(const WindowInfo &window,
                                             const ShareableContent &content,
                                             const CaptureSettings &settings);
    static std::optional<Image> imageFromWindowList(uint32_t id, const Rect &cocoaFrame,
                                                    const ShareableContent &content,
                                                    bool showsCursor);
    static ImageResult captureWindowFallback(const Rect &cocoaFrame,
                                             const CaptureSettings &settings);
    // A live grab of root pixels that leaves this program's windows out, hiding those that
    // meet the area for the length of the grab.
    static Result<QImage, CaptureError> grabLive(const Rect &nativeRect, bool showsCursor,
                                                 const ShareableContent &content);
    // The pixels of one window: its own pixmap when a compositor offers it, else the screen
    // under it. `origin` receives the root position of the image's top-left pixel.
    static Result<QImage, CaptureError> grabWindowPixels(const WindowInfo &window,
                                                         const ShareableContent &content,
                                                         bool showsCursor, Point *origin);
};

} // namespace vintrel
