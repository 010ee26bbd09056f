/*
 * Checks ResizeGeometry: resizedRect moves one edge or corner of a box to the pointer, optionally
 * keeping it square; point places each anchor; anchor hit-tests the anchors of an annotation's
 * bounds; bounds measures boxed kinds, freehand ink, text and counter pins. Bounds depend on the
 * image size, which is why every call is given resizeImage.
 */
#include "Markup/ResizeGeometry.h"
#include "Markup/Annotation.h"
#include "Markup/AnnotationHitTest.h"

#include <gtest/gtest.h>

using namespace vintrel;

namespace {
// The image size passed to each bounds and anchor call; counter radii scale with it.
const Size resizeImage(800, 600);
}

TEST(ResizeGeometry, DraggingAnchorsTable)
{
    const Rect box(0, 0, 100, 50);
    const struct {
        ResizeAnchor anchor;
        Point to;
        bool square;
        Point start, end;
    } cases[] = {
        {ResizeAnchor::east, {150, 20}, false, {0, 0}, {150, 50}},
        {ResizeAnchor::northWest, {120, 70}, false, {100, 50}, {120, 70}},
        {ResizeAnchor::southEast, {150, 80}, true, {0, 0}, {150, 150}},
        {ResizeAnchor::east, {150, 80}, true, {0, 0}, {150, 50}},
        {ResizeAnchor::north, {7, 10}, false, {0, 10}, {100, 50}},
        {ResizeAnchor::south, {7, 90}, false, {0, 0}, {100, 90}},
        {ResizeAnchor::northEast, {130, -20}, true, {0, -80}, {130, 50}},
        {ResizeAnchor::southWest, {-10, 60}, true, {-10, 0}, {100, 110}},
        {ResizeAnchor::west, {120, 5}, false, {100, 0}, {120, 50}},
    };
    for (const auto &c : cases) {
        // Each case gives the new start and end corners. Dragging northWest past the opposite
        // corner to (120, 70) gives start (100, 50) and end (120, 70). With square on, southEast
        // to (150, 80) takes the larger side, 150; northEast to (130, -20) makes the height 130,
        // so y runs from 50 - 130 = -80. Side anchors ignore square.
        const auto corners = ResizeGeometry::resizedRect(box, c.anchor, c.to, c.square);
        EXPECT_EQ(corners.start, c.start) << rawValue(c.anchor);
        EXPECT_EQ(corners.end, c.end) << rawValue(c.anchor);
    }
}

TEST(ResizeGeometry, AnchorsSitOnTheLowerEdgeForNorth)
{
    const Rect r(0, 0, 100, 50);
    // The north anchor is on the minY edge at y 0, and southWest is at maxY.
    EXPECT_EQ(ResizeGeometry::point(ResizeAnchor::north, r), Point(50, 0));
    EXPECT_EQ(ResizeGeometry::point(ResizeAnchor::southWest, r), Point(0, 50));
    // Raw anchor names are case-sensitive.
    EXPECT_EQ(enumFromRaw<ResizeAnchor>("southEast"), ResizeAnchor::southEast);
    EXPECT_FALSE(enumFromRaw<ResizeAnchor>("SouthEast").has_value());
}

TEST(ResizeGeometry, AnchorUnderPointer)
{
    Annotation rect{.kind = AnnotationKind::rectangle, .start = {0, 0}, .end = {200, 100}};
    // The default reach is just under 10 from the east anchor (200, 50): 209.9 hits and 210
    // misses, and a reach of 12.5 catches 214.
    EXPECT_EQ(ResizeGeometry::anchor({209.9, 50}, rect, resizeImage), ResizeAnchor::east);
    EXPECT_FALSE(ResizeGeometry::anchor({210, 50}, rect, resizeImage).has_value());
    EXPECT_EQ(ResizeGeometry::anchor({214, 50}, rect, resizeImage, 12.5), ResizeAnchor::east);
    // On a tiny box the first anchor in order wins.
    Annotation tiny{.kind = AnnotationKind::oval, .start = {0, 0}, .end = {2, 2}};
    // On a 2 x 2 box every anchor is within reach, and northWest comes first.
    EXPECT_EQ(ResizeGeometry::anchor({1, 1}, tiny, resizeImage), ResizeAnchor::northWest);

    // Arrows, lines, rulers, counters and text have no resize anchors.
    for (AnnotationKind kind : {AnnotationKind::arrow, AnnotationKind::line, AnnotationKind::ruler,
                                AnnotationKind::counter, AnnotationKind::text}) {
        Annotation note{.kind = kind, .start = {0, 0}, .end = {200, 100}};
        EXPECT_FALSE(ResizeGeometry::anchor({200, 100}, note, resizeImage).has_value())
            << rawValue(kind);
    }
    Annotation ink{.kind = AnnotationKind::freehand, .points = {{10, 10}, {10, 30}}};
    // Ink bounds come from the points; a vertical stroke with zero width is widened to 1.
    EXPECT_EQ(ResizeGeometry::bounds(ink, resizeImage), Rect(10, 10, 1, 20));
    EXPECT_EQ(ResizeGeometry::anchor({10, 10}, ink, resizeImage), ResizeAnchor::northWest);
}

TEST(ResizeGeometry, BoundsOfTextAndCounters)
{
    Annotation text{
        .kind = AnnotationKind::text, .start = {0, 100}, .end = {100, 140}, .textBubble = false};
    EXPECT_EQ(ResizeGeometry::bounds(text, resizeImage), AnnotationHitTest::textRect(text));
    text.textBubble = true;
    text.control = Point(50, 50);
    // With a bubble and control (50, 50), the box extends down to y 44, six below the control.
    EXPECT_EQ(ResizeGeometry::bounds(text, resizeImage), Rect(0, 44, 100, 96));

    // A pin whose tip points straight down: the box holds the disc and the tip.
    Annotation pin{
        .kind = AnnotationKind::counter, .start = {100, 0}, .end = {100, 100}, .fontSize = 14};
    const double r = 0.024 * 600; // 14.4
    // The end (100, 100) is the centre and the tip points toward y 0, so the box spans the disc's
    // left and upper edges and reaches 2 past the tip at 100 - 1.82 r.
    const Rect b = ResizeGeometry::bounds(pin, resizeImage);
    EXPECT_NEAR(b.minX(), 100 - r, 1e-9);
    EXPECT_NEAR(b.maxY(), 100 + r, 1e-9);
    EXPECT_NEAR(b.minY(), 100 - 1.82 * r - 2, 1e-9);
}
