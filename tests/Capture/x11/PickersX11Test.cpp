/*
 * Drives the region, window and display pickers and the countdown badge on a live X server with a
 * window manager, using the test's own coloured X windows as the content being picked and
 * synthetic pointer and key input. Each test shows a target window, presents a picker, acts
 * through X11Input, then waits for the completion recorder to count one outcome and checks the
 * image or screen it carries. Each test ends with expectLeftAsItWas, so no keyboard grab and no
 * lost focus outlives a pick. The fixture's shared controllers are the ones the pickers drive, so
 * tests read their state (keyboard holder, overlays, last region) directly.
 */
#include "Capture/CaptureService.h"
#include "Capture/DelayedCaptureHUD.h"
#include "Capture/DisplayHighlightWindow.h"
#include "Capture/DisplayPicker.h"
#include "Capture/OverlayWindow.h"
#include "Capture/RegionPicker.h"
#include "Capture/WindowPicker.h"
#include "Foundation/PreferenceStore.h"
#include "support/CompletionCalls.h"
#include "support/ScopedShared.h"
#include "support/X11Input.h"
#include "support/X11TestWindow.h"

#include <X11/keysym.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

// Opaque ARGB fills for the target windows; a captured pixel equal to one of these shows that no
// overlay tint was mixed in.
constexpr QRgb pickerRed = 0xffe01010;
constexpr QRgb pickerBlue = 0xff1020e0;

template <typename Outcome> using Calls = CompletionCalls<Outcome>;

// The pickers on a real X server with a window manager, driven by synthetic input. The windows
// of "another program" are the test's own X windows.
class PickersX11Test : public X11ConnectionTest {
protected:
    void SetUp() override
    {
        X11ConnectionTest::SetUp();
        // With no X connection there is nothing to drive, so no input object is made.
        if (!x)
            return;
        input = std::make_unique<X11Input>(*x);
        // The pointer starts at the centre of the 1920 × 1080 screen the tests expect, outside
        // every target window the tests place.
        input->moveTo(960, 540);
    }

    static DisplayServer &server() { return DisplayServer::shared(); }

    // A window of another program, shown and active.
    std::unique_ptr<X11TestWindow> activeWindow(Rect place, QRgb colour, const char *name)
    {
        // Returns null, which fails the caller's ASSERT, if the window never maps or never becomes
        // active; waiting for activation matters because expectLeftAsItWas later compares against
        // this id.
        auto window = std::make_unique<X11TestWindow>(*x, place, colour, name);
        if (!window->waitUntilShown(server()))
            return nullptr;
        if (!waitFor([&] { return server().activeWindow() == window->id(); }))
            return nullptr;
        return window;
    }

    // What every pick must leave behind: nobody's grab, and the window active before active.
    void expectLeftAsItWas(uint32_t active)
    {
        // Both checks poll, since releasing a grab and restoring focus can land after the
        // completion call has already been counted.
        EXPECT_TRUE(waitFor([&] { return input->keyboardIsFree(); })) << "a grab was left";
        EXPECT_TRUE(waitFor([&] { return server().activeWindow() == active; }))
            << "active: " << server().activeWindow() << ", expected " << active;
    }

    bool regionsShown()
    {
        // painted is set by the overlaysShown connection below; the overlay must also hold the
        // keyboard, or synthetic keys sent now could miss it.
        return waitFor([&] { return painted && regions->keyboardHolder(); });
    }

    // Member order matters: folder must exist before preferences builds its file path from it, and
    // regions must be constructed before paintedConnection connects to it.
    QTemporaryDir folder;
    ScopedShared<PreferenceStore> preferences{
        std::make_shared<PreferenceStore>(folder.filePath(QStringLiteral("preferences.json")))};
    ScopedShared<OverlayController> regions;
    ScopedShared<WindowPickerController> windows;
    ScopedShared<DisplayPickerController> displays;
    std::unique_ptr<X11Input> input;
    // Each test clears this before presenting again, since one overlaysShown from an earlier pick
    // would make regionsShown pass at once.
    bool painted = false;
    QMetaObject::Connection paintedConnection =
        QObject::connect(&*regions, &OverlayController::overlaysShown, [this] { painted = true; });
};

} // namespace

