/*
 * Checks ImageGeometry: layout places an image in a view from zoom, a fit flag and padding; the
 * conversions map between image coordinates, whose y grows upward, and view coordinates, whose y
 * grows downward; normalizedRect orders two corners; edgePads measures how far a rectangle hangs
 * over the image.
 */
#include "Markup/ImageGeometry.h"

#include <gtest/gtest.h>

using namespace vintrel;
using namespace vintrel::ImageGeometry;

TEST(ImageGeometry, LayoutTable)
{
    const struct {
        Size view, image;
        double zoom, padding;
        double scale, ox, oy, dw, dh;
    } cases[] = {
        {{800, 600}, {400, 300}, 1, 0, 1, 200, 150, 400, 300},
        {{800, 600}, {1600, 1200}, 1, 0, 0.5, 0, 0, 800, 600},
        {{800, 600}, {1600, 1200}, 2, 0, 1, 0, 0, 1600, 1200},
        {{800, 600}, {800, 600}, 1, 100, 0.75, 100, 75, 600, 450},
        {{800, 600}, {400, 300}, 1, -10, 1, 200, 150, 400, 300},
        {{800, 600}, {0, 0}, 3, 0, 3, 400, 300, 0, 0},
    };
    for (const auto &c : cases) {
        // Worked rows: at padding 100 the 800 x 600 view leaves 600 x 450, so an 800 x 600 image
        // scales by 0.75 and sits at (100, 75). A 1600 x 1200 image fits at 0.5, and zoom 2
        // doubles that to 1. A smaller image is not enlarged and is centred. Negative padding acts
        // like none. An empty image takes the zoom as its scale and sits at the view centre.
        const Layout l = layout(c.view, c.image, c.zoom, true, c.padding);
        EXPECT_DOUBLE_EQ(l.scale, c.scale) << c.image.width;
        EXPECT_DOUBLE_EQ(l.origin.x, c.ox) << c.image.width;
        EXPECT_DOUBLE_EQ(l.origin.y, c.oy) << c.image.width;
        EXPECT_DOUBLE_EQ(l.drawnSize.width, c.dw);
        EXPECT_DOUBLE_EQ(l.drawnSize.height, c.dh);
    }
    // With the fit flag off, the scale is just the zoom, even though the image is larger than the
    // view.
    EXPECT_DOUBLE_EQ(layout({800, 600}, {1600, 1200}, 1.5, false).scale, 1.5);
}

TEST(ImageGeometry, ConversionsFlipYAndInvertEachOther)
{
    const Layout l = layout({800, 600}, {400, 300});
    // The image's top-left, (0, 300), lands on the origin (200, 150), because image y is flipped
    // to view y.
    EXPECT_EQ(imageToView({0, 300}, l), l.origin);
    EXPECT_EQ(imageToView({400, 0}, l), Point(600, 450));
    const Point back = viewToImage(imageToView({80, 90}, l), l);
    EXPECT_DOUBLE_EQ(back.x, 80);
    EXPECT_DOUBLE_EQ(back.y, 90);
    // A rectangle near the image's bottom lands near the view's bottom.
    EXPECT_EQ(imageRectToView(Rect(10, 0, 20, 5), l), Rect(210, 445, 20, 5));
    EXPECT_EQ(normalizedRect({5, 9}, {1, 2}), Rect(1, 2, 4, 7));
    EXPECT_EQ(normalizedRect({5, 9}, {5, 9}), Rect(5, 9, 0, 0));
}

TEST(ImageGeometry, EdgePadsTable)
{
    const Size image(100, 100);
    const struct {
        Rect rect;
        double margin;
        EdgePads pads;
    } cases[] = {
        {{10, 10, 50, 50}, 16, {}},
        {{0, 0, 100, 100}, 16, {}},
        {{10, 10, 50, 100}, 16, {0, 0, 0, 26}},
        {{-0.1, 10, 5, 5}, 16, {17, 0, 0, 0}},
        {{-0.3, 10, 5, 5}, 0, {0, 0, 0, 0}},
        {{-0.7, 10, 5, 5}, 0, {1, 0, 0, 0}},
        {{90, -3, 20, 5}, -5, {0, 10, 3, 0}},
    };
    for (const auto &c : cases) {
        // Pads are compared field by field. A rectangle inside or exactly on the image gives none
        // even with margin 16. An overhang of 10 at y 110 adds margin 16 to give 26. With margin
        // 16 an overhang of 0.1 gives 17, while with margin 0 overhangs of 0.3 and 0.7 give 0 and
        // 1. A margin of -5 is not taken off the overhangs of 10 and 3.
        const EdgePads pads = edgePads(c.rect, image, c.margin);
        EXPECT_EQ(pads, c.pads) << c.rect.origin.x << "," << c.rect.origin.y;
        EXPECT_EQ(pads.isEmpty(), c.pads == EdgePads{});
    }
}
