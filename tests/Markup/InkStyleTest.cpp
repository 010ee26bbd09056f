/*
 * Checks the InkStyle helpers that give marks a hand-drawn look. A seeded SplitMix64 feeds wobble,
 * rectLoop and ovalLoop, so the same seed always redraws the same strokes. The tests also cover
 * path trimming and simplification, wobble amplitude, quadratic curve maths, arrow bows and
 * shapes, and font choice.
 */
#include "Markup/InkStyle.h"
#include "Markup/Annotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace vintrel;
using namespace vintrel::InkStyle;

TEST(SplitMix64, PublishedSequenceAndZeroSeed)
{
    // Expected outputs for seed 1234567, in order.
    SplitMix64 rng(1234567);
    const std::uint64_t expected[] = {6457827717110365317ULL, 3203168211198807973ULL,
                                      9817491932198370423ULL, 4593380528125082431ULL,
                                      16408922859458223821ULL};
    for (std::uint64_t value : expected)
        EXPECT_EQ(rng.next(), value);

    // For their first eight draws, a zero seed and a seed of SplitMix64::increment give the same
    // values.
    SplitMix64 zero(0);
    SplitMix64 increment(SplitMix64::increment);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(zero.next(), increment.next());
    SplitMix64 unit(42);
    // nextUnit stays in [0, 1) over a thousand draws.
    for (int i = 0; i < 1000; ++i) {
        const double u = unit.nextUnit();
        EXPECT_GE(u, 0);
        EXPECT_LT(u, 1);
    }
}

TEST(InkStyle, WobbleTable)
{
    const Points line{{0, 0}, {25, 0}, {50, 0}, {75, 0}, {100, 0}};
    const struct {
        double amplitude;
        bool moves;
    } cases[] = {{0, false}, {0.05, false}, {0.06, true}, {3, true}, {5.5, true}};
    for (const auto &c : cases) {
        // The ends stay pinned and x never changes on this horizontal line; y stays within 1.38
        // times the amplitude, the sum of the two waves checked in the next test. An amplitude of
        // 0.05 or less leaves the line untouched, and 0.06 moves it.
        const Points out = wobble(line, 7, c.amplitude, false);
        ASSERT_EQ(out.size(), line.size());
        EXPECT_EQ(out.front(), line.front());
        EXPECT_EQ(out.back(), line.back());
        bool moved = false;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_DOUBLE_EQ(out[i].x, line[i].x); // a horizontal line moves only up or down
            EXPECT_LE(std::abs(out[i].y), 1.38 * c.amplitude + 1e-12);
            moved = moved || out[i].y != 0;
        }
        EXPECT_EQ(moved, c.moves) << c.amplitude;
    }
}

TEST(InkStyle, UnpinnedStartMovesByTheFirstWaveValue)
{
    const std::uint64_t seed = 99;
    // Replays the generator: two draws are skipped, then the third and fourth give the two wave
    // phases that set the start's offset.
    SplitMix64 rng(seed);
    rng.nextUnit();
    rng.nextUnit();
    const double phi1 = rng.nextUnit() * std::numbers::pi * 2;
    const double phi2 = rng.nextUnit() * std::numbers::pi * 2;
    const double a = 2;
    const Points out = wobble({{0, 0}, {10, 0}, {20, 0}}, seed, a, false, false, true);
    // The first segment runs along +x, so its left-hand normal is +y.
    EXPECT_NEAR(out.front().y, a * std::sin(phi1) + 0.38 * a * std::sin(phi2), 1e-12);
    EXPECT_EQ(out.back(), Point(20, 0));
}

