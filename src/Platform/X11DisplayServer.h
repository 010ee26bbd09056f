#pragma once

#include "Platform/DisplayServer.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace vintrel {

class XcbConnection;
class XcbImageReader;
class X11CompositorFrames;

// The display server of an X11 session, read over a connection of our own: RandR monitors,
// the EWMH client list, shared-memory grabs of the root window, window pixmaps of the
// compositor and the XFixes cursor image.
class X11DisplayServer final : public DisplayServer {
public:
    X11DisplayServer();
    ~X11DisplayServer() override;

    ScreenAccess access() override;
    std::vector<ScreenInfo> screens() override;
    std::vector<WindowInfo> windows() override;
    std::vector<WindowInfo>
    windowsOwnedBy(const std::function<bool(const WindowOwner &)> &keep) override;
    std::optional<WindowInfo> describeWindow(uint32_t id) override;
    std::optional<WindowOwner> windowOwner(uint32_t id) override;
    uint32_t activeWindow() override;
    bool providesWindowPixmaps() override;
    Result<QImage, PlatformError> grabArea(const Rect &nativeRect, bool includeCursor) override;
    void releaseGrabBuffers() override;
    Result<Done, PlatformError>
    lendArea(const Rect &nativeRect, bool includeCursor,
             const std::function<void(const QImage &view)> &use) override;
    Result<QImage, PlatformError> grabAreaWithout(const Rect &nativeRect,
                                                  const std::vector<uint32_t> &leftOut,
                                                  bool includeCursor) override;
    Result<Done, PlatformError>
    lendAreaWithout(const Rect &nativeRect, const std::vector<uint32_t> &leftOut,
                    bool includeCursor, LeftOutTrail &trail,
                    const std::function<void(const QImage &view)> &use) override;
    Result<QImage, PlatformError> grabWindow(const WindowInfo &window, bool includeCursor) override;
    void activateWindow(uint32_t id) override;
    bool grabKeyboard(QWindow *window) override;
    void releaseKeyboard(QWindow *window) override;
    void hideOwnWindows() override;
    void showOwnWindows() override;

    void hideOwnWindowsOver(const Rect &nativeArea) override;
    std::optional<PointerPlace> pointerPlace() override;
    bool canSynthesizeInput() override;
    Result<Done, PlatformError> scroll(int clicks) override;
    Result<std::unique_ptr<EscapeKeyGrab>, PlatformError>
    grabEscapeKey(std::function<void()> onPress) override;

private:
    struct Session;
    struct Hiding;
    // The live session, reconnected when the old connection broke; null when no X server.
    std::shared_ptr<Session> session(QString *failure = nullptr);
    // The failure of a request: the connection's loss when that is the cause, else `what`.
    QString failureOf(const Session &session, const QString &what) const;
    PlatformError failureOf(const Session &session, PlatformError error) const;

    // Hides our windows, all or those meeting `area`, counted with the other hidings.
    void hide(const std::optional<Rect> &area);
    // One hiding of this program's windows, all or those meeting `area`, and the showing
    // that undoes it.
    std::shared_ptr<Hiding> hideNow(const std::optional<Rect> &area);
    void showNow(const Hiding &hiding);
    // Waits while another thread hides or shows; keeps the GUI thread's events flowing.
    void waitWhileBusy(std::unique_lock<std::mutex> &lock);

    // Whether a hiding of our windows is in force.
    bool hidden();

    std::mutex m_mutex;
    std::shared_ptr<Session> m_session;
    bool m_hadSession = false; // a connection existed once, so a failure now means it was lost

    std::mutex m_hideMutex;
    std::condition_variable m_hideChanged;
    int m_hideDepth = 0;
    bool m_hideBusy = false;
    std::shared_ptr<Hiding> m_hidden;

    const std::unique_ptr<X11CompositorFrames> m_frames;
};

} // namespace vintrel
