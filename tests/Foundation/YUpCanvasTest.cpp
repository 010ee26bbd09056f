/*
 * Checks the canvas that draws with the origin at the bottom left and y growing upward. Drawing
 * lands flipped into the top-down bitmap and is multiplied by the pixel scale, and drawn images
 * stay upright rather than being mirrored by the flip. Sizes that give no pixels, unbounded pixels
 * or non-finite values leave the canvas invalid, and finishing such a canvas yields a null image.
 */
#include "Foundation/YUpCanvas.h"

#include <gtest/gtest.h>

using namespace vintrel;

TEST(YUpCanvas, OriginIsBottomLeftAndScaleApplies)
{
    YUpCanvas canvas(Size(10, 8), 2.0, Qt::white);
    ASSERT_TRUE(canvas.isValid());
    canvas.painter().fillRect(QRectF(0, 0, 2, 2), Qt::red); // bottom-left 2x2 points
    const Image image = canvas.finish();
    EXPECT_EQ(image.pixelWidth(), 20);
    EXPECT_EQ(image.pixelHeight(), 16);
    EXPECT_DOUBLE_EQ(image.pixelScale(), 2.0);
    const QImage &bitmap = image.bitmap();
    // At scale 2 the 10x8-point canvas is 20x16 pixels, so the 2x2-point square at the bottom left
    // covers pixel columns 0 to 3 and rows 12 to 15.
    EXPECT_EQ(bitmap.pixelColor(0, 15), QColor(Qt::red)); // bottom row in pixel space
    EXPECT_EQ(bitmap.pixelColor(3, 12), QColor(Qt::red));
    EXPECT_EQ(bitmap.pixelColor(0, 0), QColor(Qt::white)); // top stays untouched
    // Column 4 is the first pixel past the square's right edge.
    EXPECT_EQ(bitmap.pixelColor(4, 15), QColor(Qt::white));
}

TEST(YUpCanvas, ImagesAreDrawnUpright)
{
    QImage source(1, 2, QImage::Format_ARGB32_Premultiplied);
    source.setPixelColor(0, 0, Qt::blue); // top
    source.setPixelColor(0, 1, Qt::green);
    YUpCanvas canvas(Size(1, 2), 1.0);
    // Only the coordinates are flipped, not the picture, so the source's top pixel must stay on
    // the top row of the result.
    canvas.drawImage(Rect(0, 0, 1, 2), source);
    const QImage result = canvas.finish().bitmap();
    EXPECT_EQ(result.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(result.pixelColor(0, 1), QColor(Qt::green));
}

TEST(YUpCanvas, RefusesUnboundedOrInvalidSizes)
{
    const struct {
        Size size;
        double scale;
    } cases[] = {{Size(0, 10), 1},
                 {Size(10, 10), 0},
                 {Size(1e12, 10), 1},
                 {Size(30000, 30000), 1},
                 {Size(NAN, 10), 1},
                 {Size(10, 10), std::numeric_limits<double>::infinity()},
                 // Positive and finite, but one pixel over such a side is infinitely many per
                 // point.
                 {Size(std::numeric_limits<double>::denorm_min(), 10), 1},
                 {Size(10, 1e-310), 1e300}};
    for (const auto &c : cases) {
        YUpCanvas canvas(c.size, c.scale);
        EXPECT_FALSE(canvas.isValid()) << c.size.width << "x" << c.size.height << "@" << c.scale;
        // An invalid canvas can still be finished, and it gives a null image instead of a bitmap.
        EXPECT_TRUE(canvas.finish().isNull());
    }
}
