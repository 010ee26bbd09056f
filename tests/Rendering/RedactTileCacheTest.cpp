#include "Rendering/RedactTileCache.h"

#include <QFont>
#include <QPainter>
#include <gtest/gtest.h>

using namespace vintrel;

namespace {

// A line of dark text on white, at `scale` pixels per point; 200 x 40 points.
Image textCapture(double scale)
{
    QImage bitmap(int(200 * scale), int(40 * scale), QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    painter.scale(scale, scale);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(10, 8, 180, 24), Qt::AlignCenter, QStringLiteral("Secret 4921"));
    painter.end();
    return Image::fromQImage(bitmap, scale);
}

// Largest difference between horizontally or vertically neighbouring pixels: the edges that
// make glyphs legible.
int sharpestEdge(const QImage &image)
{
    int sharpest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int g = qGray(image.pixel(x, y));
            if (x + 1 < image.width())
                sharpest = std::max(sharpest, std::abs(g - qGray(image.pixel(x + 1, y))));
            if (y + 1 < image.height())
                sharpest = std::max(sharpest, std::abs(g - qGray(image.pixel(x, y + 1))));
        }
    return sharpest;
}

Image tileFlatCapture(QColor color, int w = 40, int h = 30)
{
    QImage bitmap(w, h, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(color);
    return Image::fromQImage(bitmap);
}

} // namespace

TEST(RedactTileCache, BlurHidesALineOfTextAtEitherScale)
{
    for (double scale : {1.0, 2.0}) {
        const Image capture = textCapture(scale);
        const QRect textPixels(int(10 * scale), int(8 * scale), int(180 * scale), int(24 * scale));
        ASSERT_GT(sharpestEdge(capture.bitmap().copy(textPixels)), 150);
        const auto tile = RedactTileCache::renderRedact(capture, Rect(10, 8, 180, 24), false, 0.55);
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->size(), Size(180, 24));
        EXPECT_EQ(tile->pixelWidth(), int(180 * scale));
        EXPECT_LT(sharpestEdge(tile->bitmap()), 6) << "scale " << scale;
    }
}

TEST(RedactTileCache, PixelateFillsCellsLaidOutFromTheLowerLeftCorner)
{
    for (double scale : {1.0, 2.0}) {
        const Image capture = textCapture(scale);
        // Points (10, 8) to (190, 32), y up: the tile's lower-left pixel corner is the grid origin.
        const auto tile = RedactTileCache::renderRedact(capture, Rect(10, 8, 180, 24), true, 0.55);
        ASSERT_TRUE(tile);
        const QImage &pixels = tile->bitmap();
        const int cell = int(12 * scale);
        const int bottom = pixels.height();
        int distinct = 0;
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x) {
                // Each pixel equals the first pixel of its cell, counted from the lower left.
                const int cellTop = std::max(0, bottom - ((bottom - y - 1) / cell + 1) * cell);
                const int cellLeft = (x / cell) * cell;
                ASSERT_EQ(pixels.pixel(x, y), pixels.pixel(cellLeft, cellTop))
                    << x << "," << y << " scale " << scale;
                distinct += pixels.pixel(x, y) != pixels.pixel(0, 0);
            }
        EXPECT_GT(distinct, 0); // the text still tints its cells
    }
}

TEST(RedactTileCache, TilesReachingPastTheEdgeRepeatTheEdgePixels)
{
    const Image capture = tileFlatCapture(QColor(20, 120, 220));
    for (bool pixelate : {false, true}) {
        const auto tile =
            RedactTileCache::renderRedact(capture, Rect(30, -10, 30, 20), pixelate, 1);
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->bitmap().size(), QSize(30, 20));
        EXPECT_EQ(tile->bitmap().pixelColor(29, 0), QColor(20, 120, 220));
        EXPECT_EQ(tile->bitmap().pixelColor(0, 19), QColor(20, 120, 220));
    }
}