TEST_F(PickersX11Test, ADragOverAWindowGivesItsUndimmedPixelsAtTheDraggedSize)
{
    // The drag from (400, 400) to (600, 500) stays inside the window's 300..700 × 300..600 area,
    // so the 200 × 100 result must be all red with no dimming.
    const auto window = activeWindow(Rect(300, 300, 400, 300), pickerRed, "VintrelRegionTarget");
    ASSERT_TRUE(window);
    Calls<PickOutcome<Image>> calls;
    RegionPicker::present(RegionPickMode::capture, {}, calls.recorder());
    ASSERT_TRUE(regionsShown());
    input->moveTo(400, 400);
    input->press();
    input->moveTo(500, 450);
    input->moveTo(600, 500);
    input->release();
    ASSERT_TRUE(waitFor([&] { return calls.count == 1; }));
    ASSERT_TRUE(calls.last->ok() && calls.last->value());
    const Image &image = *calls.last->value();
    EXPECT_EQ(image.pixelWidth(), 200);
    EXPECT_EQ(image.pixelHeight(), 100);
    EXPECT_TRUE(allPixels(image.bitmap(), image.bitmap().rect(), pickerRed));
    expectLeftAsItWas(window->id());
}

TEST_F(PickersX11Test, KeysAloneTakeTheScreenAndAltDrawsFromTheCentre)
{
    const auto window = activeWindow(Rect(300, 300, 400, 300), pickerRed, "VintrelKeysTarget");
    ASSERT_TRUE(window);
    Calls<PickOutcome<Image>> calls;
    RegionPicker::present(RegionPickMode::capture, {}, calls.recorder());
    ASSERT_TRUE(regionsShown());
    // Ctrl+A then Return selects and takes the whole screen without any drag, giving the full 1920
    // × 1080.
    input->chord({XK_Control_L, XK_a});
    input->chord({XK_Return});
    ASSERT_TRUE(waitFor([&] { return calls.count == 1; }));
    ASSERT_TRUE(calls.last->ok() && calls.last->value());
    EXPECT_EQ(calls.last->value()->pixelWidth(), 1920);
    EXPECT_EQ(calls.last->value()->pixelHeight(), 1080);
    expectLeftAsItWas(window->id());

    // Cleared so the second presentation has its own count and its own painted signal.
    calls = {};
    painted = false;
    RegionPicker::present(RegionPickMode::capture, {}, calls.recorder());
    ASSERT_TRUE(regionsShown());
    input->moveTo(500, 450);
    // With Alt held, the press point is the centre: dragging to (550, 480) is 50 right and 30
    // down, so the region spans 100 × 60 around (500, 450).
    input->keyDown(XK_Alt_L);
    input->press();
    input->moveTo(530, 470);
    input->moveTo(550, 480);
    input->release();
    input->keyUp(XK_Alt_L);
    ASSERT_TRUE(waitFor([&] { return calls.count == 1; }));
    ASSERT_TRUE(calls.last->ok() && calls.last->value());
    EXPECT_EQ(calls.last->value()->pixelWidth(), 100);
    EXPECT_EQ(calls.last->value()->pixelHeight(), 60);
    ASSERT_TRUE(regions->lastRegion());
    // cocoaRect's y runs the other way from X's, so the centre's y is flipped against the
    // 1080-pixel screen height before it is compared with the pointer's X coordinates.
    const Rect chosen = regions->lastRegion()->cocoaRect;
    EXPECT_EQ(Point(chosen.midX(), 1080 - chosen.midY()), Point(500, 450));
    expectLeftAsItWas(window->id());
}

