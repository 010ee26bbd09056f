/*
 * Checks AnnotationHitTest's rules for which annotation a point hits and which handle it grabs,
 * all on a 1000×800 image. hitTest reports the id of the hit annotation in a list, contains
 * decides one annotation's hit area for its kind, and handle picks an end, control or resize
 * handle. Each rule is pinned with points just inside and just outside its tolerance. Magnifier
 * and counter areas are measured against MagnifierGeometry and NumberPin, so those shapes and the
 * hit test have to agree.
 */
#include "Markup/AnnotationHitTest.h"
#include "Markup/Annotation.h"
#include "Markup/MagnifierGeometry.h"
#include "Markup/NumberPin.h"
#include "Markup/TextCallout.h"

#include <gtest/gtest.h>

using namespace vintrel;
using Handle = AnnotationHitTest::Handle;

namespace {

// The image size passed to every query; magnifier and counter geometry depend on it.
const Size image(1000, 800);

// Builds an annotation with only kind, ends and line width set, leaving every other field at
// Annotation's defaults.
Annotation note(AnnotationKind kind, Point start, Point end, double lineWidth = 4)
{
    return Annotation{.kind = kind, .start = start, .end = end, .lineWidth = lineWidth};
}

} // namespace

TEST(AnnotationHitTest, HandleSlopKeepsTenViewPoints)
{
    // The slop is 10 view points expressed in image units, 10 / scale: 10 at 1x and 5 at 2x. A
    // scale of 0 or below gives 200.
    EXPECT_DOUBLE_EQ(AnnotationHitTest::handleSlop(1), 10);
    EXPECT_DOUBLE_EQ(AnnotationHitTest::handleSlop(2), 5);
    EXPECT_DOUBLE_EQ(AnnotationHitTest::handleSlop(0), 200);
    EXPECT_DOUBLE_EQ(AnnotationHitTest::handleSlop(-3), 200);
}

TEST(AnnotationHitTest, TopmostNoteWins)
{
    EXPECT_FALSE(AnnotationHitTest::hitTest({5, 5}, {}, image).has_value());
    // above comes later in the list and overlaps below over 50..100. A point in the overlap
    // reports above, and a point only inside below reports below.
    const Annotation below = note(AnnotationKind::rectangle, {0, 0}, {100, 100});
    const Annotation above = note(AnnotationKind::rectangle, {50, 50}, {150, 150});
    const std::vector<Annotation> notes{below, above};
    EXPECT_EQ(AnnotationHitTest::hitTest({75, 75}, notes, image), above.id);
    EXPECT_EQ(AnnotationHitTest::hitTest({20, 20}, notes, image), below.id);
    EXPECT_FALSE(AnnotationHitTest::hitTest({300, 300}, notes, image).has_value());
}

