/*
 * Checks the helpers that finish a window image: trimming transparent borders, flattening onto a
 * background colour, and cutting away a shadow the client draws inside its own area. Two local
 * builders make premultiplied ARGB images, either fully clear or with one black box of a chosen
 * alpha, so each case decides exactly which pixels count as content.
 */
#include "Capture/WindowImageFinish.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace vintrel;

namespace {

QImage transparent(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The QPainter is a temporary, so it is destroyed and painting ends at the end of the statement,
// before the image is returned.
QImage withContent(int w, int h, QRect content, int alpha = 255)
{
    QImage image = transparent(w, h);
    QPainter(&image).fillRect(content, QColor(0, 0, 0, alpha));
    return image;
}

} // namespace

TEST(WindowImageFinish, TrimsToTheContentBox)
{
    const auto trimmed =
        windowImageFinish::trimTransparentEdges(withContent(1000, 800, QRect(40, 20, 920, 760)));
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->size(), QSize(920, 760));
}

// Each case must come back empty. The last pair pins the alpha threshold: a box of alpha 8 is
// treated as transparent, and the same box at alpha 9 is trimmed.
TEST(WindowImageFinish, KeepsTheCaptureWhenTrimmingWouldNotHelp)
{
    const QImage cases[] = {
        transparent(50, 50),                          // nothing counts
        withContent(50, 50, QRect(0, 0, 50, 50)),     // content reaches every edge
        withContent(600, 600, QRect(10, 10, 2, 500)), // a box 2 pixels wide
        withContent(50, 50, QRect(5, 5, 20, 20), 8),  // alpha 8 counts as transparent
    };
    for (const QImage &image : cases)
        EXPECT_FALSE(windowImageFinish::trimTransparentEdges(image));
    EXPECT_TRUE(
        windowImageFinish::trimTransparentEdges(withContent(50, 50, QRect(5, 5, 20, 20), 9)));
}

TEST(WindowImageFinish, FlattenLeavesNoTransparency)
{
    const QImage flat =
        windowImageFinish::flatten(withContent(20, 20, QRect(5, 5, 10, 10)), QColor(10, 20, 30));
    EXPECT_EQ(flat.pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(flat.pixel(10, 10), qRgb(0, 0, 0));
    for (int y = 0; y < flat.height(); ++y) {
        for (int x = 0; x < flat.width(); ++x)
            ASSERT_EQ(qAlpha(flat.pixel(x, y)), 255);
    }
    // An invalid QColor falls back to opaque white for the background.
    EXPECT_EQ(windowImageFinish::flatten(transparent(2, 2), QColor()).pixel(0, 0),
              qRgb(255, 255, 255));
}

TEST(WindowImageFinish, CutsAClientDrawnShadowAway)
{
    // A 120 x 100 client at (500, 300) draws 10 pixels of shadow left and right, 5 above and
    // 15 below; the image starts at the manager's frame 20 pixels above the client.
    const QImage image = transparent(120, 120);
    // The frame origin is at y 280 and the client at y 300. The client is 120 wide and 100 tall,
    // so removing 10+10 across and 5+15 down leaves 100 x 80.
    const auto cut = windowImageFinish::cropClientShadow(image, Point(500, 280),
                                                         Rect(500, 300, 120, 100), {10, 10, 5, 15});
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), QSize(100, 80));
    // With no shadow margins there is nothing to cut. Margins of 60 and 60 on a 120-wide client
    // leave zero width, so that case also returns nothing.
    EXPECT_FALSE(
        windowImageFinish::cropClientShadow(image, Point(500, 280), Rect(500, 300, 120, 100), {}));
    EXPECT_FALSE(windowImageFinish::cropClientShadow(image, Point(500, 280),
                                                     Rect(500, 300, 120, 100), {60, 60, 0, 0}));
}