TEST(InkStyle, SketchyLoopsAreClosedAndRepeatable)
{
    // Each loop gives 41 points with the last equal to the first, repeats for the same seed and
    // changes with the seed, even for a zero-size rectangle.
    for (const Rect &rect : {Rect(0, 0, 100, 50), Rect(10, 10, 0, 0)}) {
        for (auto loop : {rectLoop, ovalLoop}) {
            const Points a = loop(rect, 5, 3);
            EXPECT_EQ(a.size(), 41u);
            EXPECT_EQ(a.front(), a.back());
            EXPECT_EQ(a, loop(rect, 5, 3));
            EXPECT_NE(a, loop(rect, 6, 3));
        }
    }
    // A zero-sized oval still has a radius of about half a point.
    const Points dot = ovalLoop(Rect(10, 10, 0, 0), 1, 0);
    for (const Point &p : dot)
        EXPECT_NEAR(p.distanceTo({10, 10}), 0.5, 0.06);
}

TEST(InkStyle, TrimSimplifyAndAmplitude)
{
    // Trimming 15 from a 20-long path removes the last vertex and shortens the first segment to 5.
    // Trimming more than the length, or trimming a single point, changes nothing.
    EXPECT_EQ(trimEnd({{0, 0}, {10, 0}}, 5), (Points{{0, 0}, {5, 0}}));
    EXPECT_EQ(trimEnd({{0, 0}, {10, 0}, {20, 0}}, 15), (Points{{0, 0}, {5, 0}}));
    EXPECT_EQ(trimEnd({{0, 0}, {10, 0}}, 50), (Points{{0, 0}, {10, 0}}));
    EXPECT_EQ(trimEnd({{0, 0}}, 5), (Points{{0, 0}}));

    // With tolerance 2, a middle point exactly 2 off the chord is dropped and one 2.1 off is kept;
    // a zigzag 5 high keeps all five points.
    EXPECT_EQ(simplify({{0, 0}, {5, 0}, {10, 0}}, 2), (Points{{0, 0}, {10, 0}}));
    EXPECT_EQ(simplify({{0, 0}, {5, 2}, {10, 0}}, 2), (Points{{0, 0}, {10, 0}}));
    EXPECT_EQ(simplify({{0, 0}, {5, 2.1}, {10, 0}}, 2), (Points{{0, 0}, {5, 2.1}, {10, 0}}));
    EXPECT_EQ(simplify({{0, 0}, {3, 5}, {6, 0}, {9, 5}, {12, 0}}, 1).size(), 5u);

    EXPECT_DOUBLE_EQ(amplitude(0, 4), 1.2);
    EXPECT_DOUBLE_EQ(amplitude(1000, 10), 5.5);
    EXPECT_DOUBLE_EQ(amplitude(300, 4), 4.6);
}

TEST(InkStyle, CurveGeometry)
{
    const Point p0(0, 0), c(50, 100), p1(100, 0);
    // At t = 0.5 the curve is 0.25 * p0 + 0.5 * c + 0.25 * p1 = (50, 50). controlPassingThrough
    // goes back: 2 * (50, 50) - (p0 + p1) / 2 = (50, 100).
    EXPECT_EQ(quadratic(0.5, p0, c, p1), Point(50, 50));
    EXPECT_EQ(controlPassingThrough({50, 50}, p0, p1), c);
    const Points samples = sampleQuadratic(p0, c, p1, 1);
    EXPECT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples.back(), p1);
    EXPECT_NEAR(distanceToQuadratic({50, 60}, p0, c, p1), 10, 0.2);
    // Past an end the distance is to that end, here from (0, 5) to (10, 0); a zero-length segment
    // gives the distance to its point.
    EXPECT_DOUBLE_EQ(distanceToSegment({0, 5}, {-10, 0}, {10, 0}), 5);
    EXPECT_DOUBLE_EQ(distanceToSegment({0, 5}, {10, 0}, {20, 0}), std::hypot(10, 5));
    EXPECT_DOUBLE_EQ(distanceToSegment({0, 5}, {3, 1}, {3, 1}), 5);
}

