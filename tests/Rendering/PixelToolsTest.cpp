#include "Rendering/PixelTools.h"

#include <gtest/gtest.h>

using namespace vintrel;

namespace {

// 4 x 3 pixels at scale `scale` (so 4/scale x 3/scale points), each pixel a distinct colour.
Image grid(double scale = 1)
{
    QImage bitmap(4, 3, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            bitmap.setPixel(x, y, qRgb(x * 60, y * 100, 200));
    return Image::fromQImage(bitmap, scale);
}

std::string text(const std::optional<QColor> &color)
{
    return color ? PixelTools::hex(*color).toStdString() : std::string("none");
}

} // namespace

TEST(PixelTools, PixelUnderAPointAndItsClamping)
{
    const Image image = grid();
    // y up: point (1.5, 2.5) lies in column 1, row 0.
    EXPECT_EQ(text(PixelTools::color(image, Point(1.5, 2.5))), "#3C00C8");
    EXPECT_EQ(text(PixelTools::color(image, Point(-5, 10))), "#0000C8");  // left, above
    EXPECT_EQ(text(PixelTools::color(image, Point(99, -99))), "#B4C8C8"); // right, below
    // At scale 2, point (1, 0.5) reads column 2 and row (1.5 - 0.5) x 2 = 2.
    EXPECT_EQ(text(PixelTools::color(grid(2), Point(1, 0.5))), "#78C8C8");
    EXPECT_FALSE(PixelTools::color(Image(), Point(0, 0)));

    QImage halfWhite(1, 1, QImage::Format_ARGB32_Premultiplied);
    halfWhite.fill(QColor(255, 255, 255, 128));
    EXPECT_EQ(text(PixelTools::color(Image::fromQImage(halfWhite), Point(0, 0))), "#808080");
    halfWhite.fill(Qt::transparent);
    EXPECT_EQ(text(PixelTools::color(Image::fromQImage(halfWhite), Point(0, 0))), "#000000");
}

TEST(PixelTools, AverageCountsWholePixelsInsideTheImage)
{
    const Image image = grid();
    // Column 0, rows 0..2 partly covered: the whole pixels count.
    const auto column = PixelTools::averageColor(image, Rect(0.2, 0.5, 0.5, 2));
    ASSERT_TRUE(column);
    EXPECT_EQ(PixelTools::rgb(*column), QStringLiteral("rgb(0, 100, 200)"));
    // Half outside: only the inside pixels (columns 2, 3 of row 2) count.
    const auto edge = PixelTools::averageColor(image, Rect(2, -3, 10, 4));
    ASSERT_TRUE(edge);
    EXPECT_EQ(PixelTools::rgb(*edge), QStringLiteral("rgb(150, 200, 200)"));
    EXPECT_FALSE(PixelTools::averageColor(image, Rect(10, 10, 5, 5)));
}

TEST(PixelTools, DarkestPixelAroundAPoint)
{
    QImage bitmap(30, 30, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::white);
    bitmap.setPixel(12, 12, qRgb(40, 40, 40));
    bitmap.setPixel(14, 12, qRgb(40, 40, 40)); // equally dark, later in reading order
    bitmap.setPixel(5, 5, qRgb(0, 0, 0));      // darker, but outside a radius of 3
    const Image image = Image::fromQImage(bitmap);
    EXPECT_EQ(text(PixelTools::darkest(image, Point(13, 30 - 13), 3)), "#282828");
    EXPECT_EQ(text(PixelTools::darkest(image, Point(13, 30 - 13), 10)), "#000000");
    // Radius 0 reads the single pixel; an all-white window still returns white.
    EXPECT_EQ(text(PixelTools::darkest(image, Point(20, 10), 0)), "#FFFFFF");
    // Cut at the edge, and none when the window misses the image.
    EXPECT_EQ(text(PixelTools::darkest(image, Point(-2, 30), 3)), "#FFFFFF");
    EXPECT_FALSE(PixelTools::darkest(image, Point(-20, 30), 10));
}

TEST(PixelTools, ColourTextTable)
{
    struct Case {
        QColor color;
        const char *hex;
        const char *rgb;
        const char *oklch;
    };
    const Case cases[] = {
        {QColor(255, 0, 0), "#FF0000", "rgb(255, 0, 0)", "oklch(0.628 0.258 29.2)"},
        {QColor(0, 0, 0), "#000000", "rgb(0, 0, 0)", "oklch(0.000 0.000 0.0)"},
        {QColor::fromRgbF(0.5f, 0.5f, 0.5f), "#7F7F7F", "rgb(128, 128, 128)", nullptr},
        {QColor::fromRgbF(0.999f, 0, 0), "#FE0000", "rgb(255, 0, 0)", nullptr},
        {QColor(0, 128, 255), "#0080FF", "rgb(0, 128, 255)", nullptr},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PixelTools::hex(c.color).toStdString(), c.hex);
        EXPECT_EQ(PixelTools::rgb(c.color).toStdString(), c.rgb);
        if (c.oklch) {
            EXPECT_EQ(PixelTools::oklch(c.color).toStdString(), c.oklch);
        }
    }
    EXPECT_TRUE(PixelTools::oklch(Qt::white).startsWith(QStringLiteral("oklch(1.000 0.000 ")));
    // Colours held as HSV or other models are converted first.
    EXPECT_EQ(PixelTools::hex(QColor(255, 0, 0).toHsv()), QStringLiteral("#FF0000"));
}
