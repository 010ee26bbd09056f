/*
 * Tests RecordingArea, which picks the screen to record. It turns a region in Cocoa points, with y
 * growing upward, into a native pixel rectangle and an even-sized video frame. The screen helper
 * builds CaptureScreen values laid out side by side along the top edge, and kTwoScreens pairs a
 * 1920x1080 main screen with a 1280x1024 one to its right. The cases cover screen choice by
 * preferred frame, region and fallback, size rounding and clipping, the y flip, failure when
 * nothing can be recorded, and mapping pointer positions into video pixels.
 */
#include "Recording/RecordingArea.h"

#include <gtest/gtest.h>

using namespace vintrel;

namespace {

// Builds a screen whose native frame is its Cocoa frame times the scale, with native y fixed at 0
// and the visible frame equal to the frame.
CaptureScreen screen(uint32_t id, Rect cocoaFrame, double scale, bool primary)
{
    CaptureScreen s;
    s.info.id = id;
    s.info.scale = scale;
    s.info.primary = primary;
    // Side by side along the top edge, so native x follows the Cocoa x.
    s.info.nativeFrame =
        Rect(cocoaFrame.minX() * scale, 0, cocoaFrame.width() * scale, cocoaFrame.height() * scale);
    s.frame = cocoaFrame;
    s.visibleFrame = cocoaFrame;
    return s;
}

// The second screen's Cocoa y of 56 lines its top edge up with the first's: 56 + 1024 = 1080.
const ScreenLayout kTwoScreens({screen(1, Rect(0, 0, 1920, 1080), 1, true),
                                screen(2, Rect(1920, 56, 1280, 1024), 1, false)});

} // namespace

