// The permission coach's card on a real X server with a window manager, over a settings window
// of another program.

#include "Design/Controls/DesignText.h"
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
#include <memory>
#include <optional>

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

    // Opens a settings window of another program, makes it the active one and locates it, as
    // the coach finds the window it points into.
    void showSettingsWindow()
    {
        DisplayServer &server = DisplayServer::shared();
        m_settings = std::make_unique<X11TestWindow>(*x, Rect(200, 150, 900, 600), 0x3060a0,
                                                     "gnome-control-center");
        ASSERT_TRUE(m_settings->waitUntilShown(server));
        server.activateWindow(m_settings->id());
        ASSERT_TRUE(waitFor([&] { return server.activeWindow() == m_settings->id(); }));
        m_found = SettingsWindowLocator::frontmostWindow();
        ASSERT_TRUE(m_found) << "the settings window was not located";
    }

    std::unique_ptr<X11TestWindow> m_settings;
    std::optional<SettingsWindowSnapshot> m_found;
    QTemporaryDir m_dir;
    ScopedShared<PreferenceStore> m_preferences{
        std::make_shared<PreferenceStore>(m_dir.filePath("preferences.json"))};
};

} // namespace

TEST_F(PermissionCoachX11Test, TheCardStaysAboveOnEveryDesktopAndNeverTakesTheFocus)
{
    DisplayServer &server = DisplayServer::shared();
    ASSERT_NO_FATAL_FAILURE(showSettingsWindow());
    const X11TestWindow &settings = *m_settings;
    const SettingsWindowSnapshot &found = *m_found;

    bool closed = false;
    PermissionCoachOverlayController overlay(
        PermissionKind::screenRecording, [&] { closed = true; }, [] {});
    overlay.present(found.frame, found.visibleFrame);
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

TEST_F(PermissionCoachX11Test, WithoutACompositorTheCardIsRoundAndSaysWhatAlreadyHolds)
{
    DisplayServer &server = DisplayServer::shared();
    ASSERT_FALSE(server.providesWindowPixmaps()) << "needs no compositor";
    ASSERT_NO_FATAL_FAILURE(showSettingsWindow());
    const X11TestWindow &settings = *m_settings;
    const SettingsWindowSnapshot &found = *m_found;

    // "Show guide…" on a granted row starts the coach all the same.
    ASSERT_TRUE(permissionKinds::isGranted(PermissionKind::screenRecording));
    PermissionCoachOverlayController overlay(
        PermissionKind::screenRecording, [] {}, [] {});
    overlay.present(found.frame, found.visibleFrame);
    const auto *sentence = overlay.panel()->findChild<DesignText *>("coachInstruction");
    ASSERT_NE(sentence, nullptr);
    EXPECT_EQ(sentence->text().toStdString(),
              permissionKinds::grantedSentence(PermissionKind::screenRecording).toStdString());

    const QRect frame(overlay.panel()->mapToGlobal(QPoint(0, 0)), overlay.panel()->size());
    const QPoint middle(frame.center().x(), frame.top() + 4);
    ASSERT_TRUE(waitFor([&] {
        const QRgb shown = rootPixel(server, middle.x(), middle.y());
        return shown != settings.colour() && qGray(shown) > 0;
    })) << "the card never showed";
    expectCornersShow(server, frame, settings.colour());
    EXPECT_NE(rootPixel(server, frame.left(), frame.center().y()), settings.colour());

    // Its close button shows its cross.
    const QWidget *close = overlay.panel()->findChild<QWidget *>("coachClose");
    ASSERT_NE(close, nullptr);
    const QRect button(close->mapToGlobal(QPoint(0, 0)), close->size());
    const auto shown =
        server.grabArea(Rect(button.x(), button.y(), button.width(), button.height()), false);
    ASSERT_TRUE(shown);
    const int surface = qGray(shown->pixel(0, 0));
    int darkest = surface;
    for (int y = 0; y < shown->height(); ++y)
        for (int x = 0; x < shown->width(); ++x)
            darkest = std::min(darkest, qGray(shown->pixel(x, y)));
    EXPECT_GT(surface - darkest, 60) << "the close button is blank";
}
