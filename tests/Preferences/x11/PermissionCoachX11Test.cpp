// The permission coach's card on a real X server with a window manager, over a settings window
// of another program.

#include "Foundation/PreferenceStore.h"
#include "Preferences/PermissionCoachOverlayController.h"
#include "Preferences/SettingsWindowLocator.h"
#include "support/DrainEvents.h"
#include "support/ScopedShared.h"
#include "support/X11Input.h"
#include "support/X11TestWindow.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

class PermissionCoachX11Test : public X11ConnectionTest {
protected:
    // Where the window stands among the managed ones, front first; -1 when it is not listed.
    static int depth(uint32_t window)
    {
        const std::vector<WindowInfo> windows = DisplayServer::shared().windows();
        const auto found = std::find_if(windows.begin(), windows.end(),
                                        [&](const WindowInfo &w) { return w.id == window; });
        return found == windows.end() ? -1 : int(found - windows.begin());
    }

    QTemporaryDir m_dir;
    ScopedShared<PreferenceStore> m_preferences{
        std::make_shared<PreferenceStore>(m_dir.filePath("preferences.json"))};
};

} // namespace

TEST_F(PermissionCoachX11Test, TheCardStaysAboveOnEveryDesktopAndNeverTakesTheFocus)
{
    DisplayServer &server = DisplayServer::shared();
    X11TestWindow settings(*x, Rect(200, 150, 900, 600), 0x3060a0, "gnome-control-center");
    ASSERT_TRUE(settings.waitUntilShown(server));
    server.activateWindow(settings.id());
    ASSERT_TRUE(waitFor([&] { return server.activeWindow() == settings.id(); }));
    const std::optional<SettingsWindowSnapshot> found = SettingsWindowLocator::frontmostWindow();
    ASSERT_TRUE(found) << "the settings window was not located";

    bool closed = false;
    PermissionCoachOverlayController overlay(
        PermissionKind::screenRecording, [&] { closed = true; }, [] {});
    overlay.present(found->frame, found->visibleFrame);
    const auto card = uint32_t(overlay.panel()->winId());
    ASSERT_TRUE(waitFor([&] { return depth(card) >= 0; })) << "the manager never took the card";

    // On every desktop, in the layer above normal windows, and it asks for no input focus.
    EXPECT_TRUE(waitFor([&] {
        const auto states = windowProperty32(*x, card, "_NET_WM_STATE", XCB_ATOM_ATOM);
        return std::find(states.begin(), states.end(), x->atom("_NET_WM_STATE_ABOVE")) !=
               states.end();
    }));
    EXPECT_EQ(windowProperty32(*x, card, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL),
              std::vector<uint32_t>{0xFFFFFFFFu});
    const std::vector<uint32_t> hints = windowProperty32(*x, card, "WM_HINTS", XCB_ATOM_WM_HINTS);
    ASSERT_GE(hints.size(), 2u);
    EXPECT_TRUE(hints[0] & XCB_ICCCM_WM_HINT_INPUT);
    EXPECT_EQ(hints[1], 0u) << "the card asks for the keyboard";

    // Shown, and then clicked on its text, it leaves the settings window active.
    const auto focusStays = [&] {
        return !waitFor([&] { return server.activeWindow() != settings.id(); }, 400);
    };
    EXPECT_TRUE(focusStays()) << "the card took the focus when shown";
    const QPoint text = overlay.panel()->mapToGlobal(QPoint(40, 20));
    X11Input(*x).click(text.x(), text.y());
    EXPECT_TRUE(focusStays()) << "a click gave the card the focus";
    drainEvents();
    EXPECT_FALSE(closed);

    // A window opened and raised later still stands below it.
    X11TestWindow later(*x, Rect(300, 300, 1000, 600), 0xa06030, "vintrel-test-other");
    ASSERT_TRUE(waitFor([&] { return depth(later.id()) >= 0; }));
    later.raise();
    ASSERT_TRUE(waitFor([&] { return depth(later.id()) < depth(settings.id()); }));
    EXPECT_LT(depth(card), depth(later.id()));
}
