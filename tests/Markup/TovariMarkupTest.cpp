/*
 * Tests the tapered arrow metrics and outline, the path style and tangent angles, and the Shift
 * constraint for each tool.
 */
#include "Markup/TovariMarkup.h"
#include "Markup/Annotation.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vintrel;
using namespace vintrel::TovariMarkup;

TEST(TovariMarkup, TaperedMetricsTable)
{
    const struct {
        double width, chord;
        double neck, base, head, length, sweep, half;
    } cases[] = {
        {4, 180, 9.6, 4.8, 19.2, 17.8, 1.78, 9.6},
        {4, 20, 7.2, 3.6, 14.4, 6.4, 0.64, 7.2},
        {0.5, 100, 4.35 * 0.75, 4.35 * 0.375, 4.35 * 0.75 + 5.5 * 0.75, 11.2 * 0.75, 1.12 * 0.75,
         (4.35 * 0.75 + 5.5 * 0.75) / 2},
        {4, 400, 9.6 * 1.08, 4.8 * 1.08, 19.2 * 1.08, 17.8 * 1.08, 1.78 * 1.08, 9.6 * 1.08},
    };
    // Width 4 with chord 180 gives a neck of 9.6, a base half of that, and a head twice the neck.
    // The chord 20 row is that row times 0.75, and the chord 400 row times 1.08. At width 0.5 the
    // head is the neck plus 5.5 × 0.75. maxHalfWidth is half the head in every row.
    for (const auto &c : cases) {
        const TaperedArrowMetrics m = taperedMetrics(c.width, c.chord);
        EXPECT_NEAR(m.shaftNeckWidth, c.neck, 1e-9) << c.width << " " << c.chord;
        EXPECT_NEAR(m.shaftBaseWidth, c.base, 1e-9);
        EXPECT_NEAR(m.headWidth, c.head, 1e-9);
        EXPECT_NEAR(m.headLength, c.length, 1e-9);
        EXPECT_NEAR(m.sweepBack, c.sweep, 1e-9);
        EXPECT_NEAR(m.maxHalfWidth(), c.half, 1e-9);
    }
}

TEST(TovariMarkup, TaperedOutlineCoversTailAndHead)
{
    // A chord of 1 yields an empty outline.
    EXPECT_TRUE(taperedArrowPath({0, 0}, {1, 0}, std::nullopt, false, 4).isEmpty());
    // The head, 17.8 long, starts at x 162.2 with half width 9.6, so (163, 6) is inside it. At x
    // 90 the half width stays below the neck's 4.8, so y 5 falls outside.
    const QPainterPath path = taperedArrowPath({0, 0}, {180, 0}, std::nullopt, false, 4);
    EXPECT_TRUE(path.contains(QPointF(-2, 0))); // the round tail reaches behind the start
    EXPECT_FALSE(path.contains(QPointF(-3, 0)));
    EXPECT_TRUE(path.contains(QPointF(163, 6))); // inside the head, wider than the neck
    EXPECT_FALSE(path.contains(QPointF(90, 5))); // the shaft is narrower than the head
    EXPECT_TRUE(path.contains(QPointF(179, 0)));
    // Curved without a control point is straight.
    EXPECT_EQ(taperedArrowPath({0, 0}, {180, 0}, std::nullopt, true, 4), path);
}

TEST(TovariMarkup, PathStyleAndAngles)
{
    // A control 3.9 from the chord's midpoint counts as straight. Points 4 along the chord, or 20
    // in −y, read as curveLeft.
    EXPECT_EQ(pathStyle({0, 0}, {100, 0}, {50, 3.9}), ArrowPathStyle::straight);
    EXPECT_EQ(pathStyle({0, 0}, {100, 0}, {50, 20}), ArrowPathStyle::curveRight);
    EXPECT_EQ(pathStyle({0, 0}, {100, 0}, {50, -20}), ArrowPathStyle::curveLeft);
    EXPECT_EQ(pathStyle({0, 0}, {100, 0}, {54, 0}), ArrowPathStyle::curveLeft);
    // Reversed gives π. When curved, the angle follows the line from the control to the end,
    // (100,−100) to (100,0), which is π/2.
    EXPECT_DOUBLE_EQ(tangentAngle(false, {0, 0}, {100, 0}, std::nullopt, false), 0);
    EXPECT_DOUBLE_EQ(tangentAngle(true, {0, 0}, {100, 0}, std::nullopt, false), M_PI);
    EXPECT_DOUBLE_EQ(tangentAngle(false, {0, 0}, {100, 0}, Point(100, -100), true), M_PI / 2);

    Annotation arrow{.kind = AnnotationKind::arrow, .start = {0, 0}, .end = {100, 0}};
    EXPECT_FALSE(isCurved(arrow));
    arrow.pathStyle = ArrowPathStyle::curveLeft;
    EXPECT_TRUE(isCurved(arrow));
}

TEST(TovariMarkup, ShiftConstraintTable)
{
    // With Shift, a line snaps to the nearest 45° and keeps its length, so (10,4) lies flat at
    // length √116. Rectangle, oval, conceal and magnifier square to their longer side, and a zero
    // side takes the other's sign.
    const Point s(100, 100);
    const struct {
        EditorTool tool;
        ArrowPathStyle style;
        Point offset;
        Point expected;
    } cases[] = {
        {EditorTool::line, ArrowPathStyle::straight, {10, 4}, {std::hypot(10, 4), 0}},
        {EditorTool::arrow, ArrowPathStyle::straight, {0, 0}, {0, 0}},
        {EditorTool::arrow, ArrowPathStyle::curveRight, {10, 4}, {10, 4}},
        {EditorTool::ruler, ArrowPathStyle::straight, {10, 4}, {10, 4}},
        {EditorTool::freehand, ArrowPathStyle::straight, {10, 4}, {10, 4}},
        {EditorTool::rectangle, ArrowPathStyle::straight, {10, -4}, {10, -10}},
        {EditorTool::oval, ArrowPathStyle::straight, {0, 5}, {5, 5}},
        {EditorTool::conceal, ArrowPathStyle::straight, {0, -5}, {-5, -5}},
        {EditorTool::magnifier, ArrowPathStyle::straight, {-3, 0}, {-3, -3}},
        {EditorTool::spotlight, ArrowPathStyle::straight, {0, 0}, {0, 0}},
    };
    for (const auto &c : cases) {
        const Point end = constrainedEnd(c.tool, c.style, s, s + c.offset, Qt::ShiftModifier);
        EXPECT_NEAR(end.x, s.x + c.expected.x, 1e-9) << rawValue(c.tool);
        EXPECT_NEAR(end.y, s.y + c.expected.y, 1e-9) << rawValue(c.tool);
        EXPECT_EQ(constrainedEnd(c.tool, c.style, s, s + c.offset, Qt::NoModifier), s + c.offset);
    }
    // A quotient of exactly one half rounds away from zero.
    const Point up = constrainedEnd(EditorTool::line, ArrowPathStyle::straight, {0, 0},
                                    {std::cos(M_PI / 8), std::sin(M_PI / 8)}, Qt::ShiftModifier);
    // π/8 is exactly half a 45° step, so it snaps to 45° and x equals y. Its mirror snaps to −45°.
    EXPECT_NEAR(up.x, up.y, 1e-9);
    const Point down = constrainedEnd(EditorTool::line, ArrowPathStyle::straight, {0, 0},
                                      {std::cos(M_PI / 8), -std::sin(M_PI / 8)}, Qt::ShiftModifier);
    EXPECT_NEAR(down.x, -down.y, 1e-9);
}
