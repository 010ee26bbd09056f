#include "Intelligence/Translation/TranslatePlacement.h"

#include <gtest/gtest.h>

using namespace vintrel;

namespace {

// Screens given by their y-up frames directly, primary first.
ScreenLayout layoutOf(const std::vector<std::pair<Rect, Rect>> &frames)
{
    std::vector<CaptureScreen> screens;
    uint32_t id = 1;
    for (const auto &[frame, visible] : frames) {
        CaptureScreen screen;
        screen.info.id = id;
        screen.info.primary = id == 1;
        ++id;
        screen.frame = frame;
        screen.visibleFrame = visible;
        screens.push_back(screen);
    }
    return ScreenLayout(std::move(screens));
}

TEST(TranslatePlacement, TheCaptureScreenIsTheEqualOneElseTheWidestOverlap)
{
    const Rect left(0, 0, 1440, 900), right(1440, 0, 1920, 1080), far(5000, 5000, 800, 600);
    const ScreenLayout layout = layoutOf({{left, left.insetBy(0, 20)}, {right, right}, {far, far}});
    struct Case {
        const char *name;
        Rect frame;
        uint32_t screen;
    };
    const std::vector<Case> cases{
        {"equal", right, 2},
        {"mostly on the right", Rect(1300, 100, 400, 300), 2},
        {"mostly on the left", Rect(1200, 100, 400, 300), 1},
        {"overlapping none", Rect(-5000, -5000, 10, 10), 1},
        {"a tie goes to the earlier", Rect(1340, 0, 200, 100), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CaptureScreen *found = translatePlacement::screenMatching(layout, c.frame);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->displayID(), c.screen);
    }
    EXPECT_EQ(translatePlacement::screenMatching(ScreenLayout(), left), nullptr);
    EXPECT_EQ(translatePlacement::visibleFrame(layout, std::nullopt), left.insetBy(0, 20));
    EXPECT_EQ(translatePlacement::visibleFrame(layout, far), far);
    EXPECT_EQ(translatePlacement::visibleFrame(ScreenLayout(), right), Rect(0, 0, 1200, 800));
}

TEST(TranslatePlacement, ThePanelRestsAtTheRightEdgeAndStartsFurtherRight)
{
    EXPECT_EQ(translatePlacement::panelRestingFrame(Rect(0, 0, 1440, 1000)),
              Rect(1036, 8, 392, 984));
    EXPECT_EQ(translatePlacement::panelRestingFrame(Rect(0, 0, 1440, 400)),
              Rect(1036, 8, 392, 420));
    EXPECT_EQ(translatePlacement::panelStartFrame(Rect(100, 50, 1340, 1000)),
              Rect(1072, 58, 392, 984));
}

TEST(TranslatePlacement, TheBubbleHangsUnderTheTopInLineWithTheAnchor)
{
    const Rect visible(0, 0, 1000, 700);
    const Size size(310, 82);
    struct Case {
        const char *name;
        std::optional<Rect> anchor;
        double x;
    };
    const std::vector<Case> cases{
        {"no anchor", std::nullopt, 1000 - 310 - 12},
        {"right edges in line", Rect(500, 600, 300, 90), 800 - 310},
        {"kept 8 inside on the left", Rect(0, 600, 100, 90), 8},
        {"kept 8 inside on the right", Rect(900, 600, 300, 90), 1000 - 310 - 8},
        {"on another screen", Rect(3000, 600, 300, 90), 1000 - 310 - 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(translatePlacement::bubbleFrame(visible, size, c.anchor),
                  Rect(c.x, 700 - 82 - 8, 310, 82));
    }
}

} // namespace
