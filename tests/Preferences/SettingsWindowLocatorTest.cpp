/*
 * Tests where the settings window is found and where the permission coach card is placed, using
 * screen and window lists set on the fixture's display. The locator cases report frames in a space
 * whose y runs up from the primary screen's bottom. The fallback cases show a frame centred in the
 * visible frame. The coach cases show the card's anchor and its search for a spot that keeps one
 * of the application's windows in sight.
 */
#include "Preferences/SettingsWindowLocator.h"
#include "Preferences/PermissionCoachOverlayController.h"

#include "SetupFixture.h"

using namespace vintrel;
using namespace vintrel::testing;

namespace {

class SettingsWindowLocatorTest : public SetupFixture {};

TEST_F(SettingsWindowLocatorTest, PicksTheLargestUsableWindowOfTheActiveSettingsProgram)
{
    const Rect primary(0, 0, 1600, 1000);
    const Rect second(1600, 0, 1600, 800);
    struct Case {
        const char *name;
        std::vector<ScreenInfo> screens;
        std::vector<WindowInfo> windows;
        uint32_t active;
        std::optional<SettingsWindowSnapshot> expected;
    };
    // Expected frames are flipped to y = 1000 − y − height on the 1000-high primary, so y 100 with
    // height 500 gives 400, and y 0 with height 600 also gives 400.
    const std::vector<Case> cases{
        {"exactly 320 wide is refused",
         {screen(1, primary, true)},
         {window(7, Rect(10, 10, 320, 500), 42)},
         7,
         std::nullopt},
        {"the larger wins over the front one",
         {screen(1, primary, true)},
         {window(7, Rect(0, 0, 400, 300), 42), window(8, Rect(0, 0, 800, 600), 42)},
         7,
         SettingsWindowSnapshot{42, Rect(0, 400, 800, 600), primary}},
        {"the front one wins a tie",
         {screen(1, primary, true)},
         {window(7, Rect(100, 0, 800, 600), 42), window(8, Rect(0, 0, 800, 600), 42)},
         8,
         SettingsWindowSnapshot{42, Rect(100, 400, 800, 600), primary}},
        {"y 100 h 500 on a 1000-high screen lands at 400",
         {screen(1, primary, true)},
         {window(7, Rect(50, 100, 700, 500), 42)},
         7,
         SettingsWindowSnapshot{42, Rect(50, 400, 700, 500), primary}},
        {"across two screens the larger part names the visible frame",
         {screen(1, primary, true), screen(2, second, false)},
         {window(7, Rect(1500, 100, 600, 400), 42)},
         7,
         SettingsWindowSnapshot{42, Rect(1500, 500, 600, 400), Rect(1600, 200, 1600, 800)}},
        {"another program active gives nothing",
         {screen(1, primary, true)},
         {window(7, Rect(0, 0, 800, 600), 42), window(9, Rect(0, 0, 500, 500), 5, "XTerm")},
         9,
         std::nullopt},
        {"without pids the class matches, other programs stay out",
         {screen(1, primary, true)},
         {window(7, Rect(0, 0, 500, 400), 0, "systemsettings"),
          window(9, Rect(0, 0, 1200, 900), 0, "XTerm")},
         7,
         SettingsWindowSnapshot{0, Rect(0, 600, 500, 400), primary}},
    };
    // The active window only selects the program. Among that program's windows the larger area
    // wins, and a tie goes to the earlier one in the list, so the tie case expects window 7's x of
    // 100 although 8 is active. The two-screen window spans x 1500 to 2100, 500 of it on the
    // second screen, whose visible frame flips to y 1000 − 800 = 200.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_display->screenList = c.screens;
        m_display->windowList = c.windows;
        m_display->active = c.active;
        EXPECT_EQ(SettingsWindowLocator::frontmostWindow(), c.expected);
    }
}

TEST_F(SettingsWindowLocatorTest, FallbackStandsLowInTheMiddleOfThePrimaryScreenWhateverIsActive)
{
    // A panel of 40 points along the top: the visible frame is 960 high, at the bottom.
    m_display->screenList = {screen(1, Rect(0, 0, 1600, 1000), true, 40)};
    m_display->windowList = {window(9, Rect(0, 0, 500, 500), 5, "XTerm")};
    m_display->active = 9;
    const std::optional<SettingsWindowSnapshot> fallback =
        SettingsWindowLocator::frontmostFallbackWindow();
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->pid, 0);
    EXPECT_EQ(fallback->visibleFrame, Rect(0, 0, 1600, 960));
    // The frame is centred in the visible frame: (1600 − 1440) / 2 = 80 on each side and (960 −
    // 820) / 2 = 70 above and below.
    EXPECT_EQ(fallback->frame, Rect(80, 70, 1440, 820));

    m_display->screenList.clear();
    // With no screens at all, the frame is 940 by 660 at the same origin.
    EXPECT_EQ(SettingsWindowLocator::frontmostFallbackWindow()->frame, Rect(80, 70, 940, 660));
}

