/*
 * Checks that a frozen screen picture turns rectangles in points into whole-pixel rectangles at
 * the snapshot's scale, with y counted up from the bottom of the frame and the result clipped to
 * the picture. It also checks that crops point into the snapshot's own pixel buffer.
 */
#include "Capture/DisplaySnapshot.h"

#include <gtest/gtest.h>

using namespace vintrel;

namespace {

// A 1512 x 982 point frame at scale 2, so the matching picture is 3024 x 1964 pixels.
CaptureScreen primaryScreen()
{
    CaptureScreen s;
    s.info.id = 1;
    s.info.scale = 2;
    s.frame = Rect(0, 0, 1512, 982);
    return s;
}

QImage picture()
{
    QImage image(3024, 1964, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::blue);
    // A red block at pixels (200, 1743) to (220, 1763).
    for (int y = 1743; y < 1763; ++y) {
        for (int x = 200; x < 220; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    }
    return image;
}

} // namespace

TEST(DisplaySnapshot, PixelRectIsIntegralOutwardAndClipped)
{
    const DisplaySnapshot snapshot(primaryScreen(), picture(), 2);
    // x 100.25..110.25 doubles to 200.5..220.5 and widens to 200..221. y 100.5..110.5 counts from
    // the bottom of the 982-point frame, giving rows (982 - 110.5) × 2 = 1743 to (982 - 100.5) × 2
    // = 1763.
    EXPECT_EQ(snapshot.pixelRect(Rect(100.25, 100.5, 10, 10)), Rect(200, 1743, 21, 20));
    // Half outside the left edge: clipped to the picture.
    EXPECT_EQ(snapshot.pixelRect(Rect(-5, 0, 10, 10)), Rect(0, 1944, 10, 20));
    // y 1000 starts above the 982-point frame, so no row remains.
    EXPECT_TRUE(snapshot.pixelRect(Rect(0, 1000, 100, 100)).isNull());
}

TEST(DisplaySnapshot, CropsShareThePixels)
{
    const DisplaySnapshot snapshot(primaryScreen(), picture(), 2);
    // Maps to pixels 200..220 by 1743..1763, exactly the red block, so both corners read red.
    const auto crop = snapshot.crop(Rect(100, 100.5, 10, 10));
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->pixelWidth(), 20);
    EXPECT_EQ(crop->pixelHeight(), 20);
    EXPECT_EQ(crop->size(), Size(10, 10));
    EXPECT_EQ(crop->bitmap().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(crop->bitmap().pixel(19, 19), qRgb(255, 0, 0));
    const uchar *start = snapshot.image().bitmap().constBits();
    const uchar *end = start + snapshot.image().bitmap().sizeInBytes();
    // The crop's first byte lies inside the snapshot's buffer, so the crop shares that memory.
    EXPECT_GE(crop->bitmap().constBits(), start);
    EXPECT_LT(crop->bitmap().constBits(), end);
}

TEST(DisplaySnapshot, RectanglesOffThePictureCropToNothing)
{
    const DisplaySnapshot snapshot(primaryScreen(), picture(), 2);
    EXPECT_FALSE(snapshot.crop(Rect(0, 982, 1920, 1080))); // wholly on a screen above
    // After the offset the rectangle spans x -0.3 to -0.1, left of the picture, so clipping leaves
    // nothing.
    EXPECT_FALSE(snapshot.crop(Rect(10, 10, 0.2, 0.2).offsetBy(-10.3, 0))); // under a pixel
    EXPECT_FALSE(snapshot.crop(Rect::null()));
}