TEST(RedactTileCache, EraseOnAFlatFieldTakesItsColourExactlyAndIsOpaque)
{
    const Image capture = tileFlatCapture(QColor(200, 30, 90));
    const auto patch = RedactTileCache::renderErase(capture, Rect(5, 5, 12.5, 7));
    ASSERT_TRUE(patch);
    EXPECT_EQ(patch->size(), Size(12.5, 7));
    ASSERT_EQ(patch->bitmap().size(), QSize(13, 7));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x)
            ASSERT_EQ(patch->bitmap().pixel(x, y), qRgb(200, 30, 90));

    // A transparent capture shades the patch towards black, and the patch stays opaque.
    const auto dark =
        RedactTileCache::renderErase(tileFlatCapture(Qt::transparent), Rect(5, 5, 4, 4));
    ASSERT_TRUE(dark);
    EXPECT_EQ(dark->bitmap().pixel(1, 1), qRgb(0, 0, 0));
}

TEST(RedactTileCache, EraseOnAGradientFollowsTheRing)
{
    // Red grows by 5 a column, blue by 3 a row: the patch continues both ramps.
    QImage bitmap(40, 30, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            bitmap.setPixel(x, y, qRgb(5 * x, 100, 3 * y));
    const Image capture = Image::fromQImage(bitmap);
    // Points (10, 10)-(30, 20), y up: pixel columns 10..29, rows 10..19.
    const auto patch = RedactTileCache::renderErase(capture, Rect(10, 10, 20, 10));
    ASSERT_TRUE(patch);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const QColor c = patch->bitmap().pixelColor(x, y);
            ASSERT_NEAR(c.red(), 5 * (10 + x), 3) << x << "," << y;
            ASSERT_EQ(c.green(), 100);
            ASSERT_NEAR(c.blue(), 3 * (10 + y), 2) << x << "," << y;
        }
}

