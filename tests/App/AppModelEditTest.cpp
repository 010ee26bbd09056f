/*
 * Tests how the app model's edit operations change the capture, its markup, its image overlays,
 * the marquee and the undo history. Each test calls present() on the shared model fixture first
 * and then builds markup with helpers such as add, arrow and box; the worked numbers below take
 * the capture as 800 by 600 points with y running up. Crops, moves, duplicates, text commits and
 * canvas growth are checked for the coordinates they leave behind and for how many undo snapshots
 * each call adds. Growth widens the capture by the overhang plus 16 points, rounded up, and shifts
 * everything by the left and bottom pads.
 */
#include "support/ModelFixture.h"

#include "Markup/CanvasGrow.h"
#include "Markup/TextCallout.h"

using namespace vintrel;
using namespace vintrel::testing;

namespace {

using AppModelEdit = ModelFixture;

// Builds a text note the way a new one is placed: placeEmpty picks its corners from the top-left
// point and the default font size, then fit sizes the box to the text.
Annotation textNote(Point topLeft, const QString &text)
{
    Annotation note{.kind = AnnotationKind::text, .text = text};
    const auto corners = TextCallout::placeEmpty(topLeft, note.fontSize);
    note.start = corners.start;
    note.end = corners.end;
    TextCallout::fit(note);
    return note;
}

} // namespace