TEST(RecordingArea, ScreenIsChosenByFrameThenRegionThenAsTheMainScreen)
{
    struct Case {
        const char *name;
        std::optional<Rect> region;
        std::optional<Rect> preferred;
        std::optional<uint32_t> expected;
    };
    // A preferred frame wins even over a region on another screen, but it must match a screen
    // frame exactly: the one shifted in y matches none and gives null. Without one, the first
    // screen in layout order that the region touches is chosen, and a region touching none, or no
    // region, gives screen 1.
    const Case cases[] = {
        {"preferred frame", Rect(10, 10, 5, 5), Rect(1920, 56, 1280, 1024), 2},
        {"preferred frame matching none", std::nullopt, Rect(1920, 0, 1280, 1024), std::nullopt},
        {"region on the second screen", Rect(2000, 100, 50, 50), std::nullopt, 2},
        {"region across both: the first it meets", Rect(1900, 100, 200, 50), std::nullopt, 1},
        {"region off every screen: the first", Rect(-500, -500, 10, 10), std::nullopt, 1},
        {"no region", std::nullopt, std::nullopt, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CaptureScreen *chosen =
            RecordingArea::selectedScreen(kTwoScreens, c.region, c.preferred);
        if (!c.expected) {
            EXPECT_EQ(chosen, nullptr);
        } else {
            ASSERT_NE(chosen, nullptr);
            EXPECT_EQ(chosen->displayID(), *c.expected);
        }
    }
}

TEST(RecordingArea, VideoSizeIsTruncatedToEvenPixelsOfAtLeastTwo)
{
    const ScreenLayout retina({screen(1, Rect(0, 0, 1512, 982), 2, true)});
    const ScreenLayout plain({screen(1, Rect(0, 0, 1920, 1080), 1, true)});
    struct Case {
        const char *name;
        const ScreenLayout &layout;
        std::optional<Rect> region;
        int width;
        int height;
        Rect screenFrame;
    };
    // 1512x982 points at scale 2 gives 3024x1964. A 0.4-point region at scale 2 is 0.8 pixels,
    // raised to the minimum of 2. 101.7 truncates to 101 and then to the even 100, and 301.5 by
    // 201 gives 300 by 200. A region at 1400,900 reaching past 1512x982 is clipped to 112x82
    // points, which is 224x164 pixels.
    const Case cases[] = {
        {"whole retina screen", retina, std::nullopt, 3024, 1964, Rect(0, 0, 1512, 982)},
        {"tiny region", retina, Rect(100, 100, 0.4, 0.4), 2, 2, Rect(100, 100, 0.4, 0.4)},
        {"odd width", plain, Rect(10, 10, 101.7, 50), 100, 50, Rect(10, 10, 101.7, 50)},
        {"half points", plain, Rect(10, 10, 301.5, 201), 300, 200, Rect(10, 10, 301.5, 201)},
        {"beyond the screen: clipped", retina, Rect(1400, 900, 300, 200), 224, 164,
         Rect(1400, 900, 112, 82)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto area = RecordingArea::make(c.layout, c.region, std::nullopt);
        ASSERT_TRUE(area);
        EXPECT_EQ(area->width, c.width);
        EXPECT_EQ(area->height, c.height);
        EXPECT_NEAR(area->screenFrame.minX(), c.screenFrame.minX(), 1e-9);
        EXPECT_NEAR(area->screenFrame.minY(), c.screenFrame.minY(), 1e-9);
        EXPECT_NEAR(area->screenFrame.width(), c.screenFrame.width(), 1e-9);
        EXPECT_NEAR(area->screenFrame.height(), c.screenFrame.height(), 1e-9);
        // The grabbed native rectangle has the same size as the video, so capture and encoding
        // work at one resolution.
        EXPECT_EQ(area->nativeRect.size, Size(c.width, c.height));
    }
}

TEST(RecordingArea, RegionIsGrabbedFromItsPlaceOnTheScreen)
{
    // Cocoa y grows upwards: a region 100 points below the top edge is 100 pixels down.
    const ScreenLayout plain({screen(1, Rect(0, 0, 1920, 1080), 1, true)});
    // On a 1080-point-high screen the region's top edge sits at 880 + 100 = 980, which is 1080 -
    // 980 = 100 points below the top, so native y is 100.
    const auto area = RecordingArea::make(plain, Rect(40, 880, 200, 100), std::nullopt);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->nativeRect, Rect(40, 100, 200, 100));
}

TEST(RecordingArea, NoScreenOrARegionOffTheScreenRecordsNothing)
{
    EXPECT_FALSE(RecordingArea::make(ScreenLayout(), std::nullopt, std::nullopt));
    // A region touching no screen fails here, whereas selectedScreen falls back to the first
    // screen.
    EXPECT_FALSE(RecordingArea::make(kTwoScreens, Rect(-500, -500, 10, 10), std::nullopt));
}

TEST(RecordingArea, PreferredFrameMatchingNoScreenRecordsTheFirstScreen)
{
    // make falls back to the first screen where selectedScreen alone gives null for an unmatched
    // preferred frame.
    const auto area = RecordingArea::make(kTwoScreens, std::nullopt, Rect(1, 2, 3, 4));
    ASSERT_TRUE(area);
    EXPECT_EQ(area->screen.displayID(), 1u);
}

TEST(RecordingArea, PointerBecomesVideoPixelsFromTheAreaTopLeftUnclamped)
{
    const ScreenLayout retina({screen(1, Rect(0, 0, 1512, 982), 2, true)});
    const auto area = RecordingArea::make(retina, Rect(100, 200, 400, 300), std::nullopt);
    ASSERT_TRUE(area);
    // The region's top edge is at 200 + 300 = 500, so 150,450 is 50 points right and 50 points
    // down, or 100,100 at scale 2. 90,520 lies 10 points left and 20 points above, giving -20,-40
    // with no clamping.
    EXPECT_EQ(area->videoPoint(Point(150, 450)), Point(100, 100));
    EXPECT_EQ(area->videoPoint(Point(90, 520)), Point(-20, -40));
}
