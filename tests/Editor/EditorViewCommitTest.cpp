/*
 * Checks EditorView::commit, which turns a drag between two image points into a new note for the
 * current tool, using the tool settings and whatever the gesture's draft holds (points, control,
 * seed). commitOnce compares the note count before and after, so a tool that draws nothing shows
 * up as no result. The cases cover each tool's kind and styles at every scale the pointer fixture
 * offers, ruler snapping, where text boxes are placed and how big they are, counter numbering and
 * direction, stroke simplification, the sketched look of shapes, how conceals match the
 * background, arrow bends and hand-drawn seeds.
 */
#include "PointerFixture.h"

#include "Markup/AnnotationHitTest.h"
#include "Markup/InkStyle.h"
#include "Markup/NumberPin.h"
#include "Markup/TextCallout.h"

#include <cmath>
#include <numbers>

namespace vintrel::testing {
namespace {

using K = AnnotationKind;

class EditorViewCommit : public PointerFixture {
protected:
    // The note the last commit added, or none when it added nothing.
    std::optional<Annotation> commitOnce(Point from, Point to)
    {
        // Commit appends, so when the count grew the new note is the last one.
        const std::size_t before = model().annotations().size();
        view().commit(from, to);
        if (model().annotations().size() == before)
            return std::nullopt;
        return model().annotations().back();
    }
    // Ruler angles are compared in degrees, like the case table.
    static double degrees(double radians) { return radians * 180 / std::numbers::pi; }
};

TEST_F(EditorViewCommit, EachToolDrawsItsKindWithItsStylesAtEveryScale)
{
    // Out of the way of the drags, and never selected while the tools draw: selecting loads
    // a note's styles into the tools.
    const QUuid kept = add({box(K::rectangle, {300, 250}, {380, 290})}).front();
    // Reapplied before every case, because each case ends with a note selected (its new note, or
    // the kept one for the tools that draw nothing), and a selection loads that note's styles into
    // the tools.
    const auto setStyles = [&] {
        view().setDashStyle(LineDashStyle::dashed);
        view().setShapeFill(ShapeFill::translucent);
        view().setShapeCorrection(false);
        view().setRectangleStyle(RectangleStyle::basic);
        view().setHandDrawn(false);
        view().setArrowType(ArrowType::classic);
        view().setPathStyle(ArrowPathStyle::straight);
        view().setConcealType(ConcealType::pixelate);
        view().setEraseMatchesBackground(false);
        view().setSpotlightShape(SpotlightShape::oval);
    };

    // A 60×40 drag, at about 33.7° from the x axis.
    const Point from{100, 100}, to{160, 140};
    struct Case {
        EditorTool tool;
        std::optional<K> kind;
        std::function<void(const Annotation &)> check;
    };
    const auto asDragged = [&](const Annotation &n) {
        expectNear(n.start, from);
        expectNear(n.end, to);
    };
    // Each case checks only what its tool stores; the shared checks (kind, selection, seed, ink)
    // follow the drag.
    const Case cases[] = {
        {EditorTool::arrow, K::arrow,
         [&](const Annotation &n) {
             asDragged(n);
             EXPECT_EQ(n.dashStyle, LineDashStyle::dashed);
             EXPECT_EQ(n.arrowType, ArrowType::classic);
             // A straight path stores no control point.
             EXPECT_FALSE(n.control);
         }},
        {EditorTool::rectangle, K::rectangle,
         [&](const Annotation &n) {
             asDragged(n);
             EXPECT_EQ(n.shapeFill, ShapeFill::translucent);
             // Translucent fill is stored as 0.35 opacity.
             EXPECT_DOUBLE_EQ(n.fillOpacity, 0.35);
             EXPECT_EQ(n.rectangleStyle, RectangleStyle::basic);
             EXPECT_EQ(n.dashStyle, LineDashStyle::dashed);
         }},
        {EditorTool::oval, K::oval, asDragged},
        {EditorTool::line, K::line, asDragged},
        {EditorTool::freehand, K::freehand,
         [&](const Annotation &n) { EXPECT_GE(n.points.size(), 2u); }},
        {EditorTool::highlight, K::highlight,
         [&](const Annotation &n) { EXPECT_DOUBLE_EQ(n.fillOpacity, 0.4); }},
        {EditorTool::conceal, K::conceal,
         [&](const Annotation &n) {
             asDragged(n);
             EXPECT_EQ(n.concealType, ConcealType::pixelate);
             // Pixelate stores true even though the setting is false; only an erase follows the
             // setting.
             EXPECT_TRUE(n.eraseMatchesBackground);
         }},
        {EditorTool::spotlight, K::spotlight,
         [&](const Annotation &n) { EXPECT_EQ(n.spotlightShape, SpotlightShape::oval); }},
        {EditorTool::magnifier, K::magnifier, asDragged},
        {EditorTool::ruler, K::ruler, asDragged}, // 33.7°: too far from 45° to snap
        {EditorTool::counter, K::counter,
         [&](const Annotation &n) {
             expectNear(n.start, from);
             const Point body = n.end - n.start;
             // The counter's body points the same way as the drag: a positive dot product with
             // (60, 40).
             EXPECT_GT(body.x * (to - from).x + body.y * (to - from).y, 0);
         }},
        {EditorTool::text, K::text,
         [&](const Annotation &n) {
             // The drag is large enough, so the box is anchored at its left edge 100 and its maxY
             // 140.
             const Rect box = AnnotationHitTest::textRect(n);
             EXPECT_NEAR(box.minX(), 100, 1e-6);
             EXPECT_NEAR(box.maxY(), 140, 1e-6);
             ASSERT_TRUE(view().editingText());
             EXPECT_EQ(view().editingText()->id, n.id);
             EXPECT_EQ(view().inlineTextDraft(), "");
         }},
        {EditorTool::select, std::nullopt, {}},
        {EditorTool::crop, std::nullopt, {}},
        {EditorTool::backdrop, std::nullopt, {}},
    };
    // The same commits are repeated at each view scale, since commit works in image coordinates.
    for (double scale : scales) {
        setScale(scale);
        for (const Case &c : cases) {
            SCOPED_TRACE(::testing::Message() << int(c.tool) << " at scale " << scale);
            model().setSelectedAnnotationIDs({});
            setStyles();
            view().setTool(c.tool);
            const std::size_t before = model().annotations().size();
            // Tools without a kind must add nothing and leave the kept note selected.
            if (!c.kind) {
                model().setSelectedAnnotationIDs({kept});
                view().commit(from, to);
                EXPECT_EQ(model().annotations().size(), before);
                EXPECT_EQ(selection(), QSet<QUuid>{kept});
                model().setSelectedAnnotationIDs({});
                continue;
            }
            drag(from, to);
            ASSERT_EQ(model().annotations().size(), before + 1);
            const Annotation n = model().annotations().back();
            EXPECT_EQ(n.kind, *c.kind);
            EXPECT_EQ(selection(), QSet<QUuid>{n.id});
            // Each drawn note gets a nonzero hand-drawn seed and takes the current ink.
            EXPECT_NE(n.handDrawnSeed, 0u);
            EXPECT_EQ(n.color, view().ink());
            c.check(n);
            // A text box left empty goes when its editing ends; the others are undone.
            if (view().editingText())
                view().commitEditingText();
            else
                model().undo();
            EXPECT_EQ(model().annotations().size(), before);
        }
    }
}

TEST_F(EditorViewCommit, RulersSnapToMultiplesOf45DegreesWithinAnEighthOfThat)
{
    view().setTool(EditorTool::ruler);
    struct Case {
        double dragged;
        double stored;
    };
    const Case cases[] = {
        {40, 45}, {30, 30}, {22.5, 22.5}, {178, 180}, {-178, 180}, {-40, -45}, {11.2, 0}, {100, 90},
    };
    const Point start{200, 150};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dragged);
        const double a = c.dragged * std::numbers::pi / 180;
        // A 100-unit drag at the case's angle; snapping turns the direction but must keep that
        // length.
        const auto ruler = commitOnce(start, start + Point{std::cos(a), std::sin(a)} * 100);
        ASSERT_TRUE(ruler);
        const Point d = ruler->end - ruler->start;
        EXPECT_NEAR(std::hypot(d.x, d.y), 100, 1e-9);
        const double stored = degrees(std::atan2(d.y, d.x));
        // 180 and -180 are one direction.
        EXPECT_NEAR(std::remainder(stored - c.stored, 360), 0, 1e-9);
    }
}