TEST_F(AppModelEdit, ACropThatCannotApplyChangesNothing)
{
    // Each case names a marquee that cropToMarquee must refuse, so the capture, the undo state and
    // the marquee all stay as they were.
    struct Case {
        const char *name;
        std::optional<Rect> marquee;
    };
    // "2 points wide inside the image" clips Rect(798, 10, 40, 100) at the 800-point right edge to
    // a 2-point width. A width of 2 is refused here while 2.5 is accepted in a later test, so the
    // limit lies between them.
    const Case cases[] = {
        {"no marquee", std::nullopt},
        {"2 points wide", Rect(10, 10, 2, 100)},
        {"2 points wide inside the image", Rect(798, 10, 40, 100)},
        {"wholly outside", Rect(900, 10, 50, 50)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Image original = present();
        model().setMarqueeRect(c.marquee);
        model().cropToMarquee();
        // isSameObject checks identity, not equal pixels, so a refused crop must not even copy the
        // image.
        EXPECT_TRUE(model().capturedImage()->isSameObject(original));
        EXPECT_FALSE(model().canUndo() || model().canUncrop());
        EXPECT_EQ(model().marqueeRect(), c.marquee);
        EXPECT_EQ(model().canvasFitNonce(), 0);
    }
    // Without a capture.
    present();
    // The marquee is set after the capture is removed, so the crop has a rectangle to work with
    // but nothing to cut.
    model().setCapturedImage(std::nullopt);
    model().setMarqueeRect(Rect(0, 0, 50, 50));
    model().cropToMarquee();
    EXPECT_FALSE(model().canUndo());
    EXPECT_TRUE(model().marqueeRect());
}

TEST_F(AppModelEdit, ACropMovesMarkupIntoTheNewImage)
{
    present();
    Annotation bent = arrow({120, 60}, {180, 90});
    bent.control = Point(150, 100);
    // The arrow lies inside the crop, the first box lies wholly outside it, the second box
    // straddles its bottom-left corner, and the flat line lies inside it.
    const auto ids = add({bent, box(AnnotationKind::rectangle, {500, 400}, {600, 500}),
                          box(AnnotationKind::rectangle, {50, 40}, {150, 100}),
                          box(AnnotationKind::line, {150, 120}, {250, 120})});
    model().setImageOverlays({ImageOverlay{.image = solidImage(30, 30), .origin = {90, 60}},
                              ImageOverlay{.image = solidImage(30, 30), .origin = {500, 300}}});
    const QUuid droppedOverlay = model().imageOverlays().front().id;
    model().setSelectedAnnotationIDs({ids[0], ids[1]});
    // Every point is shifted by the marquee origin (100, 50): the arrow start (120, 60) becomes
    // (20, 10), its control (150, 100) becomes (50, 50), and the straddling box keeps its negative
    // corner (-50, -10).
    model().setMarqueeRect(Rect(100, 50, 300, 200));
    model().cropToMarquee();

    AppModel &m = model();
    EXPECT_EQ(m.capturedImage()->size(), Size(300, 200));
    // Only the box at (500, 400)–(600, 500) is dropped, so three notes remain.
    ASSERT_EQ(m.annotations().size(), 3u);
    EXPECT_EQ(note(ids[0]).start, Point(20, 10));
    EXPECT_EQ(note(ids[0]).end, Point(80, 40));
    EXPECT_EQ(note(ids[0]).control, Point(50, 50));
    EXPECT_EQ(note(ids[2]).start, Point(-50, -10));
    EXPECT_EQ(note(ids[2]).end, Point(50, 50));
    EXPECT_EQ(note(ids[3]).start, Point(50, 70)) << "a flat line inside stays";
    ASSERT_EQ(m.imageOverlays().size(), 1u);
    // The overlay left has a different id from the first one, and its origin (500, 300) less the
    // marquee origin (100, 50) gives (400, 250).
    EXPECT_NE(m.imageOverlays().front().id, droppedOverlay);
    EXPECT_EQ(m.imageOverlays().front().origin, Point(400, 250));
    EXPECT_FALSE(m.marqueeRect());
    // A successful crop bumps canvasFitNonce from 0 to 1 and clears the marquee.
    EXPECT_EQ(m.canvasFitNonce(), 1);
    // The selection keeps every id, including ids[1], whose note the crop dropped.
    EXPECT_EQ(m.selectedAnnotationIDs(), (QSet<QUuid>{ids[0], ids[1]}));

    // A single undo brings back all four notes and both overlays, so the crop is one step, but it
    // does not bring back the marquee.
    model().undo();
    EXPECT_EQ(m.annotations().size(), 4u);
    EXPECT_EQ(m.imageOverlays().size(), 2u);
    EXPECT_FALSE(m.marqueeRect());
}

TEST_F(AppModelEdit, AMarqueePastTheEdgeIsClippedAndSmallCropsWork)
{
    present();
    // The marquee runs 200 points past both the right and the top edge, so it is clipped to 800 −
    // 700 by 600 − 500, which is 100 by 100.
    model().setMarqueeRect(Rect(700, 500, 300, 300));
    model().cropToMarquee();
    EXPECT_EQ(model().capturedImage()->size(), Size(100, 100));
    model().setMarqueeRect(Rect(10, 10, 2.5, 2.5));
    model().cropToMarquee();
    EXPECT_EQ(model().capturedImage()->size(), Size(2.5, 2.5));
}

TEST_F(AppModelEdit, MovingTheSelection)
{
    present();
    Annotation bent = arrow({100, 100}, {200, 150});
    bent.control = Point(150, 180);
    const auto ids = add({bent, arrow({300, 300}, {320, 320})});
    // The random id in the selection names no note and is ignored. The move adds (10, -5) to the
    // start, the end and the control point.
    model().setSelectedAnnotationIDs({ids[0], QUuid::createUuid()});
    model().moveSelected({10, -5});
    EXPECT_EQ(note(ids[0]).start, Point(110, 95));
    EXPECT_EQ(note(ids[0]).end, Point(210, 145));
    EXPECT_EQ(note(ids[0]).control, Point(160, 175));
    EXPECT_EQ(note(ids[1]).start, Point(300, 300));
    // Arrow-key nudges are a step each.
    const std::size_t steps = model().undoSnapshots().size();
    model().moveSelected({1, 0});
    model().moveSelected({1, 0});
    // Two calls add two snapshots, so consecutive small moves are not merged into one.
    EXPECT_EQ(model().undoSnapshots().size(), steps + 2);

    model().setSelectedAnnotationIDs({});
    model().moveSelected({5, 5});
    // With an empty selection, moveSelected leaves the undo history alone.
    EXPECT_EQ(model().undoSnapshots().size(), steps + 2);
}

TEST_F(AppModelEdit, MovingPastAnEdgeGrowsThatSide)
{
    present();
    const auto ids = add(
        {box(AnnotationKind::rectangle, {700, 300}, {780, 350}), arrow({100, 300}, {150, 350})});
    model().setImageOverlays({ImageOverlay{.image = solidImage(10, 10), .origin = {5, 5}}});
    // coverageBox is the area a note counts for growth, which can be wider than its corners once
    // the stroke is included, so the test derives its overhang from it and not from x = 780.
    const Rect covered = CanvasGrow::coverageBox(note(ids[0]), Size(800, 600));
    model().setSelectedAnnotationIDs({ids[0]});
    model().moveSelected({50, 0}); // the box now passes the right edge
    const double overhang = covered.maxX() + 50 - 800;
    // The canvas grows by the overhang plus a 16-point pad, rounded up. Growing to the right moves
    // nothing, as the unselected arrow shows.
    EXPECT_EQ(model().capturedImage()->size(), Size(800 + std::ceil(overhang + 16), 600));
    EXPECT_EQ(note(ids[1]).start, Point(100, 300)) << "no left pad, nothing moves";

    present();
    const auto left = add({box(AnnotationKind::rectangle, {100, 300}, {200, 350})});
    const Rect leftBox = CanvasGrow::coverageBox(note(left[0]), Size(800, 600));
    model().setSelectedAnnotationIDs({left[0]});
    // Moving by −minX − 3 puts the box 3 points past the left edge, so the new width is 800 + 3 +
    // 16 = 819.
    model().moveSelected({-leftBox.minX() - 3, 0}); // 3 points past the left edge
    EXPECT_EQ(model().capturedImage()->size(), Size(819, 600));
    // Growing on the left shifts every note right by that 19-point pad.
    EXPECT_EQ(note(left[0]).start.x, 100 - leftBox.minX() - 3 + 19);
}

TEST_F(AppModelEdit, DeletingAndDuplicating)
{
    present();
    const auto ids = add({arrow({100, 100}, {150, 150}), arrow({200, 200}, {250, 250}),
                          arrow({300, 300}, {350, 350})});
    model().setSelectedAnnotationIDs({ids[0], ids[2]});
    // Duplicates go to the end of the list shifted by (12, 12), and the selection moves to the
    // copies.
    model().duplicateSelected();
    AppModel &m = model();
    ASSERT_EQ(m.annotations().size(), 5u);
    const Annotation &a = m.annotations()[3];
    const Annotation &b = m.annotations()[4];
    EXPECT_EQ(a.start, Point(112, 112));
    EXPECT_EQ(b.start, Point(312, 312));
    EXPECT_NE(a.id, ids[0]);
    EXPECT_EQ(m.selectedAnnotationIDs(), (QSet<QUuid>{a.id, b.id}));
    // Duplicating the copy gives (112, 112) + (12, 12) = (124, 124) at index 5, since the list now
    // holds 7 notes.
    model().duplicateSelected();
    EXPECT_EQ(m.annotations()[5].start, Point(124, 124));

    model().setSelectedAnnotationIDs({ids[1]});
    model().deleteSelected();
    EXPECT_EQ(m.annotations().size(), 6u);
    EXPECT_TRUE(m.selectedAnnotationIDs().isEmpty());
    model().undo();
    EXPECT_EQ(m.annotations().size(), 7u);

    // A selection that names nothing still takes its step.
    const std::size_t steps = m.undoSnapshots().size();
    model().setSelectedAnnotationIDs({QUuid::createUuid()});
    // Selections that name only unknown ids still add one snapshot each for delete and for
    // duplicate, change no notes, and leave the selection empty.
    model().deleteSelected();
    model().setSelectedAnnotationIDs({QUuid::createUuid()});
    model().duplicateSelected();
    EXPECT_EQ(m.undoSnapshots().size(), steps + 2);
    EXPECT_EQ(m.annotations().size(), 7u);
    EXPECT_TRUE(m.selectedAnnotationIDs().isEmpty());
}

TEST_F(AppModelEdit, ADuplicatePastTheEdgeIsUndoneWithItsGrowth)
{
    const Image original = present();
    // The copy, shifted 12 points, would reach x = 802 and y = 602, past the right and top edges
    // of the 800 by 600 capture, so duplicating grows the canvas.
    const auto ids = add({box(AnnotationKind::rectangle, {700, 500}, {790, 590})});
    model().setSelectedAnnotationIDs({ids[0]});
    model().duplicateSelected();
    ASSERT_FALSE(model().capturedImage()->isSameObject(original));
    model().undo();
    // Undoing the duplicate restores the very image object from before the growth, not just its
    // size.
    EXPECT_TRUE(model().capturedImage()->isSameObject(original));
    EXPECT_EQ(model().annotations().size(), 1u);
}

TEST_F(AppModelEdit, CommittingText)
{
    present();
    const auto ids = add({textNote({100, 400}, "x"), arrow({300, 300}, {320, 320})});
    model().setSelectedAnnotationIDs({ids[0]});
    // The committed text is trimmed of leading and trailing whitespace, takes the new font size,
    // and its box is refitted the same way expected is built below.
    model().updateText(ids[0], QStringLiteral("  two words \n"), 24);
    Annotation expected = textNote({100, 400}, "x");
    expected.text = QStringLiteral("two words");
    expected.fontSize = 24;
    TextCallout::fit(expected);
    EXPECT_EQ(note(ids[0]).text, "two words");
    EXPECT_EQ(note(ids[0]).fontSize, 24);
    EXPECT_EQ(note(ids[0]).start, expected.start);
    EXPECT_EQ(note(ids[0]).end, expected.end);

    for (const QString blank : {"", "   ", "\n", "\u2028 \t"}) {
        SCOPED_TRACE(blank.toStdString());
        model().setSelectedAnnotationIDs({ids[0]});
        // Committing blank text deletes the note and clears the selection; undo brings it back
        // with its last committed text.
        model().updateText(ids[0], blank, 24);
        EXPECT_EQ(model().annotations().size(), 1u);
        EXPECT_TRUE(model().selectedAnnotationIDs().isEmpty());
        model().undo();
        EXPECT_EQ(note(ids[0]).text, "two words");
    }

    const std::size_t steps = model().undoSnapshots().size();
    // An unknown id makes no snapshot.
    model().updateText(QUuid::createUuid(), QStringLiteral("x"), 18);
    EXPECT_EQ(model().undoSnapshots().size(), steps);
    model().updateText(ids[0], QStringLiteral("two words"), 24);
    EXPECT_EQ(model().undoSnapshots().size(), steps + 1) << "an unchanged text still commits";
}

TEST_F(AppModelEdit, ACommitPastTheEdgeGrowsTheCanvas)
{
    present();
    const auto ids = add({textNote({100, 60}, "a")});
    // The box keeps its width and wraps, so a long text reaches down past the bottom edge.
    model().updateText(ids[0], QStringLiteral("many words ").repeated(12), 18);
    EXPECT_GT(model().capturedImage()->size().height, 600);
}

TEST_F(AppModelEdit, LiveFitsKeepTheTextAsTyped)
{
    present();
    const auto ids = add({textNote({100, 400}, "a"), arrow({300, 300}, {320, 320})});
    const std::size_t steps = model().undoSnapshots().size();
    // A live fit keeps the trailing space and newline untrimmed and adds no undo step.
    model().liveFitText(ids[0], QStringLiteral("typed \n"));
    EXPECT_EQ(note(ids[0]).text, "typed \n");
    EXPECT_EQ(model().undoSnapshots().size(), steps);
    const Annotation before = note(ids[1]);
    // ids[1] is an arrow, so live fitting it changes nothing.
    model().liveFitText(ids[1], QStringLiteral("x"));
    EXPECT_EQ(note(ids[1]), before);
}

TEST_F(AppModelEdit, RenumberingCounters)
{
    present();
    const auto counter = [](std::int64_t step) {
        return Annotation{
            .kind = AnnotationKind::counter, .start = {50, 50}, .end = {90, 90}, .stepValue = step};
    };
    const std::size_t before = model().undoSnapshots().size();
    model().reassignCounterSteps();
    EXPECT_EQ(model().undoSnapshots().size(), before) << "no counter, no step";

    // The counters start at 4, 4 and 9, with arrows between them; renumbering follows list order
    // and skips the arrows, giving 1, 2 and 3.
    add({counter(4), arrow({1, 1}, {5, 5}), counter(4), arrow({1, 1}, {5, 5}),
         arrow({1, 1}, {5, 5}), counter(9)});
    model().reassignCounterSteps();
    const auto &a = model().annotations();
    EXPECT_EQ(a[0].stepValue, 1);
    EXPECT_EQ(a[2].stepValue, 2);
    EXPECT_EQ(a[5].stepValue, 3);
    const std::size_t steps = model().undoSnapshots().size();
    // A renumber that changes no value still adds a step.
    model().reassignCounterSteps();
    EXPECT_EQ(model().undoSnapshots().size(), steps + 1);
}

TEST_F(AppModelEdit, GrowthPadsOnlyWhereCountingMarkupPasses)
{
    struct Case {
        const char *name;
        Annotation note;
        bool grows;
    };
    // Conceal patches, spotlights, rulers and magnifiers are excluded from growth even when they
    // pass an edge; the oval reaches y = 650, past the top of the 600-point capture, and is the
    // only case that grows.
    const Case cases[] = {
        {"a conceal patch", box(AnnotationKind::conceal, {700, 100}, {900, 200}), false},
        {"a spotlight", box(AnnotationKind::spotlight, {-50, 100}, {50, 200}), false},
        {"a ruler", box(AnnotationKind::ruler, {100, -40}, {100, 200}), false},
        {"a magnifier", box(AnnotationKind::magnifier, {100, 560}, {200, 660}), false},
        {"inside", box(AnnotationKind::rectangle, {100, 100}, {200, 200}), false},
        {"an oval past the top", box(AnnotationKind::oval, {100, 500}, {200, 650}), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        present();
        model().setAnnotations({c.note});
        EXPECT_EQ(model().growCanvasToFitMarkup(), c.grows);
        EXPECT_EQ(model().canvasFitNonce(), c.grows ? 1 : 0);
        // The nonce is reset so the next case can expect 0 or 1 again.
        model().setCanvasFitNonce(0);
    }
}

TEST_F(AppModelEdit, GrowthMovesEverythingByTheLeftAndBottomPads)
{
    struct Case {
        const char *name;
        double left, bottom, top, right; // how far the box passes each edge
        Size grown;
        Point shift;
    };
    // For "left 0.2, top 5" the stroke covers x from -0.2 and y up to 605, so the width becomes
    // 800 + ceil(0.2 + 16) = 817 and the height 600 + ceil(5 + 16) = 621. Only the 17-point left
    // pad shifts. For "bottom 10", ceil(10 + 16) = 26 gives a height of 626 and a shift up of 26.
    const Case cases[] = {
        {"left 0.2, top 5", 0.2, 0, 5, 0, {817, 621}, {17, 0}},
        {"bottom 10", 0, 10, 0, 0, {800, 626}, {0, 26}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        present();
        // A freehand stroke with width 1 covers its points plus 1 point on every side.
        Annotation stroke{.kind = AnnotationKind::freehand, .lineWidth = 1};
        stroke.start = Point(1 - c.left, 1 - c.bottom);
        stroke.end = Point(799 + c.right, 599 + c.top);
        stroke.points = {stroke.start, stroke.end};
        const Annotation conceal = box(AnnotationKind::conceal, {300, 300}, {340, 340});
        model().setAnnotations({stroke, conceal});
        model().setImageOverlays({ImageOverlay{.image = solidImage(5, 5), .origin = {10, 10}}});
        // The marquee's negative height must come through the shift with its size unchanged.
        model().setMarqueeRect(Rect(20, 30, 40, -20));
        const QSet<QUuid> selection{conceal.id};
        model().setSelectedAnnotationIDs(selection);

        ASSERT_TRUE(model().growCanvasToFitMarkup());
        EXPECT_EQ(model().capturedImage()->size(), c.grown);
        EXPECT_EQ(note(conceal.id).start, Point(300, 300) + c.shift) << "every kind moves";
        EXPECT_EQ(model().imageOverlays().front().origin, Point(10, 10) + c.shift);
        EXPECT_EQ(model().marqueeRect(), Rect(20 + c.shift.x, 30 + c.shift.y, 40, -20));
        EXPECT_EQ(model().selectedAnnotationIDs(), selection);
        // canUndo stays false, so the growth is not an undo step.
        EXPECT_FALSE(model().canUndo()) << "the growth takes no step of its own";
    }
}

TEST_F(AppModelEdit, AGrownShotIsStoredOnlyWhileItsEntryIsListed)
{
    // settle comes before present here, as in the store tests of the preview file, so that growth
    // saves are counted against a settled store.
    settle();
    present();
    model().setAnnotations({arrow({700, 300}, {900, 300})});
    const int before = int(store().saves.size());
    // The arrow reaches x = 900, so the canvas grows and exactly one save follows, and the front
    // history entry takes the grown image together with the current markup.
    model().growCanvasToFitMarkup();
    EXPECT_EQ(int(store().saves.size()), before + 1);
    EXPECT_TRUE(model().history().front().image.isSameObject(*model().capturedImage()));
    EXPECT_EQ(model().history().front().annotations, model().annotations());

    model().setHistory({});
    // After the history is emptied, and again with the history disabled, persistGrownShot saves
    // nothing.
    model().persistGrownShot(*model().capturedImage());
    model().setHistoryEnabled(false);
    present();
    model().persistGrownShot(*model().capturedImage());
    EXPECT_EQ(int(store().saves.size()), before + 1);
}
