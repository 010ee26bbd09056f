/*
 * Checks ImageCrop::crop, which cuts a rectangle given in points out of an Image at full pixel
 * resolution and keeps the pixel density, giving nothing for slivers, empty images or rectangles
 * off the image. coordinateImage writes each pixel's column into red and its row into green, so a
 * cut's first pixel shows where it came from. The last test checks that LastRegion equality
 * includes the screen rectangle.
 */
#include "Markup/ImageCrop.h"
#include "Markup/LastRegion.h"

#include <gtest/gtest.h>

using namespace vintrel;

namespace {

// Each pixel's red and green hold its column and row, so a crop shows where it came from.
Image coordinateImage(int width, int height, double scale)
{
    QImage bitmap(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.setPixel(x, y, qRgb(x, y, 0));
    return Image::fromQImage(bitmap, scale);
}

} // namespace

TEST(ImageCrop, CutsAtFullResolutionFromTheTop)
{
    const Image capture = coordinateImage(100, 100, 1);
    // The edges 10.3 and 60.5 widen to whole pixels 10 and 61, which gives 51 pixels, while the
    // point size stays 50.2. The top row is 100 - 61 = 39 because y is counted up from the bottom.
    const auto cut = ImageCrop::crop(capture, Rect(10.3, 10.3, 50.2, 50.2));
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->pixelWidth(), 51);
    EXPECT_EQ(cut->pixelHeight(), 51);
    EXPECT_DOUBLE_EQ(cut->size().width, 50.2);
    // Pixel rectangle (10, 39): rows count down from the top.
    EXPECT_EQ(cut->bitmap().pixel(0, 0), qRgb(10, 39, 0));
}

TEST(ImageCrop, KeepsPixelDensityAndRejectsSlivers)
{
    // At scale 1 a 1 x 1 point rectangle is one pixel and is rejected; at scale 2 the same
    // rectangle is 2 x 2 pixels and is kept.
    EXPECT_FALSE(ImageCrop::crop(coordinateImage(100, 100, 1), Rect(5, 5, 1, 1)).has_value());
    const auto doubled = ImageCrop::crop(coordinateImage(200, 200, 2), Rect(5, 5, 1, 1));
    ASSERT_TRUE(doubled.has_value());
    EXPECT_EQ(doubled->pixelWidth(), 2);
    EXPECT_DOUBLE_EQ(doubled->size().width, 1);
    EXPECT_FALSE(ImageCrop::crop(Image(), Rect(0, 0, 10, 10)).has_value());
}

TEST(ImageCrop, NeverInventsPixelsOutsideTheImage)
{
    const Image capture = coordinateImage(100, 100, 1);
    // Only the 0..20 part lies on the image, so the cut is 20 pixels and 20 points; its
    // bottom-left pixel is column 0, row 99, and is opaque, not padding.
    const auto cut = ImageCrop::crop(capture, Rect(-20, -20, 40, 40));
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->pixelWidth(), 20);
    EXPECT_EQ(cut->pixelHeight(), 20);
    EXPECT_DOUBLE_EQ(cut->size().width, 20);
    EXPECT_EQ(cut->bitmap().pixel(0, 19), qRgb(0, 99, 0));
    EXPECT_EQ(qAlpha(cut->bitmap().pixel(19, 0)), 255);
    EXPECT_FALSE(ImageCrop::crop(capture, Rect(150, 150, 10, 10)).has_value());
}

TEST(LastRegion, EqualOnlyOnTheSameScreen)
{
    // Same region on a different screen rectangle, so equality needs both fields to match.
    const LastRegion a{Rect(10, 10, 100, 100), Rect(0, 0, 1920, 1080)};
    const LastRegion b{Rect(10, 10, 100, 100), Rect(1920, 0, 1920, 1080)};
    EXPECT_EQ(a, a);
    EXPECT_NE(a, b);
}
