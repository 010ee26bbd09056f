// The scrolling capture's panel as the window manager frames it, read from the X server.

#include "Capture/ScrollingHUD.h"
#include "Capture/ScrollingHUDView.h"
#include "support/WaitFor.h"
#include "support/X11TestWindow.h"

#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

class ScrollingHUDX11Test : public X11ConnectionTest {};

// A title and no minimise, maximise or resize: the window manager allows none of them, and the
// panel's own hints ask for none. Openbox keeps a close button on every titled window whatever
// the hints say; the panel takes it as Done. Inside the frame the panel is 280 × 88.
TEST_F(ScrollingHUDX11Test, ThePanelHasATitleNoMinimiseMaximiseOrResizeAndIs280By88Inside)
{
    ScrollingHUD hud;
    hud.show();
    ASSERT_NE(hud.panel(), nullptr);
    const auto id = uint32_t(hud.panel()->winId());
    // Framed: the window manager has said what it allows and how wide its frame is.
    std::vector<uint32_t> actions;
    std::vector<uint32_t> extents;
    ASSERT_TRUE(waitFor([&] {
        actions = windowProperty32(*x, id, "_NET_WM_ALLOWED_ACTIONS", XCB_ATOM_ATOM);
        extents = windowProperty32(*x, id, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
        return !actions.empty() && extents.size() == 4;
    })) << "the window manager never framed the panel";
    const auto allows = [&](const char *action) {
        return std::find(actions.begin(), actions.end(), x->atom(action)) != actions.end();
    };
    EXPECT_TRUE(allows("_NET_WM_ACTION_MOVE"));
    for (const char *action : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                               "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"}) {
        EXPECT_FALSE(allows(action)) << action;
    }
    // Left, right, top, bottom: the top holds the title bar.
    EXPECT_GT(extents[2], extents[3]) << "no title bar";

    // Motif hints: flags, functions, decorations. Asked for: moving only, neither minimise,
    // maximise nor close.
    const auto motif = windowProperty32(*x, id, "_MOTIF_WM_HINTS", x->atom("_MOTIF_WM_HINTS"));
    ASSERT_GE(motif.size(), 3u);
    constexpr uint32_t functionsGiven = 1u << 0;
    constexpr uint32_t allFunctions = 1u << 0, minimise = 1u << 3, maximise = 1u << 4,
                       close = 1u << 5;
    EXPECT_TRUE(motif[0] & functionsGiven);
    EXPECT_EQ(motif[1] & (allFunctions | minimise | maximise | close), 0u);

    const auto geometry = xcbAsk<xcb_get_geometry_reply_t>(x->get(), xcb_get_geometry_reply,
                                                           xcb_get_geometry(x->get(), id));
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->width, 280);
    EXPECT_EQ(geometry->height, 88);
    hud.hide();
}

} // namespace