TEST_F(PickersX11Test, EveryWayOfCancellingARegionGivesNothingOnce)
{
    const auto window = activeWindow(Rect(300, 300, 400, 300), pickerRed, "VintrelCancelTarget");
    ASSERT_TRUE(window);
    // Each way must end the pick with an ok outcome that carries no image, reported exactly once,
    // and must leave the overlay not selecting.
    const std::pair<const char *, std::function<void()>> ways[] = {
        {"Escape", [&] { input->chord({XK_Escape}); }},
        {"a right click", [&] { input->click(800, 600, 3); }},
        {"the overlay closed", [&] { regions->overlays().front()->close(); }},
        {"the overlay unmapped by another client",
         [&] {
             // Sent on the test's own connection, so the unmap comes from a client other than the
             // picker.
             xcb_unmap_window(x->get(), regions->overlays().front()->xWindow());
             xcb_flush(x->get());
         }},
    };
    for (const auto &[name, cancel] : ways) {
        SCOPED_TRACE(name);
        Calls<PickOutcome<Image>> calls;
        painted = false;
        RegionPicker::present(RegionPickMode::capture, {}, calls.recorder());
        ASSERT_TRUE(regionsShown());
        cancel();
        ASSERT_TRUE(waitFor([&] { return calls.count == 1; }));
        EXPECT_TRUE(calls.last->ok() && !calls.last->value());
        EXPECT_FALSE(regions->isSelecting());
        expectLeftAsItWas(window->id());
        waitFor([] { return false; }, 150); // a second call would come within the settle pause
        EXPECT_EQ(calls.count, 1);
    }
}

TEST_F(PickersX11Test, TheFrontOfTwoWindowsIsCapturedUndimmedAndTheDesktopIgnored)
{
    // The front window is shown second, so it ends up active and over the back one where they
    // overlap.
    const auto back = activeWindow(Rect(200, 200, 500, 400), pickerRed, "VintrelBackWindow");
    ASSERT_TRUE(back);
    const auto front = activeWindow(Rect(450, 350, 500, 400), pickerBlue, "VintrelFrontWindow");
    ASSERT_TRUE(front);
    // The front window's geometry as the server reports it, frame included, is read before the
    // picker's overlays appear.
    const auto frontNow = server().describeWindow(front->id());
    ASSERT_TRUE(frontNow);
    Calls<PickOutcome<Image>> calls;
    bool shown = false;
    QObject::connect(&*windows, &WindowPickerController::overlaysShown, [&] { shown = true; });
    WindowPicker::present({}, calls.recorder());
    ASSERT_TRUE(waitFor([&] { return shown && windows->keyboardHolder(); }));

    // A click at (1800, 1000) falls outside both windows; the picker must ignore the desktop, keep
    // picking and report nothing.
    input->click(1800, 1000); // the desktop
    waitFor([] { return false; }, 150);
    EXPECT_TRUE(windows->isPicking());
    EXPECT_EQ(calls.count, 0);

    // The centre of the area where the front client rectangle overlaps the back window's requested
    // rectangle is a point both windows cover, so stacking alone decides which one is picked.
    const Rect overlap = frontNow->nativeClientRect.intersection(Rect(200, 200, 500, 400));
    // Pointer motion over the overlap comes before the click, the last move one pixel right so the
    // click's position differs from the first move.
    input->moveTo(int(overlap.midX()), int(overlap.midY()));
    input->moveTo(int(overlap.midX()) + 1, int(overlap.midY()));
    input->click(int(overlap.midX()) + 1, int(overlap.midY()));
    ASSERT_TRUE(waitFor([&] { return calls.count == 1; }));
    ASSERT_TRUE(calls.last && calls.last->ok() && calls.last->value());
    const Image &image = *calls.last->value();
    // The image covers the whole frame, decorations included, but only the client area, moved into
    // frame-local coordinates, is painted by the test and checked for pure blue.
    EXPECT_EQ(image.bitmap().size(), frontNow->nativeFrame.size.toQt().toSize());
    const Rect client = frontNow->nativeClientRect.offsetBy(-frontNow->nativeFrame.minX(),
                                                            -frontNow->nativeFrame.minY());
    EXPECT_TRUE(allPixels(image.bitmap(), client.toQt().toRect(), pickerBlue));
    expectLeftAsItWas(front->id());
}

