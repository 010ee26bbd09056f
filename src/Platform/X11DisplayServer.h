#pragma once

#include "Platform/DisplayServer.h"

#include <memory>
#include <mutex>

namespace vintrel {

class XcbConnection;
class XcbImageReader;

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
    std::optional<WindowInfo> describeWindow(uint32_t id) override;
    uint32_t activeWindow() override;
    bool providesWindowPixmaps() override;
    Result<QImage, PlatformError> grabArea(const Rect &nativeRect, bool includeCursor) override;
    Result<QImage, PlatformError> grabAreaReusing(const Rect &nativeRect, bool includeCursor,
                                                  QImage reuse) override;
    Result<QImage, PlatformError> grabAreaWithout(const Rect &nativeRect,
                                                  const std::vector<uint32_t> &leftOut,
                                                  bool includeCursor) override;
    Result<QImage, PlatformError> grabWindow(const WindowInfo &window, bool includeCursor) override;
    std::vector<QPointer<QWindow>> hideOwnWindows() override;
    void showWindows(const std::vector<QPointer<QWindow>> &windows) override;

private:
    struct Session;
    // The live session, reconnected when the old connection broke; null when no X server.
    std::shared_ptr<Session> session(QString *failure = nullptr);

    std::mutex m_mutex;
    std::shared_ptr<Session> m_session;
};

} // namespace vintrel
