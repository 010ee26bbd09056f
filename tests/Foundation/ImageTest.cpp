/*
 * Checks how Image derives its point size from a bitmap and a pixel scale. The size is the pixel
 * size divided by the scale, and the bitmap is converted to premultiplied ARGB32. Copies share one
 * object identity. Scales that are negative, zero, NaN or so small that dividing by them overflows
 * all fall back to 1.0.
 */
#include "Foundation/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vintrel;

TEST(Image, ScaleIdentityAndFormat)
{
    QImage bitmap(200, 100, QImage::Format_RGB32);
    bitmap.fill(Qt::red);
    const Image image = Image::fromQImage(bitmap, 2.0);
    EXPECT_EQ(image.size(), Size(100, 50));
    EXPECT_DOUBLE_EQ(image.pixelScale(), 2.0);
    EXPECT_EQ(image.bitmap().format(), QImage::Format_ARGB32_Premultiplied);

    const Image copy = image;
    EXPECT_TRUE(copy.isSameObject(image));
    EXPECT_FALSE(Image::fromQImage(bitmap, 2.0).isSameObject(image)); // same pixels, new object

    // A negative scale is replaced by 1, so the 200 x 100 bitmap reads as 200 x 100 points.
    EXPECT_EQ(Image::fromQImage(bitmap, -1).size(), Size(200, 100));
    // 200 pixels across 50 points gives a scale of 4.
    EXPECT_DOUBLE_EQ(Image::withPointSize(bitmap, Size(50, 25)).pixelScale(), 4.0);
    EXPECT_TRUE(Image().isNull());
    EXPECT_DOUBLE_EQ(Image().pixelScale(), 1.0);
}

TEST(Image, ScalesWhosePixelsPerPointAreNotFiniteReadAsOne)
{
    // Subnormal numbers are positive and finite, but dividing by them overflows.
    const double tiny = std::numeric_limits<double>::denorm_min();
    QImage bitmap(8, 4, QImage::Format_RGB32);
    bitmap.fill(Qt::blue);
    for (const double scale : {tiny, 1e-310, 0.0, std::nan("")}) {
        SCOPED_TRACE(scale);
        const Image image = Image::fromQImage(bitmap, scale);
        EXPECT_EQ(image.size(), Size(8, 4));
        EXPECT_DOUBLE_EQ(image.pixelScale(), 1.0);
    }
    // Each point size has at least one side small enough that pixels per point would not be
    // finite, so the whole image falls back to scale 1.
    for (const Size points : {Size(tiny, 4), Size(8, 1e-310), Size(1e-310, 1e-310)}) {
        SCOPED_TRACE(::testing::Message() << points.width << "x" << points.height);
        const Image image = Image::withPointSize(bitmap, points);
        EXPECT_EQ(image.size(), Size(8, 4));
        EXPECT_DOUBLE_EQ(image.pixelScale(), 1.0);
    }
}
