/*
 * Checks the model's undo history through a shared fixture. Each edit, crop, uncrop or added
 * annotation pushes one snapshot, undo and redo move between snapshots, and the undo stack holds
 * at most forty. Tests build state with present() and add(), act through the model, then compare
 * annotation positions, stack sizes and image identity. Later tests pin down how an added
 * annotation is numbered, bowed, sized and selected before it is stored.
 */
#include "support/ModelFixture.h"

#include "Markup/InkStyle.h"
#include "Markup/NumberPin.h"

#include <limits>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

using AppModelUndo = ModelFixture;

// Collects the start point of each annotation in model order, so a whole layout can be compared
// before and after a crop round trip.
std::vector<Point> starts(const AppModel &m)
{
    std::vector<Point> points;
    for (const Annotation &a : m.annotations())
        points.push_back(a.start);
    return points;
}

// Builds a counter note whose box runs 40 by 40 from its spot; a step of 0 lets the model pick the
// number, as the numbering cases show.
Annotation counter(std::int64_t step, Point at = {100, 100})
{
    return Annotation{
        .kind = AnnotationKind::counter, .start = at, .end = at + Point(40, 40), .stepValue = step};
}

} // namespace

TEST_F(AppModelUndo, FortyStepsAreKept)
{
    present();
    const auto id = add({arrow({100, 100}, {200, 150})}).front();
    model().setSelectedAnnotationIDs({id});
    // The add and the 41 moves make 42 steps, two more than the stack keeps, so the oldest two
    // drop.
    for (int i = 0; i < 41; ++i)
        model().moveSelected({1, 0});
    EXPECT_EQ(model().undoSnapshots().size(), 40u);
    // The arrow starts at x 100 and ends at 141. Forty undos take back moves 41 down to 2, leaving
    // the state after the first move at x 101.
    while (model().canUndo())
        model().undo();
    // The state before the first move (and the added arrow's own step) is out of reach.
    EXPECT_EQ(note(id).start, Point(101, 100));
    // Every undone step lands on the redo stack, so it holds as many as undo did.
    EXPECT_EQ(model().redoSnapshots().size(), 40u);
}

TEST_F(AppModelUndo, EmptyStacksChangeNothing)
{
    present();
    const auto id = add({arrow({10, 10}, {60, 60})}).front();
    model().setSelectedAnnotationIDs({id});
    // Empties the undo stack. Redo and the crop stack are empty already, so all three calls below
    // find nothing to do.
    model().setUndoSnapshots({});
    const auto preview = model().previewImage();
    model().undo();
    model().redo();
    model().uncrop();
    EXPECT_EQ(model().selectedAnnotationIDs(), QSet<QUuid>{id});
    // Identity, not equality, of the image shows that no step replaced the preview.
    EXPECT_TRUE(model().previewImage()->isSameObject(*preview));
    EXPECT_EQ(model().annotations().size(), 1u);
}

TEST_F(AppModelUndo, UndoAndRedoWalkTheSteps)
{
    present();
    add({arrow({100, 100}, {150, 150})});
    const auto id = model().annotations().front().id;
    model().setSelectedAnnotationIDs({id});
    // Five moves of 10 take the start from x 100 to 150.
    for (int i = 1; i <= 5; ++i)
        model().moveSelected({10, 0});
    const std::size_t depth = model().undoSnapshots().size();

    for (int i = 0; i < 3; ++i)
        model().undo();
    // Three undos leave two of the five moves: 100 + 2 × 10 = 120.
    EXPECT_EQ(note(id).start, Point(120, 100));
    EXPECT_TRUE(model().selectedAnnotationIDs().isEmpty()) << "undo clears the selection";
    for (int i = 0; i < 3; ++i)
        model().redo();
    EXPECT_EQ(note(id).start, Point(150, 100));
    // Redo pushes each step back on the undo stack, so the depth matches the one before undoing.
    EXPECT_EQ(model().undoSnapshots().size(), depth);

    model().undo();
    model().setSelectedAnnotationIDs({id});
    // Reselects first, because undo cleared the selection and moveSelected acts on it.
    model().moveSelected({0, 5});
    EXPECT_FALSE(model().canRedo()) << "a new step ends redo";
}

TEST_F(AppModelUndo, OneUndoTakesBackAnEditAndTheGrowthItCaused)
{
    const Image original = present();
    // The arrow runs to x 880, past the capture's right edge, so the model grows the canvas within
    // the same step.
    model().addAnnotation(arrow({700, 300}, {880, 300}));
    ASSERT_GT(model().capturedImage()->size().width, 800);
    model().undo();
    // One undo restores the very image object from before the growth, not a copy of it.
    EXPECT_TRUE(model().capturedImage()->isSameObject(original));
    EXPECT_TRUE(model().annotations().empty());
}