TEST(RedactTileCache, EraseCornersEdgesAndSinglePixelPatches)
{
    QImage bitmap(6, 6, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(qRgb(0, 0, 0));
    bitmap.setPixel(1, 2, qRgb(100, 0, 0)); // left of the top-left patch pixel
    bitmap.setPixel(2, 1, qRgb(0, 120, 0)); // above it
    bitmap.setPixel(1, 1, qRgb(30, 30, 0)); // above-left
    const Image capture = Image::fromQImage(bitmap);
    // Pixels (2, 2) to (4, 4): points (2, 2)-(5, 4) y up.
    const auto patch = RedactTileCache::renderErase(capture, Rect(2, 2, 3, 2));
    ASSERT_TRUE(patch);
    // left + above - above-left, clamped at 0.
    EXPECT_EQ(patch->bitmap().pixel(0, 0), qRgb(70, 90, 0));

    // A one-pixel-wide patch weighs left and right equally.
    QImage stripes(3, 3, QImage::Format_ARGB32_Premultiplied);
    stripes.fill(qRgb(0, 0, 0));
    stripes.setPixel(2, 1, qRgb(200, 200, 200)); // right of the patch only
    const auto thin = RedactTileCache::renderErase(Image::fromQImage(stripes), Rect(1, 1, 1, 1));
    ASSERT_TRUE(thin);
    EXPECT_EQ(thin->bitmap().pixel(0, 0), qRgb(100, 100, 100));

    // At the capture's left edge the clamped ring reads the patch's own column.
    QImage edge(4, 3, QImage::Format_ARGB32_Premultiplied);
    edge.fill(qRgb(50, 50, 50));
    const auto atEdge = RedactTileCache::renderErase(Image::fromQImage(edge), Rect(-2, 0, 3, 3));
    ASSERT_TRUE(atEdge);
    EXPECT_EQ(atEdge->bitmap().size(), QSize(3, 3));
    EXPECT_EQ(atEdge->bitmap().pixel(0, 1), qRgb(50, 50, 50));
    // A patch beyond the right edge has no ring at all.
    EXPECT_FALSE(RedactTileCache::renderErase(Image::fromQImage(edge), Rect(6, 0, 3, 3)));
}

TEST(RedactTileCache, CachesByKeyAndEmptiesWholeWhenFull)
{
    RedactTileCache cache;
    const Image capture = tileFlatCapture(Qt::gray, 400, 300);
    const QUuid id = QUuid::createUuid();
    const auto first = cache.redact(capture, Rect(12.7, 40.2, 200.9, 80), true, 0.55, id);
    ASSERT_TRUE(first);
    EXPECT_EQ(cache.renderCount(), 1);
    // Less than a point of movement keeps the key, and the very same tile comes back.
    const auto again = cache.redact(capture, Rect(12.2, 40.9, 200.1, 80.5), true, 0.55, id);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isSameObject(*first));
    EXPECT_EQ(cache.renderCount(), 1);
    // Strength is part of the key even where it changes no pixel; so is the note.
    const auto stronger = cache.redact(capture, Rect(12.7, 40.2, 200.9, 80), true, 0.9, id);
    EXPECT_EQ(cache.renderCount(), 2);
    EXPECT_EQ(stronger->bitmap(), first->bitmap());
    (void)cache.redact(capture, Rect(12.7, 40.2, 200.9, 80), true, 0.55, QUuid::createUuid());
    EXPECT_EQ(cache.renderCount(), 3);

    // Drafts share tiles by settings and rectangle.
    const auto draft = cache.previewRedact(capture, Rect(1, 1, 10, 10), false, 0.55);
    EXPECT_TRUE(
        cache.previewRedact(capture, Rect(1, 1, 10, 10), false, 0.55)->isSameObject(*draft));

    for (int i = 0; i < 45; ++i)
        (void)cache.redact(capture, Rect(i, 0, 10, 10), false, 0.55, id);
    EXPECT_EQ(cache.committedRedactTiles(), 48);
    (void)cache.redact(capture, Rect(100, 0, 10, 10), false, 0.55, id);
    EXPECT_EQ(cache.committedRedactTiles(), 1);
    EXPECT_EQ(cache.draftRedactTiles(), 1);

    for (int i = 0; i < 16; ++i)
        (void)cache.previewErase(capture, Rect(i, 0, 10, 10));
    EXPECT_EQ(cache.draftEraseTiles(), 16);
    (void)cache.previewErase(capture, Rect(50, 0, 10, 10));
    EXPECT_EQ(cache.draftEraseTiles(), 1);
    EXPECT_EQ(cache.committedRedactTiles(), 1);

    const int before = cache.renderCount();
    cache.invalidateRedactCache();
    EXPECT_EQ(cache.draftEraseTiles(), 0);
    (void)cache.redact(capture, Rect(100, 0, 10, 10), false, 0.55, id);
    EXPECT_EQ(cache.renderCount(), before + 1);
}

TEST(RedactTileCache, NeverHandsOutATileOfAnotherCapture)
{
    RedactTileCache cache;
    const Image red = tileFlatCapture(Qt::red);
    const Image blue = tileFlatCapture(Qt::blue);
    const auto first = cache.previewRedact(red, Rect(2, 2, 10, 10), false, 0.55);
    const auto second = cache.previewRedact(blue, Rect(2, 2, 10, 10), false, 0.55);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->bitmap().pixelColor(5, 5), QColor(Qt::blue));
    const QUuid id = QUuid::createUuid();
    (void)cache.erasePatch(red, Rect(2, 2, 10, 10), id);
    EXPECT_EQ(cache.erasePatch(blue, Rect(2, 2, 10, 10), id)->bitmap().pixelColor(5, 5),
              QColor(Qt::blue));
}

TEST(RedactTileCache, NoBitmapNoTileAndNothingCached)
{
    RedactTileCache cache;
    EXPECT_FALSE(cache.redact(Image(), Rect(0, 0, 10, 10), false, 0.55, QUuid::createUuid()));
    EXPECT_FALSE(cache.erasePatch(Image(), Rect(0, 0, 10, 10), QUuid::createUuid()));
    EXPECT_EQ(cache.committedRedactTiles(), 0);
    EXPECT_EQ(cache.committedEraseTiles(), 0);
    // Absurd rectangles are refused rather than allocated.
    EXPECT_FALSE(
        RedactTileCache::renderRedact(tileFlatCapture(Qt::red), Rect(0, 0, 1e9, 1e9), false, 1));
}