// Cases show the drag is used only when it is at least 24 wide and as tall as the font: 23 wide or
// 17 high falls back to the press point, while 24×18 dragged up-left is anchored at (100, 118).
TEST_F(EditorViewCommit, ATextBoxIsTheDragWhenLargeEnoughElseAnEmptyBoxAtThePress)
{
    view().setTool(EditorTool::text);
    view().setFontSize(18);
    struct Case {
        Point from;
        Point to;
        bool bubble;
        Point topLeft;
    };
    const Case cases[] = {
        {{100, 100}, {100, 100}, true, {100, 100}},  // a click
        {{100, 100}, {123, 160}, false, {100, 100}}, // 23 wide
        {{100, 100}, {200, 117}, true, {100, 100}},  // lower than the font
        {{124, 100}, {100, 118}, false, {100, 118}}, // 24 wide, 18 high, dragged up-left
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.to.x << "," << c.to.y);
        view().setTextBubble(c.bubble);
        const auto text = commitOnce(c.from, c.to);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text, "");
        EXPECT_EQ(text->textBubble, c.bubble);
        const Rect box = AnnotationHitTest::textRect(*text);
        EXPECT_NEAR(box.minX(), c.topLeft.x, 1e-6);
        EXPECT_NEAR(box.maxY(), c.topLeft.y, 1e-6);
        // Fitted to no text: the empty box of the font size.
        const Size empty = TextCallout::emptySize(18);
        EXPECT_NEAR(box.width(), empty.width, 1e-6);
        EXPECT_NEAR(box.height(), empty.height, 1e-6);
        // Only bubbles get a control point, placed at the default tail for the box.
        EXPECT_EQ(text->control.has_value(), c.bubble);
        if (c.bubble)
            expectNear(*text->control, TextCallout::defaultTail(box, 18), 1e-6);
        ASSERT_TRUE(view().editingText());
        EXPECT_EQ(view().editingText()->id, text->id);
        EXPECT_EQ(view().inlineTextDraft(), "");
        // Giving the draft text before ending the edit keeps the note, so the next case starts
        // from a plain state.
        view().setInlineTextDraft("kept");
        view().commitEditingText();
    }
}

