/*
 * Drives the window picker against a fake display server. Presenting opens one overlay per screen,
 * and each overlay's highlight view lists the candidate windows on that screen. Hovering rings the
 * front window under the pointer, a press followed by a release picks it, and the outcome reaches
 * the recorder as a PickOutcome<Image>. Failure reasons go to the status handler before that
 * outcome. The last two tests call the view's title placement and title elision directly, with no
 * picker running.
 */
#include "Capture/WindowPicker.h"
#include "Capture/WindowHighlightWindow.h"

#include "PickerFixture.h"

using namespace vintrel;
using namespace vintrel::testing;

namespace {

class WindowPickerTest : public PickerTest {
protected:
    void SetUp() override
    {
        // The base setup runs first, so the server and controller exist before windows are added
        // and the status handler is attached.
        PickerTest::SetUp();
        addWindows(*server);
        listen(*controller);
    }

    // A back window and a front one overlapping it, both on the primary screen.
    static void addWindows(FakeDisplayServer &fake)
    {
        // The list is front first: window 10 is expected to win where both overlap. The "only our
        // own windows" case sets the last flag to true, so false here marks each window as another
        // program's.
        fake.windowList = {window(10, Rect(300, 200, 300, 200), false),
                           window(11, Rect(100, 100, 400, 300), false)};
        fake.paint(Rect(100, 100, 400, 300), blue);
        // Green is painted last, so the overlap shows the front window 10, as a real screen would.
        fake.paint(Rect(300, 200, 300, 200), green);
    }
    void listen(WindowPickerController &picker)
    {
        picker.setStatusHandler([this](const QString &text) {
            statuses.push_back(text);
            // This records whether each status arrived while no outcome had yet been delivered.
            statusBeforeCompletion = calls.count == 0;
        });
    }

    void present() { WindowPicker::present({}, calls.recorder()); }
    bool picking()
    {
        // Overlays appear asynchronously, so this polls until the controller reports that it is
        // picking.
        return waitFor([this] { return controller->isPicking(); });
    }
    WindowHighlightView *view(int index) const
    {
        // Overlays are indexed per screen. View 0 is the primary screen, where both windows lie.
        return controller->overlays().at(index)->highlightView();
    }

    ScopedShared<WindowPickerController> controller;
    Calls<PickOutcome<Image>> calls;
    std::vector<QString> statuses;
    bool statusBeforeCompletion = false;
};

} // namespace

TEST_F(WindowPickerTest, TheFrontWindowUnderAClickIsCapturedAfreshOnceThePanelsAreGone)
{
    present();
    ASSERT_TRUE(picking());
    ASSERT_EQ(controller->overlays().size(), 2u);
    EXPECT_EQ(view(0)->candidates().size(), 2u);
    EXPECT_TRUE(view(1)->candidates().empty());
    // The grab count is taken after the screens were frozen. Comparing it at release shows that no
    // capture starts while the overlays are still up.
    const size_t freezeGrabs = server->grabbedAreas.size();

    // Where both windows lie, the front one is ringed and picked.
    sendEnter(view(0), QPointF(350, 250));
    ASSERT_TRUE(view(0)->hover());
    EXPECT_EQ(view(0)->hover()->id, 10u);
    EXPECT_EQ(view(0)->hover()->title, QStringLiteral("Editor — Window 10"));
    sendPress(view(0), QPointF(350, 250));
    // A press alone does not pick. The pick completes only on release over the same window.
    EXPECT_TRUE(controller->isPicking()) << "the pick waits for the release";
    sendRelease(view(0), QPointF(350, 250));
    EXPECT_FALSE(controller->isPicking());
    // Ending the pick hands the keyboard back.
    EXPECT_EQ(server->keyboardHolder, nullptr);
    EXPECT_EQ(server->grabbedAreas.size(), freezeGrabs) << "captured before the panels went";

    settle();
    ASSERT_TRUE(waitFor([this] { return calls.count == 1; }));
    ASSERT_TRUE(calls.last && calls.last->ok() && calls.last->value());
    const Image &image = *calls.last->value();
    // The picked window is 300 x 200. Point (150, 100) is its middle, which is green in the fresh
    // capture.
    EXPECT_EQ(image.pixelWidth(), 300);
    EXPECT_EQ(image.pixelHeight(), 200);
    EXPECT_EQ(image.bitmap().pixel(150, 100), green);
    EXPECT_TRUE(statuses.empty());
}