TEST_F(AppModelUndo, CropUndoAndUncrop)
{
    const Image original = present();
    add({arrow({120, 60}, {180, 90})});
    const auto before = starts(model());

    model().setMarqueeRect(Rect(100, 50, 300, 200));
    // Cropping to the 300 by 200 marquee pushes an undo step and also an entry on the separate
    // crop stack.
    model().cropToMarquee();
    ASSERT_EQ(model().capturedImage()->size(), Size(300, 200));
    model().undo();
    EXPECT_TRUE(model().capturedImage()->isSameObject(original));
    EXPECT_TRUE(model().canUncrop()) << "undo leaves the crop stack alone";
    EXPECT_FALSE(model().marqueeRect()) << "the marquee is not part of a step";

    // Uncrop pops the crop stack and puts the annotations back at their coordinates from before
    // the crop, checked against starts() below.
    model().uncrop();
    EXPECT_TRUE(model().capturedImage()->isSameObject(original));
    EXPECT_EQ(starts(model()), before);
    EXPECT_FALSE(model().canUncrop());
    // Uncrop counts as a new step, which ends redo like any other edit.
    EXPECT_FALSE(model().canRedo());
    model().undo(); // the same uncropped state, one more step
    EXPECT_TRUE(model().capturedImage()->isSameObject(original));
}

TEST_F(AppModelUndo, TwoCropsAndTwoUncrops)
{
    const Image original = present();
    model().setMarqueeRect(Rect(100, 100, 400, 300));
    model().cropToMarquee();
    model().setMarqueeRect(Rect(10, 10, 100, 100));
    model().cropToMarquee();
    // Copies the twice-cropped image so its identity can be checked after the uncrops are undone.
    const Image twice = *model().capturedImage();
    ASSERT_EQ(twice.size(), Size(100, 100));

    model().uncrop();
    model().uncrop();
    EXPECT_TRUE(model().capturedImage()->isSameObject(original));
    // Each uncrop was its own undo step, so two undos return to the 100 by 100 crop.
    model().undo();
    model().undo();
    EXPECT_TRUE(model().capturedImage()->isSameObject(twice));
}

TEST_F(AppModelUndo, NewCountersAreNumberedAfterTheHighest)
{
    struct Case {
        const char *name;
        std::vector<std::int64_t> present;
        std::int64_t added, expected;
    };
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    // Each case lists the counters already present, the step of the one added (0 asks the model
    // for a number) and the step it must end with.
    const Case cases[] = {
        {"after the highest", {2, 7}, 0, 8},
        {"first counter", {}, 0, 1},
        {"a given number stays", {3}, 3, 3},
        {"numbers follow the highest, not the count", {1, 5}, 0, 6},
        {"the largest number saturates", {max}, 0, max},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture per case clears the counters of the case before; the first-counter case
        // relies on this to expect 1.
        present();
        for (std::int64_t step : c.present)
            model().addAnnotation(counter(step));
        model().addAnnotation(counter(c.added));
        // The added note is last in the list. Its step is the highest present plus one, a nonzero
        // given step as is, and no wrap past the int64 maximum.
        EXPECT_EQ(model().annotations().back().stepValue, c.expected);
    }
}

TEST_F(AppModelUndo, CurvedArrowsGetTheirBow)
{
    present();
    struct Case {
        const char *name;
        Annotation note;
        std::optional<Point> control;
    };
    // A left-curving arrow with no control point, so the model must derive one.
    Annotation curved = arrow({100, 100}, {300, 100});
    curved.pathStyle = ArrowPathStyle::curveLeft;
    Annotation bent = curved;
    bent.control = Point(200, 20);
    // A line with a curve style, which the model must leave without a control point.
    Annotation line = box(AnnotationKind::line, {100, 100}, {300, 100});
    line.pathStyle = ArrowPathStyle::curveRight;
    const Case cases[] = {
        {"curved without control", curved,
         InkStyle::bowControl({100, 100}, {300, 100}, ArrowPathStyle::curveLeft)},
        {"a bend of its own stays", bent, Point(200, 20)},
        {"straight", arrow({100, 100}, {300, 100}), std::nullopt},
        {"lines are left alone", line, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case adds to the same capture, so each check reads only the newest note at the
        // back.
        model().addAnnotation(c.note);
        // Expected controls come from InkStyle::bowControl itself, so the check ties the model to
        // that function rather than to fixed numbers.
        EXPECT_EQ(model().annotations().back().control, c.control);
    }
}

TEST_F(AppModelUndo, ACounterWithoutACaptureIsLaidOutFor800By600)
{
    // No present() here, so there is no capture and the model lays out against an 800 by 600
    // default.
    Annotation legacy = counter(1);
    legacy.end = legacy.start; // the older circle form: centre on its spot
    model().addAnnotation(legacy);
    Annotation expected = legacy;
    // Runs the same normalization on a copy to get the start and end the model must produce.
    NumberPin::normalizeCounterIfNeeded(expected, Size(800, 600));
    EXPECT_EQ(model().annotations().back().start, expected.start);
    EXPECT_EQ(model().annotations().back().end, expected.end);
    // Without this, a normalization that left the legacy end unchanged would make the two checks
    // above prove nothing.
    EXPECT_NE(expected.end, legacy.end);
}

TEST_F(AppModelUndo, TheAddedAnnotationIsSelectedAndOneUndoRemovesIt)
{
    present();
    // add() places one arrow first, so the undo below must remove only the second.
    add({arrow({10, 10}, {40, 40})});
    model().addAnnotation(arrow({50, 50}, {90, 90}));
    const QUuid added = model().annotations().back().id;
    EXPECT_EQ(model().selectedAnnotationIDs(), QSet<QUuid>{added});
    // One undo takes back only the addAnnotation step, leaving the first arrow.
    model().undo();
    EXPECT_EQ(model().annotations().size(), 1u);
}
