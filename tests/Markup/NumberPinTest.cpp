/*
 * Checks NumberPin, the numbered counter drawn as a disc with a spike whose tip points at a spot.
 * radius scales with the image and the font, rotateTip and placed set the tip 1.82 radii from the
 * centre, geometry rebuilds the pin from a stored Annotation, and contains hit-tests the disc and
 * the spike. Older counters stored as near-coincident points are detected and rewritten.
 */
#include "Markup/NumberPin.h"
#include "Markup/Annotation.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vintrel;

TEST(NumberPin, RadiusTable)
{
    const struct {
        Size image;
        double fontSize;
        int digits;
        double radius;
    } cases[] = {
        {{1000, 800}, 14, 1, 19.2},
        {{1000, 800}, 14, 2, 21.12},
        {{200, 200}, 14, 1, 10},
        {{2000, 2000}, 14, 1, 22},
        {{1000, 800}, 4, 1, 19.2 * 8 / 14},
        {{1000, 800}, 8, 1, 19.2 * 8 / 14},
        {{1000, 800}, 28, 1, 38.4},
    };
    // At font 14 on 1000 x 800 the radius is 0.024 * 800 = 19.2, and two digits give 1.1 times
    // that. Small and large images give 10 and 22. Fonts 4 and 8 give the same size, 8 / 14 of the
    // base, and 28 doubles it.
    for (const auto &c : cases)
        EXPECT_NEAR(NumberPin::radius(c.image, c.fontSize, c.digits), c.radius, 1e-9)
            << c.image.width << " " << c.fontSize << " " << c.digits;
    // Digit counts stop at two: 120 still counts as 2.
    EXPECT_EQ(NumberPin::digitsFor(9), 1);
    EXPECT_EQ(NumberPin::digitsFor(10), 2);
    EXPECT_EQ(NumberPin::digitsFor(120), 2);
}

TEST(NumberPin, TipRotationTable)
{
    const double r = 10;
    // The tip sits 1.82 * r = 18.2 from the centre.
    const double d = 18.2;
    const struct {
        Point toward;
        Point tip;
    } cases[] = {
        {{100, 0}, {d, 0}},
        {{0, -5}, {0, -d}},
        {{0, 0.3},
         {d * std::cos(NumberPin::defaultTipAngle), d * std::sin(NumberPin::defaultTipAngle)}},
    };
    // A target far away sets the direction; one only 0.3 away falls back to defaultTipAngle.
    for (const auto &c : cases) {
        const Point tip = NumberPin::rotateTip({0, 0}, c.toward, r);
        EXPECT_NEAR(tip.x, c.tip.x, 1e-9);
        EXPECT_NEAR(tip.y, c.tip.y, 1e-9);
    }
}

TEST(NumberPin, PlacementAndGeometry)
{
    const Size image(1000, 800);
    const double r = 19.2;
    // A click without a drag puts the tip on the click and the centre 1.82 r away diagonally, with
    // equal positive x and y steps of sqrt(0.5).
    const auto click = NumberPin::placed({100, 100}, {100, 100}, image, 14);
    EXPECT_EQ(click.tip, Point(100, 100));
    EXPECT_NEAR(click.center.x, 100 + 1.82 * r * std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(click.center.y, 100 + 1.82 * r * std::sqrt(0.5), 1e-9);

    // The stored start only gives the direction of the tip.
    Annotation note{
        .kind = AnnotationKind::counter, .start = {0, 200}, .end = {100, 200}, .fontSize = 14};
    // The stored end is the centre, and the start (0, 200) only sets the direction, so the tip
    // lands 1.82 r to the left at x = 100 - 1.82 r.
    const auto pin = NumberPin::geometry(note, image);
    EXPECT_NEAR(pin.tip.x, 100 - 1.82 * r, 1e-9);
    EXPECT_NEAR(pin.tip.y, 200, 1e-9);
    EXPECT_DOUBLE_EQ(pin.radius, r);
}

TEST(NumberPin, HitTestEdges)
{
    const Point c(0, 0);
    const double r = 10;
    const Point tip(0, -18.2); // spike pointing down
    // Opposite the tip, the hit area reaches 16 from the centre, six more than the radius of 10;
    // 16.01 misses. A point just short of the tip hits.
    EXPECT_TRUE(NumberPin::contains({0, 16}, c, tip, r));
    EXPECT_FALSE(NumberPin::contains({0, 16.01}, c, tip, r));
    EXPECT_TRUE(NumberPin::contains({0, -18}, c, tip, r));
    // Beside the spike's edge from the right shoulder to the tip.
    const auto s = NumberPin::shoulders(c, tip, r);
    const Point edge = s.tip - s.right;
    const Point outward = Point(edge.y, -edge.x) * (1 / std::hypot(edge.x, edge.y));
    const Point foot = s.tip + (s.right - s.tip) * 0.2;
    // Picks the normal's sign that points away from the centre, so the offsets below move off the
    // spike.
    const double side = (outward.x * (c.x - foot.x) + outward.y * (c.y - foot.y)) > 0 ? -1 : 1;
    // From a foot 20% of the way from the tip to the right shoulder, 7.9 outward still hits and
    // 8.0 misses.
    EXPECT_TRUE(NumberPin::contains(foot + outward * (7.9 * side), c, tip, r));
    EXPECT_FALSE(NumberPin::contains(foot + outward * (8.0 * side), c, tip, r));
}

TEST(NumberPin, LegacyCountersAreReplaced)
{
    const Size image(1000, 800);
    Annotation near{
        .kind = AnnotationKind::counter, .start = {50, 50}, .end = {53.9, 50}, .fontSize = 14};
    // Start and end only 3.9 apart mark an old circle counter. Normalising keeps the start and
    // moves the end down and to the right.
    EXPECT_TRUE(NumberPin::isLegacyCircleCounter(near));
    NumberPin::normalizeCounterIfNeeded(near, image);
    EXPECT_EQ(near.start, Point(50, 50));
    EXPECT_GT(near.end.x, 50);
    EXPECT_GT(near.end.y, 50);

    Annotation apart{.kind = AnnotationKind::counter, .start = {50, 50}, .end = {54, 50}};
    const Annotation before = apart;
    // At a distance of 4 the counter is not treated as old and stays untouched, and other kinds
    // are never changed.
    NumberPin::normalizeCounterIfNeeded(apart, image);
    EXPECT_EQ(apart, before);
    Annotation other{.kind = AnnotationKind::oval, .start = {5, 5}, .end = {5, 5}};
    const Annotation otherBefore = other;
    NumberPin::normalizeCounterIfNeeded(other, image);
    EXPECT_EQ(other, otherBefore);
}
