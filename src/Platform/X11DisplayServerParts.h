#pragma once

// Shared by the files that implement X11DisplayServer and X11CompositorFrames; no other code
// includes it.

#include "Platform/X11DisplayServer.h"
#include "Platform/XcbConnection.h"
#include "Platform/XcbImageReader.h"

#include <QRect>

#include <optional>
#include <vector>

namespace vintrel {

struct X11DisplayServer::Session {
    std::unique_ptr<XcbConnection> connection;
    std::unique_ptr<XcbImageReader> reader;
    // A second segment, for the windows' pixmaps read while a grab of the root is lent out;
    // made on first use.
    std::unique_ptr<XcbImageReader> composer;
    bool composite = false;
    bool xfixes = false;
    bool randr15 = false;
    bool xtest = false;
};

namespace x11 {

using Property = XcbAnswer<xcb_get_property_reply_t>;

Property readProperty(XcbConnection &x, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                      uint32_t longLength);
// A window list property of the root, such as _NET_CLIENT_LIST_STACKING (bottom to top).
std::vector<uint32_t> windowList(XcbConnection &x, const char *name);
// The child of the root that holds a window; none when the tree cannot be read.
xcb_window_t topLevelAncestor(XcbConnection &x, xcb_window_t window);
bool isViewable(XcbConnection &x, xcb_window_t window);
// The outer rectangle of a window, its border included, in root pixels.
std::optional<Rect> outerRect(XcbConnection &x, xcb_window_t window);
// Neither the window nor the frame that holds it is on screen.
bool isGone(XcbConnection &x, xcb_window_t window);

// The compositing manager's selection owner on our screen; none when no compositor runs.
uint32_t compositorOwner(XcbConnection &x);

// A child of the root: a manager's frame, a window without one, a bypassing popup.
struct RootChild {
    uint32_t id = 0;
    QRect frame;        // root pixels, border included
    bool shown = false; // viewable and drawn (not input only)
    uint8_t depth = 0;
};
// The root's children, bottom to top.
std::vector<RootChild> rootChildren(XcbConnection &x);

// The root area a grab of `nativeRect` reads, clipped to the root, or why there is none.
Result<Rect, PlatformError> rootArea(XcbConnection &x, const Rect &nativeRect);
// Draws the pointer's picture into `image`, whose top-left corner lies at `imageOrigin`.
void drawCursor(XcbConnection &x, QImage &image, Point imageOrigin);

// A pixmap named for a window's picture, freed when done with.
struct NamedPixmap {
    XcbConnection &x;
    xcb_pixmap_t pixmap;
    ~NamedPixmap()
    {
        xcb_free_pixmap(x.get(), pixmap);
        xcb_flush(x.get());
    }
};

// Sleeps a little; on the GUI thread it lets Qt handle events meanwhile (but no input), so a
// wait there never blocks work that other threads posted to it.
void pause(int milliseconds);

} // namespace x11

} // namespace vintrel
