#include "Capture/ScreenLayout.h"

#include <gtest/gtest.h>

using namespace vintrel;

namespace {

CaptureScreen screenWithFrame(uint32_t id, Rect frame, double scale = 1)
{
    CaptureScreen s;
    s.info.id = id;
    s.info.scale = scale;
    s.frame = frame;
    s.visibleFrame = frame;
    return s;
}

// A laptop panel as primary and a larger monitor above it.
ScreenLayout stacked()
{
    return ScreenLayout({screenWithFrame(1, Rect(0, 0, 1512, 982), 2),
                         screenWithFrame(2, Rect(0, 982, 1920, 1080))});
}

ScreenInfo layoutMonitor(uint32_t id, Rect native, double scale, bool primary)
{
    ScreenInfo info;
    info.id = id;
    info.nativeFrame = native;
    info.nativeVisibleFrame = native;
    info.scale = scale;
    info.primary = primary;
    return info;
}

} // namespace

TEST(ScreenLayout, ConvertsBetweenCocoaAndQuartzSpaces)
{
    const ScreenLayout layout = stacked();
    const CaptureScreen &second = layout.screens()[1];
    EXPECT_EQ(layout.quartzGlobalFrame(second), Rect(0, -1080, 1920, 1080));
    EXPECT_EQ(ScreenLayout::quartzLocalRect(Rect(10, 1000, 100, 100), second),
              Rect(10, 962, 100, 100));
    EXPECT_EQ(layout.cocoaGlobalRect(Rect(0, -1080, 1920, 1080)), Rect(0, 982, 1920, 1080));
    EXPECT_EQ(layout.quartzGlobalPoint(Point(5, 0)), Point(5, 982));
}

TEST(ScreenLayout, WithoutScreens)
{
    const ScreenLayout empty;
    const CaptureScreen loose = screenWithFrame(9, Rect(3, 4, 50, 60));
    EXPECT_EQ(empty.primaryTop(), 0);
    EXPECT_EQ(empty.quartzGlobalFrame(loose), loose.frame);
    EXPECT_EQ(empty.mainScale(), 2);
    EXPECT_EQ(empty.main(), nullptr);
}

TEST(ScreenLayout, BuildsCocoaFramesFromTheWindowSystem)
{
    // The primary is listed second and scaled; a plain monitor sits to its right.
    const ScreenLayout layout =
        ScreenLayout::fromPlatform({layoutMonitor(7, Rect(2000, 0, 1920, 1200), 1, false),
                                    layoutMonitor(3, Rect(0, 0, 2000, 1000), 2, true)});
    ASSERT_EQ(layout.screens().size(), 2u);
    EXPECT_EQ(layout.main()->displayID(), 3u);
    EXPECT_EQ(layout.screens().front().displayID(), 3u);
    EXPECT_EQ(layout.screens()[0].frame, Rect(0, 0, 1000, 500));
    // 1200 pixels tall at scale 1 hang 700 points below the primary's 500-point bottom edge.
    EXPECT_EQ(layout.screens()[1].frame, Rect(2000, -700, 1920, 1200));
    EXPECT_EQ(layout.primaryTop(), 500);
    // Root pixels of a window on the scaled screen come back as points of that screen.
    EXPECT_EQ(layout.quartzGlobalRect(Rect(200, 100, 400, 300)), Rect(100, 50, 200, 150));
    EXPECT_EQ(layout.quartzGlobalRect(Rect(2100, 10, 40, 40)), Rect(2100, 10, 40, 40));
    EXPECT_EQ(layout.scaleFactor(Rect(100, 50, 200, 150)), 2);
    EXPECT_EQ(layout.scaleFactor(Rect(2100, 10, 40, 40)), 1);
    // Off every screen: the primary's scale.
    EXPECT_EQ(layout.scaleFactor(Rect(-5000, -5000, 10, 10)), 2);
}

TEST(ScreenLayout, SourceRectanglesAreTruncatedAndClippedToTheirScreen)
{
    CaptureScreen screen;
    screen.info = layoutMonitor(1, Rect(100, 0, 1000, 800), 2, true);
    struct Case {
        Rect local;
        Rect native;
    };
    const Case cases[] = {
        {Rect(0, 0, 100.7, 50.3), Rect(100, 0, 201, 100)},
        {Rect(10, 10, 0.4, 0.4), Rect(120, 20, 2, 2)},
        // Reaching past the right and bottom edges: only the part on the screen is grabbed.
        {Rect(450, 350, 100, 100), Rect(1000, 700, 100, 100)},
        {Rect(-20, -20, 30, 30), Rect(100, 0, 20, 20)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ScreenLayout::nativeSourceRect(screen, c.local), c.native);
    EXPECT_TRUE(ScreenLayout::nativeSourceRect(screen, Rect(600, 0, 10, 10)).isNull());
    EXPECT_TRUE(ScreenLayout::nativeSourceRect(screen, Rect(-10, 5, 5, 5)).isNull());
}
