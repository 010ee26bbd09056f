/*
 * Drives a PermissionCoach through ticks of the fixture's scheduler and checks the guide overlay
 * it shows: when the guide appears, when the coach may claim success, how a start made inside the
 * success delay survives it, and how closing the card ends coaching. Each test starts with both
 * grant answers false and stops the coach on teardown.
 */
#include "Preferences/PermissionCoach.h"
#include "Preferences/PermissionCoachOverlayController.h"

#include "SetupFixture.h"

using namespace vintrel;
using namespace vintrel::testing;

namespace {

class PermissionCoachTest : public SetupFixture {
protected:
    // Both grant answers start false, so a test that wants the check already true must call grant
    // itself before start.
    PermissionCoachTest() { grant(false, false); }
    // Stopping here keeps any overlay from outliving the test.
    ~PermissionCoachTest() override { coach().stop(); }

    PermissionCoach &coach() { return *m_coach; }
    void tick(double seconds = PermissionCoach::tickSeconds) { m_scheduler->advance(seconds); }
    // Null whenever no overlay exists, as after coaching ends.
    QWidget *panel() { return coach().overlay() ? coach().overlay()->panel() : nullptr; }
};

TEST_F(PermissionCoachTest, ShowsTheGuideOnTheFirstTickThenSucceedsWhenTheCheckTurnsAndEnds)
{
    coach().start(PermissionKind::screenRecording);
    EXPECT_FALSE(coach().didPresentOverlay());
    tick();
    ASSERT_TRUE(panel());
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_TRUE(panel()->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(panel()->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    // Low in the middle of the primary screen: no settings window is active.
    EXPECT_EQ(coach().overlay()->placedFrame(), Rect(705, 84, 360, 118));

    grant(true, false);
    tick();
    EXPECT_TRUE(coach().isShowingSuccess());
    // The success card is 6 pixels taller than the guide's 118.
    EXPECT_EQ(panel()->size(), QSize(360, 124));
    tick(PermissionCoach::successSeconds);
    EXPECT_FALSE(coach().coaching());
    EXPECT_EQ(coach().overlay(), nullptr);
}

TEST_F(PermissionCoachTest, NeverSucceedsWhenGrantedAtStartOrOnADropAlone)
{
    grant(true, false);
    coach().start(PermissionKind::screenRecording);
    // The check is already true at start and the drop is noted before any tick, so no drop time is
    // kept, five seconds bring no success, and coaching goes on.
    coach().noteDropSucceeded();
    tick(5);
    EXPECT_FALSE(coach().isShowingSuccess());
    EXPECT_FALSE(coach().dropSucceededAt());
    EXPECT_TRUE(coach().coaching());

    // A drop onto a panel adds a launcher; the check still says no, so no success is claimed.
    coach().start(PermissionKind::accessibility);
    EXPECT_TRUE(coach().coaching());
    // After a restart with the check false, a drop noted after a tick is recorded, yet ten seconds
    // later the guide still shows and no success is claimed.
    grant(false, false);
    coach().start(PermissionKind::screenRecording);
    tick();
    coach().noteDropSucceeded();
    EXPECT_TRUE(coach().dropSucceededAt());
    tick(10);
    EXPECT_FALSE(coach().isShowingSuccess());
    EXPECT_TRUE(panel() && panel()->isVisible());
}

TEST_F(PermissionCoachTest, ACoachingStartedWithinTheSuccessDelaySurvivesIt)
{
    coach().start(PermissionKind::screenRecording);
    tick();
    grant(true, false);
    tick();
    ASSERT_TRUE(coach().isShowingSuccess());
    // A new coaching begins one second into the success delay, and the end of that delay must not
    // stop it.
    tick(1);
    coach().start(PermissionKind::accessibility);
    tick(PermissionCoach::successSeconds);
    EXPECT_EQ(coach().coaching(), PermissionKind::accessibility);
    EXPECT_TRUE(panel() && panel()->isVisible());
}

TEST_F(PermissionCoachTest, ClosingTheCardEndsTheCoachingAndLaterTicksDoNothing)
{
    coach().start(PermissionKind::accessibility);
    tick();
    ASSERT_TRUE(panel());
    auto *close = panel()->findChild<QAbstractButton *>(QStringLiteral("coachClose"));
    ASSERT_TRUE(close);
    close->click();
    EXPECT_TRUE(coach().userDismissed());
    EXPECT_FALSE(coach().coaching());
    // Neither a position refresh nor a later tick brings the overlay back.
    coach().refreshPosition();
    tick(1);
    EXPECT_EQ(coach().overlay(), nullptr);
}

} // namespace
