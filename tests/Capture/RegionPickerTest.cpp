/*
 * Drives the region picker end to end against a fake display server and a manual clock. A pick
 * freezes each screen with this program's windows hidden, shows one overlay panel per screen, and
 * moves the keyboard to the panel under the pointer. Confirming cuts the region from the frozen
 * pictures, but the completion runs only after the panels' settle pause. In capture mode the focus
 * then goes back to the window that was active when the pick began. Cancels, overlapping requests,
 * grab failures, screen changes and the reuse of hidden panels are each checked for a single
 * outcome.
 */
#include "Capture/RegionPicker.h"
#include "Capture/OverlayController.h"
#include "Capture/OverlayWindow.h"

#include "PickerFixture.h"

#include <QGuiApplication>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

class RegionPickerTest : public PickerTest {
protected:
    // Starts a pick whose outcomes are recorded in calls.
    void present(RegionPickMode mode = RegionPickMode::capture)
    {
        RegionPicker::present(mode, {}, calls.recorder());
    }
    bool showing()
    {
        // Waits until the freeze is done and the overlays accept input.
        return waitFor([this] { return controller->isSelecting(); });
    }
    OverlayView *view(int index) const { return controller->overlays().at(index)->overlayView(); }

    ScopedShared<OverlayController> controller;
    Calls<PickOutcome<Image>> calls;
};

bool isNothing(const std::optional<PickOutcome<Image>> &outcome)
{
    // A successful outcome that carries no image, which is what a cancel delivers.
    return outcome && outcome->ok() && !outcome->value();
}

// Turned down for another request, with the reason the caller logs.
bool isTurnedDown(const std::optional<PickOutcome<Image>> &outcome, CaptureError::Kind kind)
{
    return outcome && !outcome->ok() && outcome->error().kind() == kind &&
           outcome->error().isTurnedDown();
}

} // namespace

TEST_F(RegionPickerTest, SelectionIsCutFromTheFrozenScreenAndDeliveredOnceThePanelsAreGone)
{
    present();
    ASSERT_TRUE(showing());
    ASSERT_EQ(controller->overlays().size(), 2u);
    // At least one window was hidden while grabbing, and every hide was matched by a show.
    EXPECT_GE(server->hiddenDuringLastGrab, 1) << "our windows stay out of the freeze";
    EXPECT_EQ(server->hideCalls.load(), server->showCalls.load());
    EXPECT_FALSE(server->grabsWithCursor.front());
    // The keys start on the primary screen and follow the pointer to the other one.
    EXPECT_EQ(controller->keyboardHolder(), controller->overlays()[0]->windowHandle());
    sendEnter(view(1), QPointF(10, 10));
    EXPECT_EQ(server->keyboardHolder, controller->overlays()[1]->windowHandle());

    // The screen changes after the freeze; the result shows it as it was.
    server->paint(Rect(1000, 0, 1600, 1200), green);
    server->active = 5; // something else took the focus meanwhile
    // From (100, 100) to (300, 200) in the view, y down: 200 x 100 points on the scale-2 screen.
    sendDrag(view(1), QPointF(100, 100), QPointF(300, 200));
    EXPECT_FALSE(controller->isSelecting());
    EXPECT_EQ(server->keyboardHolder, nullptr);
    EXPECT_EQ(calls.count, 0) << "the completion waits until the panels are gone";
    settle();
    ASSERT_EQ(calls.count, 1);
    ASSERT_TRUE(calls.last->ok() && calls.last->value());
    const Image &image = *calls.last->value();
    EXPECT_EQ(image.size(), Size(200, 100));
    EXPECT_EQ(image.pixelWidth(), 400);
    EXPECT_EQ(image.bitmap().pixel(0, 0), blue);
    EXPECT_EQ(image.bitmap().pixel(399, 199), blue);
    // Cocoa frame of the second screen: (1000, 0, 800, 600).
    ASSERT_TRUE(controller->lastRegion());
    EXPECT_EQ(controller->lastRegion()->cocoaRect, Rect(1100, 400, 200, 100));
    EXPECT_EQ(controller->lastRegion()->screenFrame, Rect(1000, 0, 800, 600));
    // The focus goes back to the window active at the start, not the one active at confirm time.
    EXPECT_EQ(server->activated, std::vector<uint32_t>{foreignWindow});
    // A further settle delivers nothing more.
    settle();
    EXPECT_EQ(calls.count, 1);
}

TEST_F(RegionPickerTest, EveryCancelGivesNothingOnceAndReleasesTheKeyboard)
{
    const std::pair<const char *, std::function<void()>> ways[] = {
        {"Escape", [this] { sendKey(view(0), Qt::Key_Escape); }},
        {"a right click on the other screen",
         [this] { sendPress(view(1), QPointF(5, 5), Qt::RightButton); }},
        {"a panel closed by someone else", [this] { controller->overlays()[1]->close(); }},
        {"a panel hidden by someone else", [this] { controller->overlays()[0]->hide(); }},
        {"the caller's abort", [this] { controller->abort(); }},
    };
    for (const auto &[name, cancel] : ways) {
        SCOPED_TRACE(name);
        // Resets the recorder and the fake's focus state so that each way starts a fresh pick.
        calls = {};
        server->active = foreignWindow;
        server->activated.clear();
        present();
        ASSERT_TRUE(showing());
        // Changing the active window mid-pick checks that the restore still targets the window
        // active when the pick began.
        server->active = 5;
        cancel();
        QCoreApplication::processEvents();
        settle();
        EXPECT_EQ(calls.count, 1);
        EXPECT_TRUE(isNothing(calls.last));
        EXPECT_FALSE(controller->isSelecting());
        EXPECT_EQ(server->keyboardHolder, nullptr);
        EXPECT_FALSE(controller->lastRegion());
        EXPECT_EQ(server->activated, std::vector<uint32_t>{foreignWindow});
        settle();
        EXPECT_EQ(calls.count, 1);
    }
}

