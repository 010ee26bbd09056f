/*
 * Tests pngWriter: encodeOpaque must give a PNG that decodes to the source's RGB32 pixels, carries
 * no alpha and keeps the dots-per-metre values. It returns nothing for images it does not take:
 * translucent, tagged with a colour space, empty or not 32-bit. isOpaque must be true only when
 * every pixel is fully opaque, across several pixel layouts. Sources include one-pixel and
 * one-line images, noise that drives the row filters past 0 and 255, and tall images compressed in
 * strips.
 */
#include "Rendering/PngWriter.h"
#include "support/Speckles.h"

#include <QColorSpace>
#include <QPainter>
#include <gtest/gtest.h>

using namespace vintrel;
using vintrel::testing::speckles;

namespace {

QImage gradient(int width, int height)
{
    // Red ramps from 0 to 255 across the columns, with max(1, width − 1) keeping a one-pixel-wide
    // image from dividing by zero. Green cycles every 86 rows.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 255) / std::max(1, width - 1), (y * 3) % 256, 200));
    return image;
}

QImage text(int width, int height)
{
    // An RGB32 page of text lines, with a baseline every 16 pixels starting at 14.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    for (int y = 14; y < height; y += 16)
        painter.drawText(4, y, QStringLiteral("The quick brown fox jumps over the lazy dog 0123"));
    return image;
}

// Noise above, text below: strips of one image that pack best in different ways.
QImage textUnderNoise(int width, int height)
{
    QImage image = text(width, height);
    QPainter painter(&image);
    // The noise covers only the top height / 2 rows, so the two halves compress best in different
    // ways.
    painter.drawImage(0, 0, speckles(width, height / 2, 15));
    return image;
}

QImage decoded(const QByteArray &png)
{
    QImage image;
    if (!image.loadFromData(png, "PNG"))
        return {};
    // Converting to RGB32 lets the result compare directly with a source converted the same way. A
    // load failure yields a null image, which the caller asserts against.
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(PngWriter, OpaqueImagesComeBackPixelForPixel)
{
    QImage straight = gradient(33, 9).convertToFormat(QImage::Format_ARGB32);
    QImage scaled = speckles(40, 30, 7);
    // X and Y are given different values so that each axis is checked on its own.
    scaled.setDotsPerMeterX(7874); // 200 dpi
    scaled.setDotsPerMeterY(3937);
    const struct {
        const char *name;
        QImage source;
    } cases[] = {
        {"one pixel", speckles(1, 1, 1)},
        {"one column", speckles(1, 17, 2)},
        {"one row", speckles(23, 1, 3)},
        // Noise makes every filter wrap around below zero and above 255.
        {"noise", speckles(61, 37, 4)},
        {"gradient", gradient(200, 100)},
        {"text", text(300, 120)},
        // Tall enough to be compressed in several strips that must join into one stream.
        {"speckles in strips", speckles(97, 700, 13)},
        {"text in strips", text(640, 1000)},
        // Strips large enough to be sampled, packed by runs alone or in both ways, joined.
        {"noise in large strips", speckles(800, 700, 14)},
        {"text under noise", textUnderNoise(800, 1400)},
        {"unpremultiplied ARGB32", straight},
        {"with a resolution", scaled},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto png = pngWriter::encodeOpaque(c.source);
        ASSERT_TRUE(png);
        const QImage back = decoded(*png);
        ASSERT_FALSE(back.isNull());
        // The source is converted too, so premultiplied and straight ARGB inputs compare by
        // colour.
        EXPECT_EQ(back, c.source.convertToFormat(QImage::Format_RGB32));
        QImage read;
        ASSERT_TRUE(read.loadFromData(*png, "PNG"));
        EXPECT_FALSE(read.hasAlphaChannel());
        EXPECT_EQ(read.dotsPerMeterX(), c.source.dotsPerMeterX());
        EXPECT_EQ(read.dotsPerMeterY(), c.source.dotsPerMeterY());
    }
}

TEST(PngWriter, LeavesToOtherEncodersWhatItDoesNotTake)
{
    QImage translucent = speckles(8, 8, 5);
    // A single transparent pixel in the last corner is enough to refuse the image.
    translucent.setPixel(7, 7, qRgba(0, 0, 0, 0));
    // Found by the slice that holds it while the others filter their rows.
    QImage translucentInTheMiddle = speckles(300, 900, 16);
    // One pixel with alpha 200, on row 610 of 900, must still be found.
    translucentInTheMiddle.setPixel(150, 610, qRgba(10, 20, 30, 200));
    QImage tagged = speckles(8, 8, 6);
    tagged.setColorSpace(QColorSpace::SRgb);
    const struct {
        const char *name;
        QImage source;
    } cases[] = {
        {"translucent", translucent},
        {"translucent in the middle of a tall image", translucentInTheMiddle},
        {"tagged with a colour space", tagged},
        {"empty", QImage()},
        {"not 32-bit", speckles(8, 8, 8).convertToFormat(QImage::Format_RGB888)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty optional leaves the image to another encoder.
        EXPECT_FALSE(pngWriter::encodeOpaque(c.source));
    }
}

TEST(PngWriter, OpaqueMeansEveryPixelFullyOpaque)
{
    QImage lastPixel = speckles(5, 5, 9);
    // An alpha of 254 on the very last pixel must be caught.
    lastPixel.setPixel(4, 4, qRgba(0, 0, 0, 254));
    // RGBA8888 keeps alpha in a different byte position from ARGB32.
    QImage rgba = speckles(5, 5, 10).convertToFormat(QImage::Format_RGBA8888);
    QImage rgbaHole = rgba.copy();
    rgbaHole.setPixelColor(0, 0, QColor(0, 0, 0, 0));
    const struct {
        const char *name;
        QImage source;
        bool opaque;
    } cases[] = {
        {"all opaque", speckles(5, 5, 11), true},
        {"one pixel short of opaque", lastPixel, false},
        {"a format without alpha", speckles(5, 5, 12).convertToFormat(QImage::Format_RGB32), true},
        {"another alpha layout, opaque", rgba, true},
        {"another alpha layout, with a hole", rgbaHole, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pngWriter::isOpaque(c.source), c.opaque);
    }
}