TEST_F(WindowPickerTest, AClickOnTheDesktopIsIgnored)
{
    present();
    ASSERT_TRUE(picking());
    // Point (900, 550) lies outside both windows, so nothing is ringed. Clicking there keeps the
    // pick open, and only Escape ends it, as an ok outcome with no image.
    sendEnter(view(0), QPointF(900, 550));
    EXPECT_FALSE(view(0)->hover());
    sendPress(view(0), QPointF(900, 550));
    sendRelease(view(0), QPointF(900, 550));
    settle();
    EXPECT_TRUE(controller->isPicking());
    EXPECT_EQ(calls.count, 0);
    sendKey(view(0), Qt::Key_Escape);
    settle();
    EXPECT_EQ(calls.count, 1);
    EXPECT_TRUE(calls.last->ok() && !calls.last->value());
    EXPECT_TRUE(statuses.empty()) << "a cancel writes no status";
}

TEST_F(WindowPickerTest, WhyNothingCameBackGoesToTheStatusLineFirst)
{
    struct Case {
        const char *name;
        std::function<void(FakeDisplayServer &)> arrange;
        bool picks; // the failure comes after a click
        QString status;
    };
    // In each case the outcome is ok but empty, and the status text explains why: no foreign
    // windows, the screens cannot be read, or the front window disappeared between the click and
    // the capture.
    const Case cases[] = {
        {"only our own windows",
         [](FakeDisplayServer &fake) {
             fake.windowList = {window(12, Rect(100, 100, 400, 300), true)};
         },
         false, WindowPickerController::noWindowsText},
        {"the screens cannot be read",
         [](FakeDisplayServer &fake) {
             fake.accessAnswer = {false, QStringLiteral("No X session.")};
         },
         false, QStringLiteral("No X session.")},
        {"the window was minimised meanwhile", [](FakeDisplayServer &) {}, true,
         CaptureError::windowHidden().message()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a fresh server and picker, so no case inherits state from the one
        // before.
        ScopedShared<DisplayServer, FakeDisplayServer> fake{newServer()};
        furnish(*fake);
        addWindows(*fake);
        c.arrange(*fake);
        ScopedShared<WindowPickerController> picker;
        listen(*picker);
        // Recorded outcomes and statuses are cleared so that each case counts from zero.
        calls = {};
        statuses.clear();
        present();
        if (c.picks) {
            ASSERT_TRUE(waitFor([&] { return picker->isPicking(); }));
            // Entry 0 is window 10, the front window under the click point, so the click picks a
            // window that can no longer be captured.
            fake->windowList[0].hidden = true;
            fake->windowList[0].viewable = false;
            WindowHighlightView *view = picker->overlays().front()->highlightView();
            sendPress(view, QPointF(350, 250));
            sendRelease(view, QPointF(350, 250));
        }
        // Settling happens inside the poll, because completion may need several turns of the event
        // loop.
        ASSERT_TRUE(waitFor([this] {
            settle();
            return calls.count == 1;
        }));
        EXPECT_TRUE(calls.last->ok() && !calls.last->value());
        EXPECT_EQ(statuses, std::vector<QString>{c.status});
        EXPECT_TRUE(statusBeforeCompletion);
        EXPECT_FALSE(picker->isPicking());
    }
}

TEST_F(WindowPickerTest, RequestsWhileBusyAreRefusedAndAnOpenPickIsReplaced)
{
    present();
    Calls<PickOutcome<Image>> refused;
    // A second request made while the first is still opening is refused at once with pickerBusy.
    WindowPicker::present({}, refused.recorder());
    EXPECT_EQ(refused.count, 1);
    ASSERT_FALSE(refused.last->ok());
    EXPECT_EQ(refused.last->error().kind(), CaptureError::Kind::pickerBusy);
    ASSERT_TRUE(picking());

    // Once picking, a new request replaces the open pick instead of being refused. The first
    // recorder then receives pickReplaced, and the new pick runs to completion.
    server->active = ourWindow;
    Calls<PickOutcome<Image>> second;
    WindowPicker::present({}, second.recorder());
    EXPECT_EQ(calls.count, 1);
    ASSERT_FALSE(calls.last->ok());
    EXPECT_EQ(calls.last->error().kind(), CaptureError::Kind::pickReplaced);
    ASSERT_TRUE(waitFor([this] { return controller->isPicking(); }));
    // Point (150, 150) lies only on window 11, so the image is blue.
    sendPress(view(0), QPointF(150, 150));
    sendRelease(view(0), QPointF(150, 150));
    settle();
    ASSERT_TRUE(waitFor([&] { return second.count == 1; }));
    ASSERT_TRUE(second.last->ok() && second.last->value());
    EXPECT_EQ(second.last->value()->bitmap().pixel(10, 10), blue);
    // The server was asked to activate exactly one window, foreignWindow, during this replaced
    // pick.
    EXPECT_EQ(server->activated, std::vector<uint32_t>{foreignWindow});
}

TEST_F(WindowPickerTest, TheKeysFollowThePointerToTheOtherScreen)
{
    present();
    ASSERT_TRUE(picking());
    // The primary overlay holds the keyboard first. Entering the second screen's view moves the
    // keyboard to that overlay, and cancelling releases it.
    EXPECT_EQ(server->keyboardHolder, controller->overlays()[0]->windowHandle());
    sendEnter(view(1), QPointF(20, 20));
    EXPECT_EQ(server->keyboardHolder, controller->overlays()[1]->windowHandle());
    sendKey(view(1), Qt::Key_Escape);
    settle();
    EXPECT_EQ(calls.count, 1);
    EXPECT_EQ(server->keyboardHolder, nullptr);
}

TEST(WindowHighlightView, TitleGoesAboveTheWindowElseInsideAndKeepsSixPointsFromTheSides)
{
    const Size screen(1000, 600);
    const Size text(100, 14);
    struct Case {
        const char *name;
        Rect window;
        Rect expected;
    };
    // The 100 x 14 text gets a 116 x 22 frame, and y grows upward. Above: the window's top is at
    // 400, so the frame sits at 408, with x = 500 - 58 = 442. Maximised: 608 would leave the
    // screen, so the frame goes inside with its top at 592. Left: the centre 0 gives -58, which is
    // clamped to 6. Right: the centre 1000 gives 942, which is clamped to 1000 - 6 - 116 = 878.
    const Case cases[] = {
        {"above, 8 points over the top edge", Rect(300, 100, 400, 300), Rect(442, 408, 116, 22)},
        {"a maximised window: inside, its top 8 points under the window's top",
         Rect(0, 0, 1000, 600), Rect(442, 570, 116, 22)},
        {"near the left edge", Rect(-50, 100, 100, 100), Rect(6, 208, 116, 22)},
        {"near the right edge", Rect(950, 100, 100, 100), Rect(878, 208, 116, 22)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowHighlightView::titleFrame(text, c.window, screen), c.expected);
    }
}

TEST_F(WindowPickerTest, TitlesAreShownAsOneLineElidedToTheScreen)
{
    // A single 400 x 300 screen at scale 1 bounds the width the title may take.
    CaptureScreen screen;
    screen.info.scale = 1;
    screen.frame = Rect(0, 0, 400, 300);
    QImage picture(400, 300, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::gray);
    // The markup must stay literal text, the newline must become a space, and the 300 x's force
    // elision with a trailing ellipsis.
    const QString title =
        QStringLiteral("<b>Report</b>\nsecond line ") + QString(300, QLatin1Char('x'));
    const WindowCandidate candidate{1, Rect(10, 10, 100, 100), title};
    const WindowHighlightView view(DisplaySnapshot(screen, picture, 1), {candidate});
    const QString shown = view.shownTitle(candidate);
    EXPECT_FALSE(shown.contains(QLatin1Char('\n')));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("<b>Report</b> second line")));
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    EXPECT_LT(shown.size(), 80) << "no wider than the 400-point screen";
}
