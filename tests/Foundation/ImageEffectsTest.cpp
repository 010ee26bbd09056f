#include "Foundation/ImageEffects.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace vintrel::effects;

namespace {
QImage flat(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// A dark "text line" on white: thin strokes whose shape a blur or pixelate must destroy.
QImage textLine()
{
    QImage image = flat(120, 40, Qt::white);
    for (int x = 10; x < 110; x += 4)
        for (int y = 15; y < 25; ++y)
            image.setPixelColor(x, y, Qt::black);
    return image;
}

int maxColumnContrast(const QImage &image, int row)
{
    int lo = 255, hi = 0;
    for (int x = 20; x < 100; ++x) {
        const int g = qGray(image.pixel(x, row));
        lo = std::min(lo, g);
        hi = std::max(hi, g);
    }
    return hi - lo;
}
} // namespace

TEST(ImageEffects, BlurKeepsFlatFieldsAndClampsEdges)
{
    const QImage source = flat(50, 30, QColor(10, 200, 30));
    // The region reaches past the source: clamped edges repeat the same colour.
    // Wide windows too: no rounding drift may make the field lighter or see-through.
    for (double sigma : {6.0, 30.0, 77.0}) {
        const QImage blurred = gaussianBlur(source, QRect(-10, -10, 70, 50), sigma);
        ASSERT_EQ(blurred.size(), QSize(70, 50));
        for (QPoint p : {QPoint(0, 0), QPoint(35, 25), QPoint(69, 49)})
            EXPECT_EQ(blurred.pixelColor(p), QColor(10, 200, 30)) << sigma;
    }
}

TEST(ImageEffects, BlurHidesALineOfText)
{
    const QImage source = textLine();
    ASSERT_GT(maxColumnContrast(source, 20), 200);
    const QImage blurred = gaussianBlur(source, source.rect(), 8.0);
    EXPECT_LT(maxColumnContrast(blurred, 20), 8);
    // Tiny sigma is no blur at all.
    EXPECT_EQ(gaussianBlur(source, source.rect(), 0.1), source);
}

TEST(ImageEffects, BlurApproximatesGaussianSpread)
{
    // A single white column on black spreads symmetrically, and the mass is kept.
    QImage source = flat(101, 1, Qt::black);
    source.setPixelColor(50, 0, Qt::white);
    const QImage blurred = gaussianBlur(source, source.rect(), 5.0);
    int total = 0;
    for (int x = 0; x < 101; ++x)
        total += qRed(blurred.pixel(x, 0));
    EXPECT_NEAR(total, 255, 12);
    EXPECT_EQ(qRed(blurred.pixel(45, 0)), qRed(blurred.pixel(55, 0)));
    EXPECT_GT(qRed(blurred.pixel(50, 0)), qRed(blurred.pixel(55, 0)));
    EXPECT_LE(qRed(blurred.pixel(70, 0)), 1); // four sigma out is dark
}

TEST(ImageEffects, PixelateUsesCellMeansOnTheGivenGrid)
{
    QImage source = flat(8, 4, Qt::black);
    for (int y = 0; y < 4; ++y) {
        source.setPixelColor(0, y, Qt::white); // left cell: 1 of 4 columns white
        source.setPixelColor(1, y, Qt::white); // now half of it
    }
    const QImage cells = pixelate(source, source.rect(), 4, QPoint(0, 0));
    EXPECT_NEAR(qRed(cells.pixel(0, 0)), 128, 1);
    EXPECT_EQ(cells.pixel(3, 3), cells.pixel(0, 0));
    EXPECT_EQ(qRed(cells.pixel(4, 0)), 0);

    const QImage text = textLine();
    EXPECT_LT(maxColumnContrast(pixelate(text, text.rect(), 12, QPoint(0, 0)), 20), 20);
    // The grid moves with its origin.
    const QImage shifted = pixelate(source, source.rect(), 4, QPoint(2, 0));
    EXPECT_EQ(qRed(shifted.pixel(0, 0)), 255); // cell [-2,2): clamped edge pixels, all white
}

TEST(ImageEffects, ShadowIsTintedBlurredAlphaWithRoom)
{
    QImage shape(30, 30, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    QPainter(&shape).fillRect(5, 5, 20, 20, Qt::red);
    const QImage shadow = shadowOf(shape, 2.0, QColor(0, 0, 0, 128));
    const int m = shadowMargin(2.0);
    ASSERT_EQ(shadow.size(), QSize(30 + 2 * m, 30 + 2 * m));
    EXPECT_EQ(qAlpha(shadow.pixel(0, 0)), 0);
    // The two pixels either side of the shape's edge share the full density between them.
    EXPECT_NEAR(qAlpha(shadow.pixel(m + 4, m + 15)) + qAlpha(shadow.pixel(m + 5, m + 15)), 128, 4);
    EXPECT_LT(qAlpha(shadow.pixel(m + 4, m + 15)), qAlpha(shadow.pixel(m + 5, m + 15)));
    EXPECT_NEAR(qAlpha(shadow.pixel(m + 15, m + 15)), 128, 4);
    EXPECT_EQ(qRed(shadow.pixel(m + 15, m + 15)), 0); // tinted black, not the shape's red
}

TEST(ImageEffects, HugeDeviationsStayBoundedAndStillBlur)
{
    const QImage source = textLine();
    const QImage blurred = gaussianBlur(source, source.rect(), 1e9);
    ASSERT_EQ(blurred.size(), source.size());
    EXPECT_LT(maxColumnContrast(blurred, 20), 8);
    EXPECT_EQ(shadowMargin(1e9), shadowMargin(maxSigma));
    EXPECT_FALSE(shadowOf(source, 1e9, Qt::black).isNull());
    EXPECT_TRUE(gaussianBlur(source, source.rect(), std::nan("")).isNull());
}

TEST(ImageEffects, BlurOfASmallSourceMatchesItsEdgesRepeatedInFull)
{
    // The working area stops a little past the source's edges instead of taking the whole
    // margin of the deviation; the pixels must come out as if the edges were really repeated
    // (or transparent) that far.
    QImage source(12, 9, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const int a = (x * 37 + y * 91) % 256;
            source.setPixel(x, y,
                            qRgba((x * 53) % (a + 1), (y * 29) % (a + 1), (x * y) % (a + 1), a));
        }
    const int pad = 160; // more than the margin of the largest deviation below, and the regions
    for (const EdgeMode edges : {EdgeMode::clamp, EdgeMode::transparent}) {
        QImage padded(source.width() + 2 * pad, source.height() + 2 * pad,
                      QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < padded.height(); ++y)
            for (int x = 0; x < padded.width(); ++x) {
                const QPoint inside(x - pad, y - pad);
                padded.setPixel(x, y,
                                source.rect().contains(inside) || edges == EdgeMode::clamp
                                    ? source.pixel(std::clamp(inside.x(), 0, source.width() - 1),
                                                   std::clamp(inside.y(), 0, source.height() - 1))
                                    : 0);
            }
        for (const double sigma : {1.5, 12.0, 40.0})
            for (const QRect region :
                 {source.rect(), QRect(3, 2, 4, 4), QRect(-6, -4, 30, 12), QRect(20, 15, 5, 3)}) {
                SCOPED_TRACE(::testing::Message()
                             << "edges " << int(edges) << ", sigma " << sigma << ", region "
                             << region.x() << "," << region.y() << " " << region.width() << "x"
                             << region.height());
                EXPECT_EQ(gaussianBlur(source, region, sigma, edges),
                          gaussianBlur(padded, region.translated(pad, pad), sigma, edges));
            }
    }
}