TEST_F(EditorViewCommit, CountersAreNumberedInTurnAndPointAtThePress)
{
    view().setTool(EditorTool::counter);
    view().setCounterSize(30);
    // Each click adds the next number, 1, 2, 3, with the counter size stored as the font size.
    for (std::int64_t step = 1; step <= 3; ++step) {
        const Point tip{80.0 * step, 100};
        const auto counter = commitOnce(tip, tip);
        ASSERT_TRUE(counter);
        EXPECT_EQ(counter->stepValue, step);
        EXPECT_EQ(counter->fontSize, 30);
        expectNear(counter->start, tip);
        // A click points the pin the default way: its body up and to the right of the tip.
        EXPECT_GT(counter->end.x, tip.x);
        EXPECT_GT(counter->end.y, tip.y);
    }
    // A drag points the tip at the press, the body toward the release.
    const auto dragged = commitOnce({200, 250}, {140, 250});
    ASSERT_TRUE(dragged);
    // The count carries on from the clicks to 4.
    EXPECT_EQ(dragged->stepValue, 4);
    expectNear(dragged->start, {200, 250});
    // Dragged from (200, 250) to (140, 250), the body lies left of the tip on the same row.
    EXPECT_LT(dragged->end.x, 200);
    EXPECT_NEAR(dragged->end.y, 250, 1e-9);
}

TEST_F(EditorViewCommit, StrokesAreSimplifiedByTheirWidth)
{
    struct Case {
        EditorTool tool;
        double lineWidth;
        double bump;
        bool keepsBump;
    };
    // The middle draft point sits `bump` off the straight line between the ends; it is dropped
    // when inside the tolerance set by the width, and the highlight case at width 10 keeps a bump
    // of 8.5.
    const Case cases[] = {
        {EditorTool::freehand, 2, 1.8, false}, // tolerance raised to 2
        {EditorTool::freehand, 2, 2.5, true},
        {EditorTool::freehand, 10, 7.5, false}, // tolerance 8
        {EditorTool::highlight, 10, 8.5, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lineWidth << " " << c.bump);
        view().setTool(c.tool);
        view().setLineWidth(c.lineWidth);
        // The draft's points are set directly, so commit simplifies these three rather than a
        // recorded stroke.
        view().gesture().draftPoints = {{0, 100}, {50, 100 + c.bump}, {100, 100}};
        const auto stroke = commitOnce({0, 100}, {100, 100});
        // Clears the draft so the next case's points do not mix with these.
        view().resetDraft();
        ASSERT_TRUE(stroke);
        EXPECT_EQ(stroke->points.size(), c.keepsBump ? 3u : 2u);
    }
    view().setTool(EditorTool::highlight);
    // A highlight committed with no draft points stores an empty point list and still takes its
    // 0.4 opacity.
    const auto empty = commitOnce({0, 0}, {10, 10});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->points.empty());
    EXPECT_DOUBLE_EQ(empty->fillOpacity, 0.4);
}