TEST_F(RegionPickerTest, RequestWhileFreezingIsRefusedAtOnceAndTheFirstGoesOn)
{
    present();
    Calls<PickOutcome<Image>> second;
    RegionPicker::present(RegionPickMode::capture, {}, second.recorder());
    // The refusal is delivered at once, before the first pick finishes freezing.
    EXPECT_EQ(second.count, 1);
    EXPECT_TRUE(isTurnedDown(second.last, CaptureError::Kind::pickerBusy));
    ASSERT_TRUE(showing());
    EXPECT_EQ(calls.count, 0);
}

TEST_F(RegionPickerTest, ReplacedPickGetsNothingAndTheFocusGoesBackOnceToTheFirstWindow)
{
    present();
    ASSERT_TRUE(showing());
    // The window system now names one of our windows as active.
    server->active = ourWindow;
    Calls<PickOutcome<Image>> second;
    // The second request replaces a showing pick; the first gets pickReplaced immediately.
    RegionPicker::present(RegionPickMode::ocr, {}, second.recorder());
    EXPECT_EQ(calls.count, 1);
    EXPECT_TRUE(isTurnedDown(calls.last, CaptureError::Kind::pickReplaced));
    EXPECT_TRUE(server->activated.empty()) << "no focus handed back between the two picks";
    ASSERT_TRUE(showing());
    sendKey(view(0), Qt::Key_Escape);
    settle();
    EXPECT_EQ(second.count, 1);
    // Focus is restored once, to the window active before the first pick, not to ourWindow.
    EXPECT_EQ(server->activated, std::vector<uint32_t>{foreignWindow});
    EXPECT_EQ(calls.count, 1);
}

TEST_F(RegionPickerTest, FreezeFailureReachesTheCallerAsItsErrorAndTheNextPickWorks)
{
    // Makes the grab of the second screen fail.
    server->failGrabNumber = 1; // the second screen
    present();
    ASSERT_TRUE(waitFor([this] { return calls.count == 1; }));
    ASSERT_FALSE(calls.last->ok());
    EXPECT_EQ(calls.last->error().kind(), CaptureError::Kind::windowSystem);
    EXPECT_FALSE(controller->isSelecting());
    EXPECT_FALSE(controller->isPreparing());

    // -1 turns grab failures off again.
    server->failGrabNumber = -1;
    calls = {};
    present();
    EXPECT_TRUE(showing());
}

TEST_F(RegionPickerTest, TranslateModeKeepsTheFocus)
{
    present(RegionPickMode::translate);
    ASSERT_TRUE(showing());
    server->active = 5;
    sendKey(view(0), Qt::Key_A, Qt::ControlModifier);
    sendKey(view(0), Qt::Key_Return);
    settle();
    ASSERT_EQ(calls.count, 1);
    ASSERT_TRUE(calls.last->ok() && calls.last->value());
    // Select-all on the primary: its whole picture.
    EXPECT_EQ(calls.last->value()->pixelWidth(), 1000);
    // Translate mode never hands the focus back.
    EXPECT_TRUE(server->activated.empty());
}

TEST_F(RegionPickerTest, AScreenAddedOrRemovedEndsThePickAtOnce)
{
    present();
    ASSERT_TRUE(showing());
    // No settle is needed: the outcome arrives during the signal.
    emit qGuiApp->screenAdded(QGuiApplication::primaryScreen());
    EXPECT_EQ(calls.count, 1);
    EXPECT_TRUE(isNothing(calls.last));
    EXPECT_FALSE(controller->isSelecting());
    EXPECT_EQ(server->keyboardHolder, nullptr);
}

TEST_F(RegionPickerTest, ClosedPanelsKeepNoPictureAndServeTheNextPickUntilTheyExpire)
{
    present();
    ASSERT_TRUE(showing());
    const std::vector<OverlayWindow *> first = controller->overlays();
    sendKey(view(0), Qt::Key_Escape);
    settle();
    // Between picks the panels are hidden and hold neither a view nor its frozen picture.
    for (OverlayWindow *panel : first) {
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(panel->overlayView(), nullptr);
    }

    calls = {};
    present();
    ASSERT_TRUE(showing());
    // The same panels are reused for the next pick.
    EXPECT_EQ(controller->overlays(), first);
    EXPECT_NE(view(1), nullptr);
    sendKey(view(1), Qt::Key_Escape);
    settle();
    EXPECT_EQ(calls.count, 1);

    QPointer<OverlayWindow> spare(first.front());
    // After spareLifetime the idle panels are scheduled for deletion; posting the deferred deletes
    // destroys them.
    scheduler->advance(PanelSet<OverlayWindow>::spareLifetime);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(spare.isNull());
}