TEST_F(PickersX11Test, OneScreenAnswersAtOnceAndAPickedScreenCapturesWithoutTint)
{
    const auto window = activeWindow(Rect(300, 300, 400, 300), pickerBlue, "VintrelDisplayTarget");
    ASSERT_TRUE(window);
    // Asked again to get the window's reported geometry for the pixel check at the end.
    const auto shown = window->waitUntilShown(server());
    ASSERT_TRUE(shown);
    Calls<PickOutcome<CaptureScreen>> calls;
    // With one screen, the picker answers without opening any panel, which the empty windows list
    // confirms.
    DisplayPicker::present({}, calls.recorder());
    ASSERT_TRUE(waitFor([&] { return calls.count == 1; }));
    EXPECT_TRUE(displays->windows().empty());
    ASSERT_TRUE(calls.last->ok() && calls.last->value());
    expectLeftAsItWas(window->id());

    // The panels of a pick, as two screens would show them, tint what lies beneath; the
    // capture that follows the pick must not show them.
    const auto snapshots = CaptureService::snapshotAll({});
    ASSERT_TRUE(snapshots);
    calls = {};
    bool panels = false;
    QObject::connect(&*displays, &DisplayPickerController::panelsShown, [&] { panels = true; });
    // begin is called directly with the snapshots, forcing the panels a multi-screen pick would
    // show even on one screen.
    displays->begin({snapshots->front().screen()}, snapshots.value(), calls.recorder());
    ASSERT_TRUE(waitFor([&] { return panels && displays->keyboardHolder(); }));
    input->click(100, 100);
    ASSERT_TRUE(waitFor([&] { return calls.count == 1; }));
    ASSERT_TRUE(calls.last->ok() && calls.last->value());
    // Captured after the pick completes; the client area must be pure blue, so the panels' tint is
    // gone by then.
    const auto image = CaptureService::captureDisplay(*calls.last->value(), {});
    ASSERT_TRUE(image);
    EXPECT_TRUE(allPixels(image->bitmap(), shown->nativeClientRect.toQt().toRect(), pickerBlue));
    expectLeftAsItWas(window->id());
}

TEST_F(PickersX11Test, CountdownKeepsOneBadgeAndAClickCancelsWithoutTakingTheFocus)
{
    const auto window = activeWindow(Rect(300, 300, 400, 300), pickerRed, "VintrelCountdownTarget");
    ASSERT_TRUE(window);
    // Three calls of show with 3, 2 and 1 must reuse one panel rather than stack badges; a click
    // on its centre must run the cancel action once and leave the target window active.
    DelayedCaptureHUD hud;
    int cancels = 0;
    hud.show(3, [&] { ++cancels; });
    QWidget *panel = hud.panel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(
        waitFor([&] { return panel->windowHandle() && panel->windowHandle()->isExposed(); }));
    for (int seconds : {2, 1}) {
        hud.show(seconds, [&] { ++cancels; });
        EXPECT_EQ(hud.panel(), panel);
    }
    const QPoint centre = panel->geometry().center();
    input->click(centre.x(), centre.y());
    ASSERT_TRUE(waitFor([&] { return cancels == 1; }));
    hud.hide();
    expectLeftAsItWas(window->id());
}

TEST_F(PickersX11Test, WithTheKeyboardHeldByAnotherClientThePointerStillPicks)
{
    const auto window = activeWindow(Rect(300, 300, 400, 300), pickerRed, "VintrelPointerOnly");
    ASSERT_TRUE(window);
    xcb_connection_t *c = x->get();
    // The test grabs the keyboard on the root first, so the overlay can paint but never hold the
    // keyboard; the drag from x 400 to 450 must still give a 50-pixel-wide image.
    const auto grab = xcbAsk<xcb_grab_keyboard_reply_t>(
        c, xcb_grab_keyboard_reply,
        xcb_grab_keyboard(c, 0, x->root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                          XCB_GRAB_MODE_ASYNC));
    ASSERT_TRUE(grab && grab->status == XCB_GRAB_STATUS_SUCCESS);
    Calls<PickOutcome<Image>> calls;
    RegionPicker::present(RegionPickMode::capture, {}, calls.recorder());
    ASSERT_TRUE(waitFor([&] { return painted; }));
    EXPECT_FALSE(regions->keyboardHolder());
    input->moveTo(400, 400);
    input->press();
    input->moveTo(450, 420);
    input->release();
    ASSERT_TRUE(waitFor([&] { return calls.count == 1; }));
    ASSERT_TRUE(calls.last->ok() && calls.last->value());
    EXPECT_EQ(calls.last->value()->pixelWidth(), 50);
    // Released before expectLeftAsItWas, which would otherwise report this grab as one left
    // behind.
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    xcb_flush(c);
    expectLeftAsItWas(window->id());
}
