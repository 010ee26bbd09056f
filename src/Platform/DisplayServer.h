#pragma once

#include "Foundation/Geometry.h"
#include "Foundation/Result.h"

#include <QImage>
#include <QRegion>
#include <QString>
#include <QWindow>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vintrel {

// One monitor as the window system lays it out. Native rectangles are in X root pixels; the
// point frame follows Qt's global space, whose screens keep their native top-left corner and
// divide their size by the scale.
struct ScreenInfo {
    uint32_t id = 0; // stable while the monitor keeps its name
    QString name;
    Rect nativeFrame;
    Rect nativeVisibleFrame; // without panels and docks
    double scale = 1.0;
    bool primary = false;

    Rect frame() const;
    Rect visibleFrame() const;
    // X root pixels to Qt global points on this screen, and back.
    Point pointFromNative(Point native) const;
    Point nativeFromPoint(Point point) const;
};

enum class WindowType {
    normal,
    dialog,
    utility,
    toolbar,
    menu,
    splash,
    dock,
    desktop,
    notification
};

struct FrameExtents {
    double left = 0, right = 0, top = 0, bottom = 0;
    bool isZero() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
};

// Who a window says it belongs to: enough to choose windows before describing them.
struct WindowOwner {
    int64_t pid = 0; // 0 when the window does not say
    QString instanceName;
    QString className;
};

// One top-level window of the window manager's client list.
struct WindowInfo {
    uint32_t id = 0;      // the client window
    uint32_t frameId = 0; // the child of the root that holds it (the manager's frame, or itself)
    Rect nativeFrame;     // X root pixels, the manager's decorations included
    Rect nativeClientRect;
    int64_t pid = 0; // 0 when the window does not say
    QString instanceName;
    QString className;
    QString title;
    WindowType type = WindowType::normal;
    bool viewable = false;
    bool hidden = false; // minimised or otherwise hidden by the manager
    double opacity = 1.0;
    FrameExtents clientSideShadow; // _GTK_FRAME_EXTENTS of a client-side decorated window

    WindowOwner owner() const { return {pid, instanceName, className}; }
    // The application a window belongs to, for matching windows of one program.
    std::optional<QString> applicationId() const
    {
        return className.isEmpty() ? std::nullopt : std::optional<QString>(className);
    }
};

// Why the window system did not do what was asked, with a message fit to show the user.
// Compared by kind.
struct PlatformError {
    enum class Kind {
        noConnection, // no X session, or its connection was lost
        unsupported,  // the server or this display lacks what the request needs
        invalidArea,  // the area is not a rectangle, lies off the screen or is too large
        failed,       // the server refused or failed the request
    };
    Kind kind;
    QString text;

    const QString &message() const { return text; }
    friend bool operator==(const PlatformError &a, const PlatformError &b)
    {
        return a.kind == b.kind;
    }
};

// Whether this program may read the screen, and why not.
struct ScreenAccess {
    bool granted = false;
    QString reason; // set when not granted
};

// Where the pointer rests.
struct PointerPlace {
    Point native;          // X root pixels
    uint32_t topLevel = 0; // the child of the root under it: a manager's frame, or the window
                           // itself; 0 over the bare root
};

// Holds the Escape key grabbed on the root window for as long as it lives.
class EscapeKeyGrab {
public:
    virtual ~EscapeKeyGrab() = default;
};

// The window system as the capture code needs it. The X11 implementation talks to the X
// server over its own connection; tests replace it with a fake.
class DisplayServer {
public:
    virtual ~DisplayServer() = default;

    static DisplayServer &shared();
    static void setSharedForTesting(std::shared_ptr<DisplayServer> server);

    virtual ScreenAccess access() = 0;
    // Primary screen first, then the others in the window system's order.
    virtual std::vector<ScreenInfo> screens() = 0;
    // Managed windows, front to back.
    virtual std::vector<WindowInfo> windows() = 0;
    // The managed windows whose owner `keep` accepts, front to back, described as windows()
    // describes them. A server may read the owners first and describe only the kept windows,
    // far less work than windows() on a busy screen when few are kept.
    virtual std::vector<WindowInfo>
    windowsOwnedBy(const std::function<bool(const WindowOwner &)> &keep);
    // Any window by its id, managed or not.
    virtual std::optional<WindowInfo> describeWindow(uint32_t id) = 0;
    // Who a window says it belongs to, by its id; none when it does not exist. A server may
    // read just that, far less than describing the window.
    virtual std::optional<WindowOwner> windowOwner(uint32_t id);
    virtual uint32_t activeWindow() = 0;
    // True when a compositor redirects windows, so each window's own pixels can be read.
    virtual bool providesWindowPixmaps() = 0;