TEST_F(EditorViewCommit, ShapesTakeTheirSketchedLookFromFillAndCorrection)
{
    view().setTool(EditorTool::rectangle);
    struct Case {
        ShapeFill fill;
        bool correction;
        bool handDrawnToggle;
        bool sketched;
    };
    // Sketched exactly when the fill is hand-drawn or correction is on; the global hand-drawn
    // toggle changes nothing for rectangles.
    const Case cases[] = {
        {ShapeFill::handdrawn, false, false, true},
        {ShapeFill::transparent, false, false, false},
        {ShapeFill::transparent, true, false, true},
        {ShapeFill::opaque, false, true, false}, // the toggle is not the shapes'
    };
    for (const Case &c : cases) {
        view().setShapeFill(c.fill);
        view().setShapeCorrection(c.correction);
        view().setHandDrawn(c.handDrawnToggle);
        const auto shape = commitOnce({10, 10}, {60, 60});
        ASSERT_TRUE(shape);
        EXPECT_EQ(shape->handDrawn, c.sketched);
        EXPECT_EQ(shape->shapeCorrection, c.sketched);
        EXPECT_DOUBLE_EQ(shape->fillOpacity, fillOpacity(c.fill));
    }
}

TEST_F(EditorViewCommit, ConcealsMatchTheBackgroundUnlessAnEraseSaysOtherwise)
{
    view().setTool(EditorTool::conceal);
    struct Case {
        ConcealType type;
        bool matchSetting;
        bool stored;
    };
    // Blur and pixelate always store true; an erase stores the setting as given.
    const Case cases[] = {
        {ConcealType::blur, false, true},
        {ConcealType::pixelate, false, true},
        {ConcealType::erase, false, false},
        {ConcealType::erase, true, true},
    };
    for (const Case &c : cases) {
        view().setConcealType(c.type);
        view().setEraseMatchesBackground(c.matchSetting);
        const auto conceal = commitOnce({10, 10}, {60, 60});
        ASSERT_TRUE(conceal);
        EXPECT_EQ(conceal->concealType, c.type);
        EXPECT_EQ(conceal->eraseMatchesBackground, c.stored);
    }
}

TEST_F(EditorViewCommit, ArrowsBendByTheDraftElseByTheirPathStyle)
{
    view().setTool(EditorTool::arrow);
    const Point from{50, 150}, to{250, 150};
    struct Case {
        ArrowPathStyle style;
        std::optional<Point> draftControl;
        std::optional<Point> stored;
    };
    // A draft control beats the path style; with no draft, a curved style takes InkStyle's bow
    // control and straight takes none.
    const Case cases[] = {
        {ArrowPathStyle::straight, std::nullopt, std::nullopt},
        {ArrowPathStyle::curveLeft, std::nullopt,
         InkStyle::bowControl(from, to, ArrowPathStyle::curveLeft)},
        {ArrowPathStyle::curveRight, Point{150, 110}, Point{150, 110}},
    };
    for (const Case &c : cases) {
        view().setPathStyle(c.style);
        view().gesture().draftControl = c.draftControl;
        const auto drawn = commitOnce(from, to);
        view().resetDraft();
        ASSERT_TRUE(drawn);
        EXPECT_EQ(drawn->control, c.stored);
        EXPECT_EQ(drawn->pathStyle, c.style);
    }
}

TEST_F(EditorViewCommit, TheDraftsSeedIsKeptElseEachCommitDrawsOne)
{
    view().setTool(EditorTool::line);
    view().gesture().draftSeed = 42;
    // A seed already in the draft, here 42, carries into the note.
    EXPECT_EQ(commitOnce({0, 0}, {50, 50})->handDrawnSeed, 42u);
    view().resetDraft();
    // With the draft reset, each commit draws its own nonzero seed, so two commits differ.
    const std::uint64_t first = commitOnce({0, 0}, {50, 50})->handDrawnSeed;
    const std::uint64_t second = commitOnce({0, 0}, {50, 50})->handDrawnSeed;
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
}

} // namespace
} // namespace vintrel::testing
