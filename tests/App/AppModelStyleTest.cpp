/*
 * Tests the model's restyle and geometry edits on selected annotations. It covers whether a style
 * field applies to an annotation's kind, how a run of restyles folds into one undo step, and
 * fields that follow from a style: erase matching, fill opacity, counter pin tips, arrow bends and
 * bubble tails. It also covers hand-drawn seeds and direct edits of control points, endpoints and
 * resize edges. Each case adds notes built by the helpers here, selects them or passes an id
 * explicitly, calls one model operation, and compares annotations, undo step counts or the
 * preview's identity before and after.
 */
#include "support/ModelFixture.h"

#include "Markup/AnnotationHitTest.h"
#include "Markup/InkStyle.h"
#include "Markup/NumberPin.h"
#include "Markup/ResizeGeometry.h"
#include "Markup/TextCallout.h"

using namespace vintrel;
using namespace vintrel::testing;

namespace {

using AppModelStyle = ModelFixture;
using Change = AppModel::StyleChange;

Annotation conceal(ConcealType type)
{
    Annotation patch = box(AnnotationKind::conceal, {100, 100}, {200, 200});
    patch.concealType = type;
    return patch;
}

// The bubble flag is set before fit, so fit measures the note with its final flag.
Annotation styleTextNote(bool bubble)
{
    Annotation note{.kind = AnnotationKind::text, .text = QStringLiteral("Note")};
    const auto corners = TextCallout::placeEmpty({100, 400}, note.fontSize);
    note.start = corners.start;
    note.end = corners.end;
    note.textBubble = bubble;
    TextCallout::fit(note);
    return note;
}

// The tip is at (300, 300) and the disc end at (340, 340). Later tests pass 1 digit for steps
// below 10 and 2 for larger steps to NumberPin.
Annotation pin(std::int64_t step)
{
    return Annotation{
        .kind = AnnotationKind::counter, .start = {300, 300}, .end = {340, 340}, .stepValue = step};
}

} // namespace