TEST(AnnotationHitTest, ContainmentByKind)
{
    // A freehand note with one stored point is never hit. With no points at all, the segment from
    // start to end is tested instead.
    Annotation oneDot = note(AnnotationKind::freehand, {0, 0}, {100, 0});
    oneDot.points = {{50, 0}};
    Annotation bare = note(AnnotationKind::freehand, {0, 0}, {100, 0});
    Annotation flatHighlight = note(AnnotationKind::highlight, {10, 10}, {60, 30});
    flatHighlight.points = {{10, 10}};
    // A width-2 highlight stroke has tolerance max(3 × 2, 10) + 4 = 14, so y 13.9 hits and y 14
    // misses.
    Annotation stroke = note(AnnotationKind::highlight, {0, 0}, {0, 0}, 2);
    stroke.points = {{0, 0}, {100, 0}};
    Annotation textBox = note(AnnotationKind::text, {0, 0}, {100, 40});
    textBox.textBubble = false;
    Annotation bubble = textBox;
    bubble.textBubble = true;
    bubble.control = Point(50, -60);

    // Each case sits just inside or just outside one rule. A width-8 line has tolerance max(8 + 6,
    // 10) = 14, so y 13.9 is inside. A width-2 ruler at scale 0.5 has slop 10 / 0.5 = 20, so y 19
    // is inside, while at 1x y 10 is not. A rectangle grown by 4 includes its low edge at −4 but
    // excludes its high edge at 14.
    const struct {
        const char *what;
        Annotation note;
        Point p;
        double scale;
        bool inside;
    } cases[] = {
        {"freehand with one point is never hit", oneDot, {50, 0}, 1, false},
        {"freehand without points tests start-end", bare, {50, 7.9}, 1, true},
        {"freehand tolerance is strict", bare, {50, 8}, 1, false},
        {"flat highlight: rectangle grown by 4", flatHighlight, {7, 27}, 1, true},
        {"flat highlight: high edge outside", flatHighlight, {64, 20}, 1, false},
        {"highlight stroke: max(3w, 10) + 4", stroke, {50, 13.9}, 1, true},
        {"highlight stroke beyond", stroke, {50, 14}, 1, false},
        {"rectangle low edge grown by 4 is inside",
         note(AnnotationKind::rectangle, {0, 0}, {10, 10}),
         {-4, -4},
         1,
         true},
        {"rectangle high edge grown by 4 is outside",
         note(AnnotationKind::rectangle, {0, 0}, {10, 10}),
         {14, 5},
         1,
         false},
        {"line: max(w + 6, slop)",
         note(AnnotationKind::line, {0, 0}, {100, 0}, 8),
         {50, 13.9},
         1,
         true},
        {"ruler: slop wins when zoomed out",
         note(AnnotationKind::ruler, {0, 0}, {100, 0}, 2),
         {50, 19},
         0.5,
         true},
        {"ruler at 1x", note(AnnotationKind::ruler, {0, 0}, {100, 0}, 2), {50, 10}, 1, false},
        {"text box grown by 4", textBox, {102, 42}, 1, true},
        {"text tail without a bubble", textBox, {50, -60}, 1, false},
        {"text tail with a bubble", bubble, {52, -62}, 1, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AnnotationHitTest::contains(c.p, c.note, image, c.scale), c.inside) << c.what;
}

TEST(AnnotationHitTest, MagnifierIsHitOnSourceLoupeAndWedge)
{
    // The source is the annotation's start–end box. The loupe and the wedge come from
    // MagnifierGeometry, so the checks follow wherever it places them.
    const Annotation loupeNote = note(AnnotationKind::magnifier, {100, 100}, {148, 148});
    const Rect source(100, 100, 48, 48);
    const Rect loupe = MagnifierGeometry::loupeRect(source, image);
    const auto wedge = MagnifierGeometry::pointer(source, loupe);
    ASSERT_TRUE(wedge.has_value());
    // The midpoint between the wedge's left corner and its tip, a point on the wedge's edge.
    const Point alongWedge = (wedge->left + wedge->tip) * 0.5;
    // (98,98) lies 2 outside the source's top-left corner and still counts as a hit.
    EXPECT_TRUE(AnnotationHitTest::contains({98, 98}, loupeNote, image));
    EXPECT_TRUE(AnnotationHitTest::contains(loupe.center(), loupeNote, image));
    EXPECT_TRUE(AnnotationHitTest::contains(alongWedge, loupeNote, image));
    EXPECT_FALSE(AnnotationHitTest::contains({155, 170}, loupeNote, image));
}

TEST(AnnotationHitTest, CountersAreMeasuredWithTheirDigits)
{
    // NumberPin is told 1 digit below 10 and 2 otherwise, including for 120. The hit test must
    // measure the pin the same way for the rim checks to line up.
    for (const std::int64_t step : {9, 10, 120}) {
        Annotation counter = note(AnnotationKind::counter, {100, 100}, {200, 200});
        counter.stepValue = step;
        const auto pin = NumberPin::geometry(counter, image, step < 10 ? 1 : 2);
        // The hit area reaches 5 past the pin's radius but not 7.
        const Point rim(pin.center.x + pin.radius + 5, pin.center.y);
        EXPECT_TRUE(AnnotationHitTest::contains(rim, counter, image)) << step;
        EXPECT_FALSE(AnnotationHitTest::contains({pin.center.x + pin.radius + 7, pin.center.y},
                                                 counter, image))
            << step;
        // A point 13.9 below the tip grabs the start handle, and one 9.9 right of the centre grabs
        // the end. A point on the rim straight below the centre grabs nothing.
        EXPECT_EQ(AnnotationHitTest::handle(pin.tip + Point(0, 13.9), counter, image),
                  Handle::start())
            << step;
        EXPECT_EQ(AnnotationHitTest::handle(pin.center + Point(9.9, 0), counter, image),
                  Handle::end())
            << step;
        EXPECT_FALSE(AnnotationHitTest::handle(pin.center + Point(0, pin.radius), counter, image)
                         .has_value())
            << step;
    }
}

TEST(AnnotationHitTest, GrabbedHandles)
{
    // For the straight arrow from (0,0) to (100,0), the apex is at (50,0). (30,2) is about 20 from
    // the apex and 30 from the start, so it bends. (20,2) is about 30 from the apex and 20 from
    // the start, so it grabs nothing.
    Annotation classic = note(AnnotationKind::arrow, {0, 0}, {100, 0});
    classic.arrowType = ArrowType::classic;
    Annotation bent = classic;
    // For the bent arrow, the case grabs at (50,21) on the curve, not at the control point (50,40)
    // itself.
    bent.control = Point(50, 40);
    Annotation box = note(AnnotationKind::rectangle, {0, 0}, {100, 50});
    Annotation ink = note(AnnotationKind::freehand, {0, 0}, {0, 0});
    ink.points = {{0, 0}, {40, 50}, {80, 0}};
    Annotation label = note(AnnotationKind::text, {0, 0}, {100, 40});
    label.textBubble = false;
    Annotation callout = label;
    callout.textBubble = true;
    // The tail is taken from TextCallout, so the case follows whatever tail position it resolves.
    const Point tail = TextCallout::resolvedTail(callout);

    const struct {
        const char *what;
        Annotation note;
        Point p;
        std::optional<Handle> handle;
    } cases[] = {
        {"arrow middle bends", classic, {50, 2}, Handle::control()},
        {"arrow nearer the apex than an end bends", classic, {30, 2}, Handle::control()},
        {"arrow between apex and start grabs nothing", classic, {20, 2}, std::nullopt},
        {"arrow start", classic, {5, 0}, Handle::start()},
        {"arrow end", classic, {96, 1}, Handle::end()},
        {"bent arrow apex is on the curve", bent, {50, 21}, Handle::control()},
        {"rectangle corner is a frame handle",
         box,
         {1, 1},
         Handle::resize(ResizeAnchor::northWest)},
        {"rectangle east", box, {108, 25}, Handle::resize(ResizeAnchor::east)},
        {"rectangle middle", box, {50, 25}, std::nullopt},
        {"ink with points has frame handles", ink, {80, 25}, Handle::resize(ResizeAnchor::east)},
        {"line start", note(AnnotationKind::line, {0, 0}, {100, 0}), {3, 0}, Handle::start()},
        {"line middle", note(AnnotationKind::line, {0, 0}, {100, 0}), {50, 0}, std::nullopt},
        {"text west", label, {2, 20}, Handle::resize(ResizeAnchor::west)},
        {"text east", label, {99, 21}, Handle::resize(ResizeAnchor::east)},
        {"text corner is no handle", label, {0, 0}, std::nullopt},
        {"callout tail", callout, tail + Point(3, 3), Handle::control()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AnnotationHitTest::handle(c.p, c.note, image), c.handle) << c.what;

    // Resize handles compare by their anchor, and body handles compare equal.
    EXPECT_NE(Handle::resize(ResizeAnchor::east), Handle::resize(ResizeAnchor::west));
    EXPECT_EQ(Handle::body(), Handle::body());
}
