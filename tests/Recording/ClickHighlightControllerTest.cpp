/*
 * Drives ClickHighlightController through fakes. A FakePressMonitor feeds pointer presses,
 * FakeScreenMarks records each ring the controller asks it to draw, and a ManualScheduler
 * installed as the shared Scheduler lets tests move time by hand to expire fades. SetUp builds the
 * controller with an enabled callback that reads the fixture's flag and a constant scale of 2, so
 * each test only calls start, press and advance.
 */
#include "Recording/ClickHighlightController.h"

#include "support/FakeMedia.h"
#include "support/ManualScheduler.h"
#include "support/ScopedShared.h"

#include <gtest/gtest.h>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

class ClickHighlightTest : public ::testing::Test {
protected:
    // Replaces the shared Scheduler with a ManualScheduler for the fixture's lifetime, so fade
    // timers fire only when a test calls advance.
    ScopedShared<Scheduler, ManualScheduler> scheduler;
    FakePressMonitor monitor;
    FakeScreenMarks marks;
    bool enabled = true;
    std::unique_ptr<ClickHighlightController> controller;

    void SetUp() override
    {
        ClickHighlightController::Setup setup;
        setup.monitor = &monitor;
        setup.marks = &marks;
        // Read through a lambda so a test can flip the flag after construction and the controller
        // sees the value current at each start.
        setup.enabled = [this] { return enabled; };
        // Every point reports a scale of 2, which doubles the ring's point size in pixels.
        setup.scaleAt = [](Point) { return 2.0; };
        controller = std::make_unique<ClickHighlightController>(setup);
    }

    // Presses default to one on-screen point with the third field false; a test passes true to
    // make a press the controller must ignore.
    void press(PointerButton button, Point at = {500, 300}, bool ours = false)
    {
        monitor.press({button, at, ours});
    }
};

} // namespace

TEST_F(ClickHighlightTest, LeftPressesElsewhereRingAndOthersDoNot)
{
    controller->start();
    press(PointerButton::right);
    press(PointerButton::middle);
    press(PointerButton::other);
    // A left press with the third field set is ignored, just like the other buttons.
    press(PointerButton::left, {10, 10}, true);
    EXPECT_TRUE(marks.records.empty());
    press(PointerButton::left, {640, 480});
    ASSERT_EQ(marks.records.size(), 1u);
    EXPECT_EQ(marks.records[0]->centre, Point(640, 480));
    // 56 points times scale 2 gives 112 pixels on each side.
    EXPECT_EQ(marks.records[0]->pixelSize, QSize(112, 112)) << "56 points at scale 2";
    EXPECT_DOUBLE_EQ(marks.records[0]->fade, 0.45);
}

TEST_F(ClickHighlightTest, RingsFadeIndependentlyAndStopHidesThemAtOnce)
{
    controller->start();
    press(PointerButton::left);
    scheduler->advance(0.1);
    press(PointerButton::left);
    EXPECT_EQ(controller->ringCount(), 2u);
    // The first ring began at 0 and is now at 0.46 s, past its 0.45 s fade. The second began at
    // 0.1 and is at 0.36 s, so one ring remains.
    scheduler->advance(0.36); // the first ring's 0.45 s are over
    EXPECT_EQ(controller->ringCount(), 1u);
    EXPECT_TRUE(marks.records[0]->hidden);
    EXPECT_FALSE(marks.records[1]->hidden);
    // The second ring now reaches 0.46 s of its own fade and goes too.
    scheduler->advance(0.1);
    EXPECT_EQ(controller->ringCount(), 0u);

    press(PointerButton::left);
    scheduler->advance(0.2);
    controller->stop();
    EXPECT_EQ(marks.visible(), 0u);
    EXPECT_EQ(controller->ringCount(), 0u);
    EXPECT_EQ(monitor.subscribers(), 0u);
    scheduler->advance(1); // the fade's end finds nothing left
    press(PointerButton::left);
    // Three records: the two earlier rings plus the one cut short by stop. The press after stop
    // adds none because the monitor subscription is gone.
    EXPECT_EQ(marks.records.size(), 3u) << "no ring after stop";
}

TEST_F(ClickHighlightTest, PreferenceIsReadAtStartAndStartingTwiceKeepsOneMonitor)
{
    // With the preference off, start does not subscribe to the monitor at all.
    enabled = false;
    controller->start();
    EXPECT_FALSE(controller->isMonitoring());
    press(PointerButton::left);
    EXPECT_TRUE(marks.records.empty());

    enabled = true;
    controller->start();
    // Starting again while running must not add a second subscription, or each press would draw
    // two rings.
    controller->start();
    EXPECT_EQ(monitor.subscribers(), 1u);
    enabled = false; // a change mid-recording waits for the next start
    press(PointerButton::left);
    // One ring, from the press after the enabled start, even though the flag now reads false.
    EXPECT_EQ(marks.records.size(), 1u);
}
