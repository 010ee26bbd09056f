/*
 * Tests the display picker through the shared picker fixture and its fake server. Each pick is
 * started with a recorder that counts outcomes and keeps the last one. An outcome is an error, a
 * cancel (an accepted outcome with no screen), or a chosen screen. Most outcomes arrive only after
 * pending events settle, not inside the click that decides them.
 */
#include "Capture/DisplayPicker.h"
#include "Capture/DisplayHighlightWindow.h"

#include "PickerFixture.h"

using namespace vintrel;
using namespace vintrel::testing;

namespace {

class DisplayPickerTest : public PickerTest {
protected:
    // Starts a pick with default settings, sending its outcome to the recorder.
    void present() { DisplayPicker::present({}, calls.recorder()); }
    bool choosing()
    {
        // Passes once the controller has read the screens and is showing its cards.
        return waitFor([this] { return controller->isChoosing(); });
    }
    DisplayHighlightView *view(int index) const
    {
        // Returns the highlight view on the card window at that index, in the order the controller
        // keeps its windows.
        return controller->windows().at(index)->highlightView();
    }
    std::optional<uint32_t> chosen() const
    {
        // Returns no id for no call, an error or a cancel, so one comparison covers all three.
        if (!calls.last || !calls.last->ok() || !calls.last->value())
            return std::nullopt;
        return calls.last->value()->displayID();
    }

    ScopedShared<DisplayPickerController> controller;
    Calls<PickOutcome<CaptureScreen>> calls;
};

} // namespace

TEST_F(DisplayPickerTest, OneDisplayAnswersAtOnceWithoutAnyPanel)
{
    // Leaves a single display, which is answered without panels, a keyboard grab, activation or
    // frozen screens.
    server->screenList.pop_back();
    present();
    ASSERT_TRUE(waitFor([this] { return calls.count == 1; }));
    EXPECT_EQ(chosen(), std::optional<uint32_t>(1));
    EXPECT_FALSE(controller->isChoosing());
    EXPECT_EQ(server->keyboardGrabAttempts, 0);
    EXPECT_TRUE(server->activated.empty());
    EXPECT_TRUE(server->grabbedAreas.empty()) << "nothing is frozen for one display";
}

TEST_F(DisplayPickerTest, CardsNameEachDisplayAndAClickPicksItsScreen)
{
    present();
    ASSERT_TRUE(choosing());
    ASSERT_EQ(controller->windows().size(), 2u);
    EXPECT_EQ(view(0)->title(), QStringLiteral("Display 1"));
    EXPECT_EQ(view(0)->detail(), QStringLiteral("1000 × 600"));
    EXPECT_EQ(view(1)->title(), QStringLiteral("Display 2"));
    EXPECT_EQ(view(1)->detail(), QStringLiteral("800 × 600"));
    // Without a compositor the screens are frozen to lie under the tint.
    EXPECT_EQ(server->grabbedAreas.size(), 2u);
    EXPECT_EQ(controller->keyboardHolder(), controller->windows()[0]->windowHandle());

    sendEnter(view(1), QPointF(5, 5));
    EXPECT_TRUE(view(1)->isHovering());
    // Hovering lightens the tint from 0.42 to 0.12, and leaving restores it.
    EXPECT_DOUBLE_EQ(view(1)->tintOpacity(), 0.12);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view(1), &leave);
    EXPECT_DOUBLE_EQ(view(1)->tintOpacity(), 0.42);
    sendEnter(view(1), QPointF(5, 5));
    server->active = 5;
    sendPress(view(1), QPointF(5, 5));
    sendRelease(view(1), QPointF(5, 5));
    // The click ends choosing at once, but the outcome is delivered only after settling.
    EXPECT_FALSE(controller->isChoosing());
    EXPECT_EQ(calls.count, 0);
    settle();
    EXPECT_EQ(calls.count, 1);
    EXPECT_EQ(chosen(), std::optional<uint32_t>(2));
    // The window recorded as activated is the fixture's foreign window, not the active id 5 set
    // just before the click.
    EXPECT_EQ(server->activated, std::vector<uint32_t>{foreignWindow});
    EXPECT_EQ(server->keyboardHolder, nullptr);
}

