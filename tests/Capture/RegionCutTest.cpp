/*
 * Tests how a region in global points is cut from the frozen screens it crosses. The region is
 * drawn at the highest scale among those screens. Areas no screen covers are left transparent, and
 * where frames overlap the later screen in the list wins. The tests also check that a region
 * inside one screen gives that screen's crop, and that cut returns a copy holding only the
 * region's pixels.
 */
#include "Capture/RegionCut.h"

#include <gtest/gtest.h>

using namespace vintrel;

namespace {

constexpr QRgb red = 0xffff0000;
constexpr QRgb blue = 0xff0000ff;
constexpr QRgb green = 0xff00ff00;

// A frozen screen of one colour, `frame` in Cocoa global points.
DisplaySnapshot frozen(uint32_t id, double scale, Rect frame, QRgb colour)
{
    // Only the id, scale and frame are set; these are what the tests here rely on.
    CaptureScreen screen;
    screen.info.id = id;
    screen.info.scale = scale;
    screen.frame = frame;
    // The picture is the frame's size times the scale, so a scale-2 screen of 50 x 40 points is
    // 100 x 80 pixels.
    QImage picture(int(frame.width() * scale), int(frame.height() * scale),
                   QImage::Format_ARGB32_Premultiplied);
    picture.fill(colour);
    return DisplaySnapshot(screen, picture, scale);
}

QRgb at(const Image &image, int x, int y)
{
    // Reads a canvas pixel with y counting down from the top, as QImage does.
    return image.bitmap().pixel(x, y);
}

} // namespace

// A scale-1 screen with a scale-2 screen to its right, 10 points higher and shorter.
TEST(RegionCut, StitchesAcrossScreensAtTheHighestScaleWithTransparentGaps)
{
    const std::vector<DisplaySnapshot> screens{frozen(1, 1, Rect(0, 0, 100, 60), red),
                                               frozen(2, 2, Rect(100, 10, 50, 40), blue)};
    // Region x 90..110 crosses both screens; scale 2 makes the canvas 40 x 120 pixels. Screen 2
    // spans y 10..50 in points, that is 10..50 down from the region's top at 60, so it fills
    // canvas rows 20 to 100.
    const auto image = regionCut::stitch(Rect(90, 0, 20, 60), screens);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), Size(20, 60));
    ASSERT_EQ(image->pixelWidth(), 40);
    ASSERT_EQ(image->pixelHeight(), 120);
    EXPECT_EQ(at(*image, 0, 0), red);
    EXPECT_EQ(at(*image, 19, 119), red);
    EXPECT_EQ(at(*image, 20, 20), blue); // the top of the higher screen's part
    EXPECT_EQ(at(*image, 39, 99), blue);
    EXPECT_EQ(qAlpha(at(*image, 30, 10)), 0);  // above the second screen: no screen there
    EXPECT_EQ(qAlpha(at(*image, 30, 110)), 0); // below it
}

TEST(RegionCut, LaterScreenWinsAndSlimPartsAreLeftOut)
{
    struct Case {
        const char *name;
        Rect rect;
        QPoint probe; // canvas pixel
        QRgb expected;
    };
    // The third screen overlaps the first one's right half.
    const std::vector<DisplaySnapshot> screens{frozen(1, 1, Rect(0, 0, 100, 60), red),
                                               frozen(2, 2, Rect(100, 10, 50, 40), blue),
                                               frozen(3, 1, Rect(50, 0, 50, 60), green)};
    // The rectangle 40..110 reaches screen 2, so every case is drawn at scale 2. Canvas x 40 is
    // point 40 + 20 = 60, inside the third screen's 50..100. Canvas x 10 is point 45, on the first
    // screen only. In the last case canvas x 21 is point 100.5, in screen 2's one-point strip, and
    // reads 0.
    const Case cases[] = {
        {"where frames overlap, the later screen's pixels", Rect(40, 0, 70, 60), QPoint(40, 60),
         green},
        {"before the overlap, the first screen's", Rect(40, 0, 70, 60), QPoint(10, 60), red},
        {"a part one point wide contributes nothing", Rect(90, 0, 11, 60), QPoint(21, 60), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = regionCut::stitch(c.rect, screens);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelScale(), 2);
        EXPECT_EQ(at(*image, c.probe.x(), c.probe.y()), c.expected);
    }
}

TEST(RegionCut, OneScreenGivesItsOwnCropAndNoScreenNothing)
{
    const std::vector<DisplaySnapshot> screens{frozen(1, 1, Rect(0, 0, 100, 60), red),
                                               frozen(2, 2, Rect(100, 10, 50, 40), blue)};
    // The region lies wholly within screen 2, so the result is that screen's 20-pixel-wide crop.
    const auto crop = regionCut::stitch(Rect(110, 20, 10, 10), screens);
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->pixelWidth(), 20);
    EXPECT_EQ(at(*crop, 0, 0), blue);
    EXPECT_FALSE(regionCut::stitch(Rect(500, 500, 10, 10), screens));
}

TEST(RegionCut, CutCopiesThePixelsOutOfTheFrozenPicture)
{
    const std::vector<DisplaySnapshot> screens{frozen(1, 1, Rect(0, 0, 100, 60), red)};
    const auto image = regionCut::cut(Rect(10, 10, 20, 20), screens, screens.front());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), Size(20, 20));
    const QImage &picture = screens.front().image().bitmap();
    const uchar *start = picture.constBits();
    const uchar *end = start + picture.sizeInBytes();
    const uchar *bits = image->bitmap().constBits();
    // A copy rather than a view: the bits lie outside the frozen picture's buffer.
    EXPECT_TRUE(bits < start || bits >= end) << "the result still holds the whole screen";

    // Off every screen: the confirming screen's crop, and nothing when even that is empty.
    EXPECT_FALSE(regionCut::cut(Rect(500, 500, 10, 10), screens, screens.front()));
}
