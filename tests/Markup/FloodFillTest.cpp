/*
 * Checks FloodFill::boundingRect, which starts at a seed point in an Image and returns either
 * nothing or the filled region's bounding rectangle in points together with its size in pixels.
 * Each test builds a QImage, converts it with Image::fromQImage (sometimes at scale 2), and seeds
 * with y measured up from the bottom, so row r from the top of an h-row bitmap is reached by a y
 * between h-r-1 and h-r. The cases cover pixel density, very large regions, a lower size cutoff,
 * seeds off the image, per-channel tolerance, side-only connectivity and grey bitmaps.
 */
#include "Markup/FloodFill.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace vintrel;

namespace {

// Premultiplied ARGB32 filled with one colour, white unless told otherwise, so one seed reaches
// the whole bitmap.
QImage field(int width, int height, QColor color = Qt::white)
{
    QImage bitmap(width, height, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(color);
    return bitmap;
}

} // namespace

TEST(FloodFill, UniformCaptureIsOneRegion)
{
    // At scale 2 the 100 x 50 pixels cover 50 x 25 points, so the rectangle is in points while the
    // count stays in pixels: 100 * 50 = 5000.
    const Image capture = Image::fromQImage(field(100, 50), 2);
    const auto result = FloodFill::boundingRect(capture, Point(10, 10));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->rect, Rect(0, 0, 50, 25));
    EXPECT_EQ(result->pixelCount, 5000);
}

TEST(FloodFill, LargeRegionIsExact)
{
    // Far beyond what a capped stack could carry through.
    QImage bitmap = field(3000, 2000);
    // The black pixel removes only itself, so the count drops by one while row 0 and column 2999
    // still reach every edge.
    bitmap.setPixelColor(2999, 0, Qt::black);
    const auto result = FloodFill::boundingRect(Image::fromQImage(bitmap), Point(1500, 1000));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->pixelCount, 3000LL * 2000 - 1);
    EXPECT_EQ(result->rect, Rect(0, 0, 3000, 2000));
}

TEST(FloodFill, SpecksAndSeedsOutsideGiveNothing)
{
    QImage bitmap = field(20, 20, Qt::black);
    // Sixteen white pixels in row 5 give no result, while the seventeenth added below does, so the
    // size cutoff lies between 16 and 17.
    for (int x = 0; x < 16; ++x)
        bitmap.setPixelColor(x, 5, Qt::white);
    const Image sixteen = Image::fromQImage(bitmap);
    // y 14.5 on a 20-row bitmap is 20 - 14.5 = 5.5 from the top, which is row 5, the white run.
    EXPECT_FALSE(FloodFill::boundingRect(sixteen, Point(0.5, 14.5)).has_value());
    bitmap.setPixelColor(16, 5, Qt::white);
    const auto seventeen = FloodFill::boundingRect(Image::fromQImage(bitmap), Point(0.5, 14.5));
    ASSERT_TRUE(seventeen.has_value());
    EXPECT_EQ(seventeen->pixelCount, 17);
    // Row 5 from the top covers y from 14 to 15 when counted up from the bottom.
    EXPECT_EQ(seventeen->rect, Rect(0, 14, 17, 1));

    // Seeds just past each edge, including x equal to the width, give nothing; a default Image
    // also gives nothing.
    for (Point outside : {Point(-0.5, 3), Point(3, -0.5), Point(20, 3), Point(3, 20.5)})
        EXPECT_FALSE(FloodFill::boundingRect(sixteen, outside).has_value())
            << outside.x << "," << outside.y;
    EXPECT_FALSE(FloodFill::boundingRect(Image(), Point(1, 1)).has_value());
}

TEST(FloodFill, ToleranceIsInclusivePerChannel)
{
    // The seed row is grey 100 and the row below takes the neighbour colour; 40 means both rows
    // joined and 20 means only the seed row. A difference of 28 joins and 29 does not, in red or
    // green alike. (120, 120, 120) differs by 20 in each channel, 60 in total, and still joins, so
    // channels are not summed.
    const struct {
        QColor neighbour;
        int expectedCount;
    } cases[] = {
        {QColor(128, 100, 100), 40}, // 28 apart in red
        {QColor(129, 100, 100), 20}, // 29 apart in red
        {QColor(100, 71, 100), 20},  // 29 apart in green
        {QColor(120, 120, 120), 40},
    };
    for (const auto &c : cases) {
        QImage bitmap = field(20, 2, QColor(100, 100, 100));
        QPainter(&bitmap).fillRect(0, 1, 20, 1, c.neighbour);
        const auto result = FloodFill::boundingRect(Image::fromQImage(bitmap), Point(5, 1.5));
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->pixelCount, c.expectedCount) << c.neighbour.name().toStdString();
    }
}

// The seed (1, 9) is row 1 from the top, inside the upper-left square; the other square touches it
// only diagonally and is left out, so the count is 25, not 50.
TEST(FloodFill, RegionsTouchingAtACornerStaySeparate)
{
    // Two 5x5 white squares meeting only corner to corner on black.
    QImage bitmap = field(10, 10, Qt::black);
    QPainter painter(&bitmap);
    painter.fillRect(0, 0, 5, 5, Qt::white);
    painter.fillRect(5, 5, 5, 5, Qt::white);
    painter.end();
    const auto result = FloodFill::boundingRect(Image::fromQImage(bitmap), Point(1, 9));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->pixelCount, 25);
    EXPECT_EQ(result->rect, Rect(0, 5, 5, 5));
}

// Column 7, rows 10 to 49, is 40 pixels. At scale 2 that is 0.5 points wide and 20 tall. Counted
// from the bottom, the rows span pixels 10 to 50, so minY is 10 / 2 = 5. The seed x 3.6 becomes
// pixel 7.2, in column 7.
TEST(FloodFill, ThinLineAtDoubleDensity)
{
    QImage bitmap = field(60, 60, Qt::black);
    for (int y = 10; y < 50; ++y)
        bitmap.setPixelColor(7, y, Qt::white);
    const auto result =
        FloodFill::boundingRect(Image::fromQImage(bitmap, 2), Point(3.6, 30.0 - 15.0));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->pixelCount, 40);
    EXPECT_DOUBLE_EQ(result->rect.width(), 0.5);
    EXPECT_DOUBLE_EQ(result->rect.height(), 20);
    EXPECT_DOUBLE_EQ(result->rect.minY(), 5);
}

TEST(FloodFill, GreyBitmapsCompareTheirGreyLevel)
{
    // The black row 10 splits the grey into 10 rows above and 9 below. The seed y 15 is row 5,
    // above the split, so 10 * 20 = 200.
    QImage grey(20, 20, QImage::Format_Grayscale8);
    grey.fill(200);
    for (int x = 0; x < 20; ++x)
        grey.setPixel(x, 10, qRgb(0, 0, 0));
    const auto result = FloodFill::boundingRect(Image::fromQImage(grey), Point(5, 15));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->pixelCount, 200);
}