TEST(CoachPlacementTest, SitsRightOfTheSidebarAboveTheBottomAndInsideTheVisibleFrame)
{
    // Rect and Point here use the same y-up space. The cases show a 360-wide guide kept 8 inside
    // the visible frame's edges, and the success card sharing the guide's origin despite its other
    // size.
    const Size guide = PermissionCoachOverlayController::guideSize;
    const Rect visible(0, 0, 1440, 875);
    struct Case {
        const char *name;
        Rect settings;
        Size card;
        Point expected;
    };
    const std::vector<Case> cases{
        {"the worked example", Rect(100, 200, 900, 600), guide, Point(455, 214)},
        {"below the screen: 8 above the bottom", Rect(100, -50, 900, 600), guide, Point(455, 8)},
        {"narrow: at the sidebar's edge", Rect(100, 200, 400, 600), guide, Point(270, 214)},
        {"far right: 8 inside the right edge", Rect(1300, 200, 900, 600), guide,
         Point(1440 - 360 - 8, 214)},
        {"success card keeps the bottom", Rect(100, 200, 900, 600),
         PermissionCoachOverlayController::successSize, Point(455, 214)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PermissionCoachOverlayController::anchoredOrigin(c.settings, visible, c.card),
                  c.expected);
    }
}

TEST(CoachPlacementTest, KeepsAWindowOfOursInSightBesideItOrOverWhatItLeavesBlank)
{
    // QRect here is Qt's top-down rectangle. The card is 360 by 118, and every placement leaves a
    // gap of 8.
    const QRect screen(0, 0, 1280, 800);
    const QRect card(545, 598, 360, 118); // low in the middle, where it stands without a window
    // A window's cards and controls: rows down to 611, blank below them.
    const std::vector<QRect> rows{QRect(320, 80, 640, 60), QRect(320, 150, 640, 461)};
    // Settings centred on the screen: its tabs, under them a pane full of rows to its bottom,
    // titles on the left and values on the right; below the rows the frame's edge.
    const std::vector<QRect> fullControls{QRect(315, 95, 650, 50), QRect(760, 190, 186, 24),
                                          QRect(880, 480, 66, 22), QRect(800, 690, 146, 28)};
    const std::vector<QRect> fullShown{QRect(321, 160, 640, 580), QRect(335, 194, 200, 16),
                                       QRect(335, 484, 200, 16),  QRect(335, 696, 120, 16),
                                       fullControls[0],           fullControls[1],
                                       fullControls[2],           fullControls[3]};
    struct Case {
        const char *name;
        QRect window;
        std::vector<QRect> shown;
        std::vector<QRect> controls;
        QRect expected;
    };
    // Right of the window: 100 + 600 + 8 = 708. On the left: 500 − 8 − 360 = 132, because 1280 −
    // 1100 leaves only 180. Under it: 20 + 500 + 8 = 528. Over the blank part: the rows end at 150
    // + 461 = 611, so y is 619 at the card's own x of 545. With nothing blank, the card goes to
    // the screen's lower left, 8 in, so 674 + 118 = 792. A window covering the screen returns the
    // card unchanged.
    const std::vector<Case> cases{
        {"room on the right: level with the window's lower part",
         QRect(100, 100, 600, 500),
         {},
         {},
         QRect(708, 468, 360, 118)},
        {"no room on the right: on the left",
         QRect(500, 100, 600, 500),
         {},
         {},
         QRect(132, 468, 360, 118)},
        {"no room beside: under it", QRect(300, 20, 680, 500), {}, {}, QRect(459, 528, 360, 118)},
        {"no room around it: where it shows nothing, nearest the card's own place",
         QRect(300, 20, 680, 770),
         rows,
         {},
         QRect(545, 619, 360, 118)},
        {"nothing blank: over the least of what it shows, clear of every control",
         QRect(300, 60, 682, 706), fullShown, fullControls, QRect(8, 674, 360, 118)},
        {"nowhere free: where it would stand", QRect(0, 0, 1280, 800), {screen}, {}, card},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            PermissionCoachOverlayController::clearOf(card, c.window, c.shown, c.controls, screen),
            c.expected);
    }
}

} // namespace