TEST_F(DisplayPickerTest, WithACompositorTheLiveScreensAreTinted)
{
    server->compositor = true;
    present();
    ASSERT_TRUE(choosing());
    EXPECT_TRUE(server->grabbedAreas.empty());
    EXPECT_TRUE(controller->windows()[0]->testAttribute(Qt::WA_TranslucentBackground));
}

TEST_F(DisplayPickerTest, CancelsGiveNothingAndAnUnreadableListItsError)
{
    present();
    ASSERT_TRUE(choosing());
    sendKey(view(0), Qt::Key_Escape);
    settle();
    EXPECT_EQ(calls.count, 1);
    // Escape cancels: an accepted outcome with no screen. A right click below does the same.
    EXPECT_TRUE(calls.last->ok() && !calls.last->value());

    calls = {};
    present();
    ASSERT_TRUE(choosing());
    sendPress(view(1), QPointF(5, 5), Qt::RightButton);
    settle();
    EXPECT_EQ(calls.count, 1);
    EXPECT_TRUE(calls.last->ok() && !calls.last->value());

    calls = {};
    // Refused access ends the pick with an error carrying the server's reason.
    server->accessAnswer = {false, QStringLiteral("No X session.")};
    present();
    ASSERT_TRUE(waitFor([this] { return calls.count == 1; }));
    ASSERT_FALSE(calls.last->ok());
    EXPECT_EQ(calls.last->error().message(), QStringLiteral("No X session."));
}

TEST_F(DisplayPickerTest, RequestsWhileReadingAreRefusedAndANewPickReplacesTheOpenOne)
{
    present();
    Calls<PickOutcome<CaptureScreen>> refused;
    DisplayPicker::present({}, refused.recorder());
    // While the first pick is still reading, another is refused at once as busy.
    EXPECT_EQ(refused.count, 1);
    ASSERT_FALSE(refused.last->ok());
    EXPECT_EQ(refused.last->error().kind(), CaptureError::Kind::pickerBusy);
    ASSERT_TRUE(choosing());

    Calls<PickOutcome<CaptureScreen>> second;
    DisplayPicker::present({}, second.recorder());
    // Once cards are shown, a new pick replaces the open one: the first recorder gets a replaced
    // error, and the second receives the chosen screen.
    ASSERT_TRUE(waitFor([this] { return calls.count == 1; }));
    ASSERT_FALSE(calls.last->ok());
    EXPECT_EQ(calls.last->error().kind(), CaptureError::Kind::pickReplaced);
    ASSERT_TRUE(choosing());
    sendPress(view(0), QPointF(5, 5));
    sendRelease(view(0), QPointF(5, 5));
    settle();
    EXPECT_EQ(second.count, 1);
    ASSERT_TRUE(second.last->ok() && second.last->value());
    EXPECT_EQ(second.last->value()->displayID(), 1u);
    EXPECT_EQ(calls.count, 1);
}

TEST_F(DisplayPickerTest, AbortWhileReadingEndsThatRequest)
{
    present();
    controller->abort();
    // An abort while reading ends that request at once as a cancel.
    EXPECT_EQ(calls.count, 1);
    EXPECT_TRUE(calls.last->ok() && !calls.last->value());
    // The screens still being frozen for the dropped request: the fake must outlive that work,
    // which ends with the last of our windows shown again.
    ASSERT_TRUE(
        waitFor([&] { return server->showCalls > 0 && server->showCalls == server->hideCalls; }));
    // Runs leftover events so that the dropped request cannot start choosing or answer a second
    // time.
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller->isChoosing());
    EXPECT_EQ(calls.count, 1);
}
