/*
 * Checks Rect and Point through their public behaviour. It covers the difference between the null
 * rect and zero-sized rects, negative sizes read as standardized, half-open containment,
 * intersection and union with null operands, outward rounding, insetting, offsetting, and round
 * trips through Qt's rectangle and point types. Expected values are exact coordinates compared
 * with exact equality.
 */
#include "Foundation/Geometry.h"

#include <gtest/gtest.h>

using namespace vintrel;

TEST(Geometry, NullAndEmpty)
{
    EXPECT_TRUE(Rect::null().isNull());
    EXPECT_TRUE(Rect::null().isEmpty());
    EXPECT_FALSE(Rect::zero().isNull());
    EXPECT_TRUE(Rect::zero().isEmpty());
    EXPECT_TRUE(Rect(0, 0, 5, 0).isEmpty());
    EXPECT_FALSE(Rect(0, 0, 5, 1).isEmpty());
}

TEST(Geometry, NegativeSizesReadStandardized)
{
    // A rect at (10,10) with size (-4,-6) spans x from 6 to 10 and y from 4 to 10, so its
    // standardized form is (6,4) with size (4,6).
    const Rect r(10, 10, -4, -6);
    EXPECT_EQ(r.minX(), 6);
    EXPECT_EQ(r.maxX(), 10);
    EXPECT_EQ(r.minY(), 4);
    EXPECT_EQ(r.width(), 4);
    EXPECT_EQ(r.standardized(), Rect(6, 4, 4, 6));
}

TEST(Geometry, ContainsIsHalfOpen)
{
    const Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.contains(Point(0, 0)));
    EXPECT_TRUE(r.contains(Point(9.999, 9.999)));
    // The right and bottom edges are excluded: x = 10 lies outside the span [0,10).
    EXPECT_FALSE(r.contains(Point(10, 5)));
    EXPECT_FALSE(r.contains(Point(5, 10)));
    EXPECT_FALSE(Rect(0, 0, 0, 10).contains(Point(0, 0)));
    EXPECT_TRUE(r.contains(Rect(2, 2, 8, 8)));
    // Rect(2,2,9,8) reaches x = 11, one past the container's right edge at 10.
    EXPECT_FALSE(r.contains(Rect(2, 2, 9, 8)));
}

TEST(Geometry, IntersectionAndUnion)
{
    const Rect a(0, 0, 10, 10);
    EXPECT_EQ(a.intersection(Rect(5, 5, 10, 10)), Rect(5, 5, 5, 5));
    EXPECT_TRUE(a.intersection(Rect(20, 20, 1, 1)).isNull());
    // Touching edges give a zero-size rect, not the null rect.
    const Rect touching = a.intersection(Rect(10, 0, 5, 5));
    EXPECT_FALSE(touching.isNull());
    EXPECT_TRUE(touching.isEmpty());
    EXPECT_FALSE(a.intersects(Rect(10, 0, 5, 5)));

    EXPECT_EQ(a.unionWith(Rect::null()), a);
    EXPECT_EQ(Rect::null().unionWith(a), a);
    EXPECT_TRUE(Rect::null().unionWith(Rect::null()).isNull());
    // A zero-size rect still widens a union.
    EXPECT_EQ(a.unionWith(Rect(20, 20, 0, 0)), Rect(0, 0, 20, 20));
}

TEST(Geometry, IntegralInsetOffset)
{
    // integral() rounds outward: min x 0.5 floors to 0 and max x 1.5 ceils to 2, giving width 2.
    EXPECT_EQ(Rect(0.5, 0.2, 1.0, 1.0).integral(), Rect(0, 0, 2, 2));
    EXPECT_EQ(Rect(-0.5, -0.5, 1, 1).integral(), Rect(-1, -1, 2, 2));
    EXPECT_EQ(Rect(0, 0, 10, 10).insetBy(2, 3), Rect(2, 3, 6, 4));
    // Insetting a width of 4 by 3 on each side would leave -2, so the result is the null rect
    // rather than a negative size.
    EXPECT_TRUE(Rect(0, 0, 4, 4).insetBy(3, 0).isNull());
    EXPECT_EQ(Rect(0, 0, 10, 10).insetBy(-1, -1), Rect(-1, -1, 12, 12));
    EXPECT_EQ(Rect(1, 2, 3, 4).offsetBy(1, 1), Rect(2, 3, 3, 4));
    EXPECT_TRUE(Rect::null().offsetBy(1, 1).isNull());
}

TEST(Geometry, QtConversions)
{
    const Rect r(1, 2, 3, 4);
    EXPECT_EQ(Rect::fromQt(r.toQt()), r);
    EXPECT_EQ(Rect(4, 6, -3, -4).toQt(), QRectF(1, 2, 3, 4));
    EXPECT_EQ(Point::fromQt(QPointF(1.5, 2.5)), Point(1.5, 2.5));
}
