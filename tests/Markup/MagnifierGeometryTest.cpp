/*
 * Checks MagnifierGeometry, which turns a drag into a source square, sizes and places a loupe that
 * shows it magnified, and builds the wedge pointing from the loupe to the source. The source
 * rectangle feeds loupeSide and loupeRect, and the source and loupe together feed pointer, which
 * uses nearestPoint to find the wedge's tip.
 */
#include "Markup/MagnifierGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vintrel;

namespace {

// Compares each edge to within 1e-9 so the decimal sizes such as 105.6 still match, and tags any
// failure with the case name.
void expectRect(const Rect &actual, const Rect &expected, const char *what)
{
    EXPECT_NEAR(actual.minX(), expected.minX(), 1e-9) << what;
    EXPECT_NEAR(actual.minY(), expected.minY(), 1e-9) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << what;
}

} // namespace

TEST(MagnifierGeometry, SourceSideAndCrop)
{
    // A short drag gives a 48-point square centred on the drag's midpoint (101.5, 120): 101.5 - 24
    // = 77.5 and 120 - 24 = 96.
    expectRect(MagnifierGeometry::sourceRect({100, 100}, {103, 140}), Rect(77.5, 96, 48, 48),
               "a 3-point drag gives the default source");
    expectRect(MagnifierGeometry::sourceRect({10, 10}, {18, 18}), Rect(10, 10, 8, 8),
               "8 x 8 keeps its own rectangle");
    // Loupe sides: an 8-point source gives 72, 48 gives 105.6, and 200 x 100 gives 160.
    EXPECT_DOUBLE_EQ(MagnifierGeometry::loupeSide(Rect(0, 0, 8, 8)), 72);
    EXPECT_NEAR(MagnifierGeometry::loupeSide(Rect(0, 0, 48, 48)), 105.6, 1e-9);
    EXPECT_DOUBLE_EQ(MagnifierGeometry::loupeSide(Rect(0, 0, 200, 100)), 160);
    // The square uses the shorter side, 100, centred along the longer one: (200 - 100) / 2 = 50.
    expectRect(MagnifierGeometry::squareCrop(Rect(0, 0, 200, 100)), Rect(50, 0, 100, 100),
               "square crop");
}

TEST(MagnifierGeometry, LoupePlacement)
{
    const Rect source(100, 100, 48, 48);
    const double s = 105.6;
    const struct {
        const char *what;
        Rect source;
        Size image;
        Rect loupe;
    } cases[] = {
        {"right", source, {1000, 800}, {166, 71.2, s, s}},
        {"left near the right edge", Rect(200, 100, 48, 48), {300, 800}, {76.4, 71.2, s, s}},
        {"below when neither side fits",
         Rect(60, 300, 48, 48),
         {200, 800},
         {84 - s / 2, 300 - 18 - s, s, s}},
        {"above when below does not fit either",
         Rect(60, 40, 48, 48),
         {200, 800},
         {84 - s / 2, 88 + 18, s, s}},
        {"pushed back into a small image", Rect(30, 20, 48, 48), {120, 90}, {14.4, 0, s, s}},
    };
    // The right case starts at 148 + 18 = 166, with its centre level with the source at 124 - 52.8
    // = 71.2. The left case ends 18 before 200. Below means smaller y (300 - 18 - s), and above
    // starts at 88 + 18. In a 120 x 90 image the loupe is clamped to 120 - 105.6 = 14.4 and 0.
    for (const auto &c : cases)
        expectRect(MagnifierGeometry::loupeRect(c.source, c.image), c.loupe, c.what);
}

TEST(MagnifierGeometry, WedgeOnlyWhenTheLoupeStandsClear)
{
    const Rect source(100, 100, 48, 48);
    const Rect loupe(166, 71.2, 105.6, 105.6);
    // The tip is the point of the source closest to the loupe centre (218.8, 124), which is (148,
    // 124); both rim points sit on the loupe's circle of radius 52.8.
    const auto wedge = MagnifierGeometry::pointer(source, loupe);
    ASSERT_TRUE(wedge.has_value());
    EXPECT_EQ(wedge->tip, Point(148, 124));
    const Point c = loupe.center();
    EXPECT_NEAR(wedge->left.distanceTo(c), 52.8, 1e-9);
    EXPECT_NEAR(wedge->right.distanceTo(c), 52.8, 1e-9);
    // The wedge points left, so its "left" rim point (angle + 0.4) lies below the axis.
    EXPECT_NEAR(wedge->left.y, c.y + 52.8 * std::sin(M_PI + 0.4), 1e-9);

    // This loupe overlaps the source, so there is no wedge.
    EXPECT_FALSE(MagnifierGeometry::pointer(source, Rect(14.4, 0, 105.6, 105.6)).has_value());
    // Points inside come back unchanged; points outside are clamped to the nearest edge or corner,
    // here (100, 148).
    EXPECT_EQ(MagnifierGeometry::nearestPoint(source, {120, 120}), Point(120, 120));
    EXPECT_EQ(MagnifierGeometry::nearestPoint(source, {0, 500}), Point(100, 148));
}
