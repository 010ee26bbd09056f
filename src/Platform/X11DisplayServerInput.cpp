// The synthetic input and key grab of a scrolling capture: the pointer's place, wheel clicks
// through XTEST and the grab of the Escape key.
#include "Platform/X11DisplayServer.h"
#include "Platform/X11DisplayServerParts.h"

#include "Platform/XcbConnection.h"
#include "Platform/XcbEscapeKeyGrab.h"

#include <QCoreApplication>

#include <xcb/xtest.h>

#include <cstdlib>

namespace vintrel {

namespace {
// The core protocol's wheel: button 4 turns it up, button 5 down.
constexpr uint8_t wheelUp = 4;
constexpr uint8_t wheelDown = 5;
} // namespace

std::optional<PointerPlace> X11DisplayServer::pointerPlace()
{
    const auto s = session();
    if (!s)
        return std::nullopt;
    XcbConnection &x = *s->connection;
    xcb_connection_t *c = x.get();
    const auto pointer = xcbAsk<xcb_query_pointer_reply_t>(c, xcb_query_pointer_reply,
                                                           xcb_query_pointer(c, x.root()));
    // On another screen of the display the pointer is over none of ours.
    if (!pointer || !pointer->same_screen)
        return std::nullopt;
    return PointerPlace{Point(pointer->root_x, pointer->root_y), pointer->child};
}

bool X11DisplayServer::canSynthesizeInput()
{
    const auto s = session(nullptr);
    return s && s->xtest;
}

Result<Done, PlatformError> X11DisplayServer::scroll(int clicks)
{
    QString failure;
    const auto s = session(&failure);
    if (!s)
        return PlatformError{PlatformError::Kind::noConnection, failure};
    if (!s->xtest)
        return PlatformError{
            PlatformError::Kind::unsupported,
            QCoreApplication::translate(
                "PlatformError",
                "The X server has no XTEST extension, so the page cannot be scrolled.")};
    xcb_connection_t *c = s->connection->get();
    const uint8_t button = clicks > 0 ? wheelDown : wheelUp;
    const int count = std::abs(clicks);
    for (int i = 0; i < count; ++i) {
        xcb_test_fake_input(c, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        if (i + 1 < count) {
            xcb_test_fake_input(c, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            continue;
        }
        // Waiting for the last one makes sure every click has reached the server.
        if (!s->connection->check(xcb_test_fake_input_checked(c, XCB_BUTTON_RELEASE, button,
                                                              XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0),
                                  &failure))
            return PlatformError{PlatformError::Kind::failed, failure};
    }
    return Done{};
}

Result<std::unique_ptr<EscapeKeyGrab>, PlatformError>
X11DisplayServer::grabEscapeKey(std::function<void()> onPress)
{
    return XcbEscapeKeyGrab::start(std::move(onPress));
}

} // namespace vintrel