TEST(InkStyle, BowsAndBends)
{
    // On a 100-long chord the bow is 20 to one side or the other, but a 1000-long chord bows only
    // 48, so the bow does not grow in step with the chord.
    EXPECT_FALSE(bowControl({0, 0}, {100, 0}, ArrowPathStyle::straight).has_value());
    EXPECT_EQ(bowControl({0, 0}, {100, 0}, ArrowPathStyle::curveRight), Point(50, 20));
    EXPECT_EQ(bowControl({0, 0}, {100, 0}, ArrowPathStyle::curveLeft), Point(50, -20));
    EXPECT_EQ(bowControl({0, 0}, {1000, 0}, ArrowPathStyle::curveRight), Point(500, 48));

    Annotation arrow{.kind = AnnotationKind::arrow, .start = {0, 0}, .end = {100, 0}};
    // With no control the midpoint is used; a control 4 from it does not count as bent, and 4.01
    // does.
    EXPECT_EQ(resolvedControl(arrow), Point(50, 0));
    EXPECT_FALSE(isBent(arrow));
    arrow.control = Point(50, 4);
    EXPECT_FALSE(isBent(arrow));
    arrow.control = Point(50, 4.01);
    EXPECT_TRUE(isBent(arrow));

    // A hand-drawn arrow on its midpoint bows by at most 7% of the chord; a user's bend stays.
    const double len = 200;
    for (std::uint64_t seed : {1ULL, 2ULL, 3ULL, 77ULL}) {
        // Hand-drawn arrows with several seeds: the shaft stays within the bound shown and starts
        // exactly at the start point, and the tip is exactly the end point.
        const ArrowShape shape = arrowShape({0, 0}, {len, 0}, {100, 0}, 4, true, seed);
        double farthest = 0;
        for (const Point &p : shape.shaft)
            farthest = std::max(farthest, std::abs(p.y));
        EXPECT_LE(farthest, std::min(18.0, 0.07 * len) + 1.38 * 8 + 1e-9);
        EXPECT_EQ(shape.shaft.front(), Point(0, 0));
        EXPECT_EQ(shape.tip, Point(len, 0));
    }
    // A plain arrow's shaft stops 0.78 * 23.2 before the tip, and the two head points mirror each
    // other across the shaft.
    const ArrowShape straight = arrowShape({0, 0}, {200, 0}, {100, 0}, 4, false, 1);
    EXPECT_NEAR(straight.shaft.back().x, 200 - 0.78 * 23.2, 1e-9);
    EXPECT_NEAR(straight.left.y, -straight.right.y, 1e-9);
    EXPECT_GT(straight.left.y, 0);
}

TEST(InkStyle, SketchAmplitudeMeasuresByKind)
{
    // The rectangle's 2 * (100 + 50) = 300 perimeter gives 4.6, the same as amplitude(300, 4).
    // Freehand with no points measures start to end, 50 here; a single point or a zero-length line
    // counts as length 1.
    Annotation rect{.kind = AnnotationKind::rectangle, .start = {0, 0}, .end = {100, 50}};
    EXPECT_DOUBLE_EQ(sketchAmplitude(rect), 4.6);
    Annotation ink{
        .kind = AnnotationKind::freehand, .start = {0, 0}, .end = {30, 40}, .lineWidth = 100};
    EXPECT_DOUBLE_EQ(sketchAmplitude(ink), amplitude(50, 100));
    ink.points = {{0, 0}};
    EXPECT_DOUBLE_EQ(sketchAmplitude(ink), amplitude(1, 100));
    Annotation line{.kind = AnnotationKind::line, .start = {0, 0}, .end = {0, 0}};
    EXPECT_DOUBLE_EQ(sketchAmplitude(line), amplitude(1, 4));
}

TEST(InkStyle, FontsFollowTheStyle)
{
    // The plain style and the hand-drawn style pick different first font families, and the point
    // size is passed through.
    EXPECT_EQ(annotationFont(18, false).families().value(0), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(annotationFont(18, true).families().value(0), QStringLiteral("Comic Neue"));
    EXPECT_DOUBLE_EQ(annotationFont(18, false).pointSizeF(), 18);
}