// Restyles that find nothing to change take no step and render nothing.
TEST_F(AppModelStyle, AStyleThatDoesNotApplyChangesNothing)
{
    struct Case {
        const char *name;
        Annotation note;
        Change change;
    };
    Annotation shapeArrow = arrow({100, 100}, {200, 200});
    shapeArrow.arrowType = ArrowType::shape;
    Annotation red = box(AnnotationKind::rectangle, {10, 10}, {20, 20});
    red.color = Qt::red;
    // Each case pairs a note with a field its kind ignores, or with the value it already has, as
    // with the red rectangle recoloured red.
    const Case cases[] = {
        {"a font size for a rectangle",
         box(AnnotationKind::rectangle, {100, 100}, {200, 200}),
         {.fontSize = 30}},
        {"a strength for a pixelate patch", conceal(ConcealType::pixelate), {.blurStrength = 0.9}},
        {"a dash for a shape arrow", shapeArrow, {.dashStyle = LineDashStyle::dashed}},
        {"a colour for a blur patch", conceal(ConcealType::blur), {.color = QColor(Qt::blue)}},
        {"the value it has", red, {.color = QColor(Qt::red)}},
        {"a shape correction for an arrow", shapeArrow, {.shapeCorrection = true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        present();
        const auto ids = add({c.note});
        model().setSelectedAnnotationIDs({ids[0]});
        const auto before = model().annotations();
        const std::size_t steps = model().undoSnapshots().size();
        // The preview's identity, not its pixels, shows whether a new preview was rendered.
        const void *preview = model().previewImage()->identity();
        model().restyleSelected(c.change);
        EXPECT_EQ(model().annotations(), before);
        EXPECT_EQ(model().undoSnapshots().size(), steps);
        EXPECT_EQ(model().previewImage()->identity(), preview);
    }
    present();
    // With nothing selected the restyle takes no step, so undo is still unavailable.
    model().restyleSelected({.color = QColor(Qt::blue)}); // nothing selected
    EXPECT_FALSE(model().canUndo());
}

TEST_F(AppModelStyle, ARunOfRestylesIsOneStepUntilTheSelectionOrAnUndoEndsIt)
{
    present();
    const auto ids = add({box(AnnotationKind::rectangle, {100, 100}, {200, 200}),
                          box(AnnotationKind::oval, {300, 300}, {400, 400})});
    const QColor original = note(ids[0]).color;
    model().setSelectedAnnotationIDs({ids[0]});
    const std::size_t steps = model().undoSnapshots().size();
    // Blue then green on the same selection folds into one step, so one undo restores the original
    // colour.
    model().restyleSelected({.color = QColor(Qt::blue)});
    model().restyleSelected({.color = QColor(Qt::green)});
    EXPECT_EQ(model().undoSnapshots().size(), steps + 1);
    model().undo();
    EXPECT_EQ(note(ids[0]).color, original);
    EXPECT_EQ(model().redoSnapshots().size(), 1u);

    // The same note is selected again after the undo.
    model().setSelectedAnnotationIDs({ids[0]});
    model().restyleSelected({.lineWidth = 8}); // undo closed the step: a new one
    model().setSelectedAnnotationIDs({ids[1]});
    model().restyleSelected({.lineWidth = 8}); // another selection: a new one
    EXPECT_EQ(model().undoSnapshots().size(), steps + 2);

    // Other edits leave the step open: the second restyle joins the move's step.
    model().moveSelected({5, 5});
    model().restyleSelected({.lineWidth = 2});
    // The move opened a step and the width-2 restyle joined it, so a single undo brings back both
    // width 8 and the start at (300, 300).
    EXPECT_EQ(model().undoSnapshots().size(), steps + 3);
    model().undo();
    EXPECT_EQ(note(ids[1]).lineWidth, 8);
    EXPECT_EQ(note(ids[1]).start, Point(300, 300));
}

TEST_F(AppModelStyle, DependentFieldsFollowTheStyle)
{
    present();
    Annotation erase = conceal(ConcealType::erase);
    erase.color = Qt::gray;
    erase.eraseMatchesBackground = true;
    const auto ids = add({erase, conceal(ConcealType::pixelate), conceal(ConcealType::blur),
                          box(AnnotationKind::oval, {500, 100}, {600, 200})});
    // The same colour on a patch that matches the background still counts, and ends matching.
    model().setSelectedAnnotationIDs({ids[0]});
    const std::size_t steps = model().undoSnapshots().size();
    // Gray on a gray patch that matches the background still counts as a change: it clears the
    // matching flag and takes a step.
    model().restyleSelected({.color = QColor(Qt::gray)});
    EXPECT_FALSE(note(ids[0]).eraseMatchesBackground);
    EXPECT_EQ(model().undoSnapshots().size(), steps + 1);

    model().setSelectedAnnotationIDs({ids[1]});
    // Type and strength arrive in one change, and the strength must survive the type switch.
    model().restyleSelected({.concealType = ConcealType::blur, .blurStrength = 0.2});
    EXPECT_EQ(note(ids[1]).concealType, ConcealType::blur);
    EXPECT_EQ(note(ids[1]).blurStrength, 0.2) << "the type changes first, then the strength";

    model().setSelectedAnnotationIDs({ids[2]});
    model().restyleSelected({.eraseMatchesBackground = false});
    EXPECT_FALSE(note(ids[2]).eraseMatchesBackground) << "stored on a blur patch too";

    model().setSelectedAnnotationIDs({ids[3]});
    model().restyleSelected({.shapeFill = ShapeFill::translucent});
    // The translucent fill sets fillOpacity to 0.35.
    EXPECT_EQ(note(ids[3]).fillOpacity, 0.35);
}

TEST_F(AppModelStyle, ANewFontSizeRelaysCounterPins)
{
    // Steps 9 and 12 cover one- and two-digit pins. The expected tip comes from
    // NumberPin::geometry for an 800 x 600 capture, while the disc end stays put.
    for (std::int64_t step : {9, 12}) {
        SCOPED_TRACE(step);
        present();
        const auto ids = add({pin(step)});
        model().setSelectedAnnotationIDs({ids[0]});
        model().restyleSelected({.fontSize = 30});
        Annotation expected = note(ids[0]);
        const auto geometry = NumberPin::geometry(expected, Size(800, 600), step < 10 ? 1 : 2);
        EXPECT_EQ(note(ids[0]).start, geometry.tip);
        EXPECT_EQ(note(ids[0]).end, Point(340, 340)) << "the disc stays";
    }
    // Without a capture only the size changes.
    model().setCapturedImage(std::nullopt);
    // The front note is the step-12 pin from the last loop pass, and it is still selected after
    // the capture is cleared.
    const Annotation before = model().annotations().front();
    model().restyleSelected({.fontSize = 14});
    EXPECT_EQ(model().annotations().front().fontSize, 14);
    EXPECT_EQ(model().annotations().front().start, before.start);
}

TEST_F(AppModelStyle, PathStylesFollowWhatTheArrowShows)
{
    struct Case {
        const char *name;
        std::optional<Point> control;
        ArrowPathStyle stored, requested;
        bool changes;
        std::optional<Point> control2;
    };
    const Point a(100, 300), b(300, 300);
    const auto bow = [&](ArrowPathStyle style) { return InkStyle::bowControl(a, b, style); };
    const Point rightBend = *bow(ArrowPathStyle::curveRight);
    // A straight request drops a hand-made bend. A bend already pointing the requested way, here 3
    // points off the bow, is left alone. A straight arrow given a curve gets bowControl's control
    // point. A step is taken only when the control changes.
    const Case cases[] = {
        {"bent by hand, stored straight, made straight", Point(200, 200), ArrowPathStyle::straight,
         ArrowPathStyle::straight, true, std::nullopt},
        {"already bent to the right", rightBend + Point(0, -3), ArrowPathStyle::straight,
         ArrowPathStyle::curveRight, false, rightBend + Point(0, -3)},
        {"a straight arrow curved left", std::nullopt, ArrowPathStyle::straight,
         ArrowPathStyle::curveLeft, true, bow(ArrowPathStyle::curveLeft)},
        {"straight stays straight", std::nullopt, ArrowPathStyle::straight,
         ArrowPathStyle::straight, false, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        present();
        Annotation note = arrow(a, b);
        note.control = c.control;
        note.pathStyle = c.stored;
        const auto ids = add({note});
        model().setSelectedAnnotationIDs({ids[0]});
        const std::size_t steps = model().undoSnapshots().size();
        model().restyleSelected({.pathStyle = c.requested});
        EXPECT_EQ(model().undoSnapshots().size(), steps + (c.changes ? 1 : 0));
        EXPECT_EQ(this->note(ids[0]).control, c.control2);
    }
}

TEST_F(AppModelStyle, TheTextBubbleGetsATailOnce)
{
    present();
    const auto ids = add({styleTextNote(false)});
    ASSERT_FALSE(note(ids[0]).control);
    model().setSelectedAnnotationIDs({ids[0]});
    // Turning the bubble on adds a tail from TextCallout::defaultTail over the text rect and
    // refits the note. The expected note repeats those calls so the control and end can be
    // compared.
    model().restyleSelected({.textBubble = true});
    Annotation expected = styleTextNote(false);
    expected.control = TextCallout::defaultTail(AnnotationHitTest::textRect(expected), 18);
    expected.textBubble = true;
    TextCallout::fit(expected);
    EXPECT_EQ(note(ids[0]).control, expected.control);
    EXPECT_EQ(note(ids[0]).end, expected.end);
    model().restyleSelected({.textBubble = false});
    EXPECT_EQ(note(ids[0]).control, expected.control) << "switching off keeps the tail";
}

TEST_F(AppModelStyle, SpotlightShapes)
{
    present();
    const auto ids = add({box(AnnotationKind::rectangle, {100, 100}, {200, 200})});
    model().setSelectedAnnotationIDs({ids[0]});
    const std::size_t steps = model().undoSnapshots().size();
    // The selection holds only a rectangle, so the spotlight restyle takes no step.
    model().restyleSelectedSpotlight(SpotlightShape::oval);
    EXPECT_EQ(model().undoSnapshots().size(), steps) << "no spotlight selected";

    Annotation light = box(AnnotationKind::spotlight, {300, 300}, {400, 400});
    light.spotlightShape = SpotlightShape::rounded;
    const auto lit = add({light});
    model().setSelectedAnnotationIDs({lit[0]});
    model().restyleSelectedSpotlight(SpotlightShape::oval);
    EXPECT_EQ(note(lit[0]).spotlightShape, SpotlightShape::oval);
}

TEST_F(AppModelStyle, HandDrawnLookKeepsItsWobble)
{
    present();
    const auto ids = add(
        {arrow({100, 100}, {200, 200}), pin(1), box(AnnotationKind::ruler, {10, 300}, {200, 300})});
    model().setSelectedAnnotationIDs({ids[0]});
    model().setHandDrawn(true);
    // The first enable draws a nonzero seed. Switching the look off and on again keeps that seed,
    // and only randomizeHandDrawn replaces it.
    const std::uint64_t seed = note(ids[0]).handDrawnSeed;
    EXPECT_NE(seed, 0u);
    model().setHandDrawn(false);
    model().setHandDrawn(true);
    EXPECT_EQ(note(ids[0]).handDrawnSeed, seed);
    model().randomizeHandDrawn();
    EXPECT_NE(note(ids[0]).handDrawnSeed, seed);

    // Kinds without the look still take the step and change nothing.
    model().setSelectedAnnotationIDs({ids[1], ids[2]});
    const auto before = model().annotations();
    const std::size_t steps = model().undoSnapshots().size();
    model().randomizeHandDrawn();
    model().straightenSelectedArrows();
    EXPECT_EQ(model().annotations(), before);
    // With only a pin and a ruler selected, randomize and straighten each still add one step while
    // leaving the annotations unchanged.
    EXPECT_EQ(model().undoSnapshots().size(), steps + 2);

    // With nothing selected, neither setHandDrawn nor straighten takes a step.
    model().setSelectedAnnotationIDs({});
    model().setHandDrawn(true);
    model().straightenSelectedArrows();
    EXPECT_EQ(model().undoSnapshots().size(), steps + 2);
}

TEST_F(AppModelStyle, ControlPointsAndBends)
{
    present();
    Annotation bent = arrow({100, 100}, {300, 100});
    bent.control = Point(200, 200);
    const auto ids = add({bent, styleTextNote(false), arrow({100, 400}, {300, 400})});
    const std::size_t steps = model().undoSnapshots().size();

    model().updateSelectedControl({1, 1}, true, ids[1]); // a text without its bubble
    EXPECT_FALSE(note(ids[1]).control);
    EXPECT_EQ(model().undoSnapshots().size(), steps + 1);
    EXPECT_TRUE(model().selectedAnnotationIDs().isEmpty()) << "an explicit id selects nothing";

    // Arrow from (100,400) to (300,400), so the midpoint is (200,400). Bending through p =
    // (200,100) gives 2·(200,100) − (200,400) = (200,−200).
    model().bendSelected({200, 100}, false, ids[2]);
    EXPECT_EQ(note(ids[2]).control, Point(200, -200)) << "2 p - (a + b) / 2";
    model().bendSelected({200, 400}, false, ids[2]);
    EXPECT_EQ(note(ids[2]).control, Point(200, 400)) << "through the midpoint: the midpoint";

    // Moving the end from (300,100) to (310,100) shifts the control (200,200) by half of that, to
    // (205,200).
    model().updateSelectedEndpoint(false, {310, 100}, false, ids[0]);
    EXPECT_EQ(note(ids[0]).control, Point(205, 200));
    model().straightenSelectedArrows(); // nothing selected
    model().setSelectedAnnotationIDs({ids[2]});
    model().straightenSelectedArrows();
    // With no id given, the edit applies to the selected arrow, which straightening left without a
    // control point.
    model().updateSelectedEndpoint(false, {320, 400}, false);
    EXPECT_FALSE(note(ids[2]).control);
    EXPECT_EQ(model().undoSnapshots().size(), steps + 2);
}

TEST_F(AppModelStyle, CounterHandles)
{
    for (std::int64_t step : {9, 10}) {
        SCOPED_TRACE(step);
        present();
        const auto ids = add({pin(step)});
        const Annotation before = note(ids[0]);
        // Dragging the disc end from (340,340) to (360,350) carries the tip along by the same
        // (20,10).
        model().updateSelectedEndpoint(false, {360, 350}, true, ids[0]);
        EXPECT_EQ(note(ids[0]).end, Point(360, 350));
        EXPECT_EQ(note(ids[0]).start, before.start + Point(20, 10));

        // Moving the tip swings it around the disc at the radius NumberPin gives for an 800 x 600
        // capture and the pin's digit count.
        const double radius = NumberPin::radius(Size(800, 600), 18, step < 10 ? 1 : 2);
        model().updateSelectedEndpoint(true, {500, 350}, false, ids[0]);
        EXPECT_EQ(note(ids[0]).start, NumberPin::rotateTip({360, 350}, {500, 350}, radius));
    }
    // Without a capture the pin is measured for 800 x 600 points.
    model().setCapturedImage(std::nullopt);
    const QUuid id = model().annotations().front().id;
    // The front note is the step-10 pin, so the expected radius uses 2 digits.
    model().updateSelectedEndpoint(true, {100, 350}, false, id);
    EXPECT_EQ(note(id).start,
              NumberPin::rotateTip({360, 350}, {100, 350}, NumberPin::radius({800, 600}, 18, 2)));
}

TEST_F(AppModelStyle, ResizingBoxesStrokesAndText)
{
    present();
    Annotation stroke{.kind = AnnotationKind::freehand, .start = {100, 100}, .end = {300, 200}};
    stroke.points = {{100, 100}, {200, 150}, {300, 200}};
    const auto ids =
        add({box(AnnotationKind::rectangle, {400, 100}, {500, 200}), stroke, styleTextNote(false)});

    // The east edge dragged 30 points past the west one flips the box.
    model().updateSelectedResize(ResizeAnchor::east, {370, 150}, false, true, ids[0]);
    // The west edge at 400 becomes the end, and the dragged x of 370 becomes the start.
    EXPECT_EQ(note(ids[0]).start, Point(370, 100));
    EXPECT_EQ(note(ids[0]).end, Point(400, 200));

    const Rect old = ResizeGeometry::bounds(note(ids[1]), Size(800, 600));
    // The stroke's east edge is dragged to the middle of its bounds, halving its width, so each
    // point's offset from the left edge halves too.
    model().updateSelectedResize(ResizeAnchor::east, {old.minX() + old.width() / 2, 150}, false,
                                 true, ids[1]);
    const auto &points = note(ids[1]).points;
    const Rect now = ResizeGeometry::bounds(note(ids[1]), Size(800, 600));
    for (std::size_t i = 0; i < points.size(); ++i)
        EXPECT_NEAR(points[i].x - now.minX(), (stroke.points[i].x - old.minX()) / 2, 1e-9);

    const Rect textBox = ResizeGeometry::bounds(note(ids[2]), Size(800, 600));
    // The south edge is dragged 200 below the text box. maxY follows the drag while the height
    // stays the text's own, so the whole box moves down.
    model().updateSelectedResize(ResizeAnchor::south, {textBox.midX(), textBox.maxY() + 200}, false,
                                 true, ids[2]);
    const Rect resized = ResizeGeometry::bounds(note(ids[2]), Size(800, 600));
    EXPECT_EQ(resized.maxY(), textBox.maxY() + 200);
    EXPECT_EQ(resized.width(), textBox.width());
    EXPECT_DOUBLE_EQ(resized.height(), textBox.height()) << "the height follows the text";

    // During a live edit neither growth nor rebuild; without a capture nothing at all.
    model().beginLiveEdit({ids[0]});
    const void *preview = model().previewImage()->identity();
    model().updateSelectedResize(ResizeAnchor::east, {900, 150}, false, true, ids[0]);
    EXPECT_EQ(model().capturedImage()->size().width, 800);
    EXPECT_EQ(model().previewImage()->identity(), preview);
    model().endLiveEdit();
    EXPECT_GT(model().capturedImage()->size().width, 800);

    // Without a capture, the resize takes no undo step.
    model().setCapturedImage(std::nullopt);
    const std::size_t steps = model().undoSnapshots().size();
    model().updateSelectedResize(ResizeAnchor::east, {10, 10}, false, true, ids[0]);
    EXPECT_EQ(model().undoSnapshots().size(), steps);
}