    // The pixels of a root area, clipped to the root. The cursor is drawn in when asked.
    virtual Result<QImage, PlatformError> grabArea(const Rect &nativeRect, bool includeCursor) = 0;
    // Lets go of the buffers kept between grabs to make the next one quick (the shared memory
    // the X server writes into); the next grab makes them again. Any thread; none by default.
    virtual void releaseGrabBuffers();
    // Like grabArea, but hands `use` a view of the grabbed pixels that is valid only during the
    // call, so a caller that grabs again and again (the recorder) pays for no copy of the frame.
    // The view's alpha channel may hold anything for an opaque screen. `use` is not called when
    // the grab fails.
    virtual Result<Done, PlatformError> lendArea(const Rect &nativeRect, bool includeCursor,
                                                 const std::function<void(const QImage &view)> &use)
    {
        auto image = grabArea(nativeRect, includeCursor);
        if (!image)
            return image.error();
        use(image.value());
        return Done{};
    }
    // Like grabArea, but built from the windows' own pixmaps, leaving out the given windows,
    // over the wallpaper where the compositor draws one. Needs providesWindowPixmaps().
    virtual Result<QImage, PlatformError> grabAreaWithout(const Rect &nativeRect,
                                                          const std::vector<uint32_t> &leftOut,
                                                          bool includeCursor) = 0;
    // What a series of grabs that leave windows out (a recording) carries from one grab to the
    // next; the caller keeps one for the series and hands it to each grab.
    struct LeftOutTrail {
        bool started = false;
        // Root pixels that the left-out windows (and their shadows) covered in the series so
        // far: a compositor may still show them there a while after they moved or went.
        QRegion covered;
    };
    // Like grabAreaWithout, for a series of grabs: hands `use` a view valid only during the
    // call. Where none of the left-out windows lies nor lay earlier in the series, the view is
    // the screen as the compositor shows it; only the rest is built from the windows' own
    // pixmaps. `use` is not called when the grab fails.
    virtual Result<Done, PlatformError>
    lendAreaWithout(const Rect &nativeRect, const std::vector<uint32_t> &leftOut,
                    bool includeCursor, LeftOutTrail &trail,
                    const std::function<void(const QImage &view)> &use)
    {
        (void)trail;
        auto image = grabAreaWithout(nativeRect, leftOut, includeCursor);
        if (!image)
            return image.error();
        use(image.value());
        return Done{};
    }
    // A window's own pixels, covered parts included. Needs providesWindowPixmaps().
    virtual Result<QImage, PlatformError> grabWindow(const WindowInfo &window,
                                                     bool includeCursor) = 0;

    // Asks the window manager to make a window active, as a pager would (_NET_ACTIVE_WINDOW);
    // the manager raises it too. Does nothing for an unknown window.
    virtual void activateWindow(uint32_t id) = 0;

    // Sends every key to `window`, a shown window of this program, whatever has the focus.
    // Grabbing for another of our windows moves the grab there. False when another client
    // holds the keyboard or the window is not on screen yet; the caller may try again. GUI
    // thread only. Prefer `KeyboardGrab`, which releases the grab on every road.
    virtual bool grabKeyboard(QWindow *window) = 0;
    // Ends the grab that `window` holds; a window that is gone released its grab already.
    virtual void releaseKeyboard(QWindow *window) = 0;

    // Hides this program's visible windows for a live grab and returns once the screen shows
    // them no more: under a compositor, once it has drawn a frame without them and without
    // those that left by their own code just before. Where a compositor draws no desktop, and
    // so keeps showing what it drew last, grabs made while the windows are hidden show black.
    // Counted across threads: while one hiding lasts, further calls return at once with the
    // windows still gone, and only the last showOwnWindows brings them back, as they were
    // stacked, each where the window manager or the user had put it, and without taking the
    // focus from the active window. A window of ours that lost the keyboard to the hiding gets
    // it back, unless another window of ours took it meanwhile. A minimised window is off the
    // screen already: it is left alone and stays minimised.
    virtual void hideOwnWindows() = 0;
    virtual void showOwnWindows() = 0;

    // Scrolling capture.
    //
    // Like hideOwnWindows, but only the windows whose frame meets a rectangle of root pixels,
    // so a panel beside the grabbed area stays on screen; showOwnWindows undoes it, counted
    // with the other hidings. Asked while a hiding lasts, either call also hides what that
    // hiding left on screen and the new one would not.
    virtual void hideOwnWindowsOver(const Rect &nativeArea);
    // Where the pointer is now; nothing when the window system cannot say.
    virtual std::optional<PointerPlace> pointerPlace();
    // Whether synthetic input (XTEST) can be sent, which scrolling a page needs.
    virtual bool canSynthesizeInput();
    // Turns the mouse wheel by `clicks` notches where the pointer rests, through XTEST:
    // positive turns it down (the page shows what lies below), negative up. Fails when no
    // input can be synthesized.
    virtual Result<Done, PlatformError> scroll(int clicks);
    // Grabs Escape on the root window, with every lock-key variant, so that each press reaches
    // `onPress` whichever window has the focus. Called on the GUI thread, where `onPress` runs;
    // fails when another client holds the key. The grab ends when the guard is destroyed.
    virtual Result<std::unique_ptr<EscapeKeyGrab>, PlatformError>
    grabEscapeKey(std::function<void()> onPress);
};

// Keeps this program's windows out of a live grab for as long as it lives.
class OwnWindowsHidden {
public:
    explicit OwnWindowsHidden(DisplayServer &server) : m_server(server)
    {
        m_server.hideOwnWindows();
    }
    // Only the windows that meet a rectangle of root pixels.
    OwnWindowsHidden(DisplayServer &server, const Rect &nativeArea) : m_server(server)
    {
        m_server.hideOwnWindowsOver(nativeArea);
    }
    ~OwnWindowsHidden() { m_server.showOwnWindows(); }
    OwnWindowsHidden(const OwnWindowsHidden &) = delete;
    OwnWindowsHidden &operator=(const OwnWindowsHidden &) = delete;

private:
    DisplayServer &m_server;
};

} // namespace vintrel
