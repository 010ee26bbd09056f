/*
 * Drives the editor view with synthetic pointer presses, drags and releases, and checks the
 * gesture state, selection, drawn notes and undo steps they produce. Each test repeats its cases
 * at every fixture scale. Targets are written in image coordinates and converted through toView,
 * so view-space thresholds and image-space results can both be checked; view y grows downward
 * while image y grows upward. A press only arms a gesture (pending move, empty click, text edit,
 * bend or marquee). A drag past the threshold turns it into a live edit, and the release commits
 * one undo step. Cases end with cancelGesture or undo so every scale starts from the same notes.
 */
#include "PointerFixture.h"

#include "Markup/AnnotationHitTest.h"
#include "Markup/TextCallout.h"

namespace vintrel::testing {
namespace {

using K = AnnotationKind;
using Handle = AnnotationHitTest::Handle;

// Two overlapping boxes (b over a), an arrow, a line and a text note.
class EditorViewPointer : public PointerFixture {
protected:
    void SetUp() override
    {
        // The base setup runs first so the view and model exist before notes are added.
        PointerFixture::SetUp();
        Annotation text{.kind = K::text, .start = {250, 200}, .end = {350, 240}, .text = "Hi"};
        // a spans (50, 50)–(150, 150) and b spans (100, 100)–(200, 200); their overlap is where
        // the stacking order matters.
        const auto ids =
            add({box(K::rectangle, {50, 50}, {150, 150}), box(K::rectangle, {100, 100}, {200, 200}),
                 arrow({250, 50}, {350, 50}), box(K::line, {250, 100}, {350, 100}), text});
        a = ids[0];
        b = ids[1];
        arrowID = ids[2];
        lineID = ids[3];
        textID = ids[4];
    }
    // Ids of the five notes, in the order they were added.
    QUuid a, b, arrowID, lineID, textID;
};

TEST_F(EditorViewPointer, APressSelectsTogglesOrGrabsAndArmsTheGesture)
{
    constexpr auto none = Qt::NoModifier;
    struct Case {
        const char *name;
        QSet<QUuid> before;
        EditorTool tool;
        Point at;
        Qt::KeyboardModifiers modifiers;
        QSet<QUuid> after;
        bool move, emptyClick, textEdit, bending, marquee;
        std::optional<QUuid> target;
        std::optional<Handle> handle;
    };
    // Every case runs at each scale, which shows that hit testing works in image coordinates
    // whatever the zoom.
    for (double scale : scales) {
        setScale(scale);
        // Points are chosen by geometry: (20, 280) hits nothing, (75, 75) lies only in a, (175,
        // 175) only in b, (150, 150) is a's south-east corner inside b, (280, 50) and (280, 100)
        // are on the arrow and line shafts, and (300, 220) is inside the text. Shift on a selected
        // note drops it without arming a move, Ctrl adds an unselected note and does arm one, and
        // Alt bends only the arrow, not the line.
        const Case cases[] = {
            {"empty, select tool",
             {},
             EditorTool::select,
             {20, 280},
             none,
             {},
             false,
             true,
             false,
             false,
             true,
             {},
             {}},
            {"empty, drawing tool",
             {a},
             EditorTool::rectangle,
             {20, 280},
             none,
             {a},
             false,
             true,
             false,
             false,
             false,
             {},
             {}},
            {"unselected note",
             {},
             EditorTool::select,
             {75, 75},
             none,
             {a},
             true,
             false,
             false,
             false,
             false,
             a,
             {}},
            {"shift on a selected note",
             {a, b},
             EditorTool::select,
             {75, 75},
             Qt::ShiftModifier,
             {b},
             false,
             false,
             false,
             false,
             false,
             {},
             {}},
            {"ctrl on an unselected note",
             {a},
             EditorTool::select,
             {175, 175},
             Qt::ControlModifier,
             {a, b},
             true,
             false,
             false,
             false,
             false,
             b,
             {}},
            {"member of a group",
             {a, b},
             EditorTool::select,
             {75, 75},
             none,
             {a, b},
             true,
             false,
             false,
             false,
             false,
             a,
             {}},
            {"handle under another note",
             {a},
             EditorTool::select,
             {150, 150},
             none,
             {a},
             true,
             false,
             false,
             false,
             false,
             a,
             Handle::resize(ResizeAnchor::southEast)},
            {"alt on an arrow",
             {},
             EditorTool::select,
             {280, 50},
             Qt::AltModifier,
             {arrowID},
             true,
             false,
             false,
             true,
             false,
             arrowID,
             {}},
            {"alt on a line",
             {},
             EditorTool::select,
             {280, 100},
             Qt::AltModifier,
             {lineID},
             true,
             false,
             false,
             false,
             false,
             lineID,
             {}},
            {"selected text",
             {textID},
             EditorTool::select,
             {300, 220},
             none,
             {textID},
             true,
             false,
             true,
             false,
             false,
             textID,
             {}},
            {"unselected text",
             {a},
             EditorTool::select,
             {300, 220},
             none,
             {textID},
             true,
             false,
             false,
             false,
             false,
             textID,
             {}},
            {"a note under a drawing tool",
             {a},
             EditorTool::arrow,
             {175, 175},
             none,
             {b},
             true,
             false,
             false,
             false,
             false,
             b,
             {}},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << " at scale " << scale);
            view().setTool(c.tool);
            model().setSelectedAnnotationIDs(c.before);
            // Only the press is sent, so everything checked is what the press alone arms.
            press(c.at, c.modifiers);
            const CanvasGestureState &g = gesture();
            EXPECT_EQ(selection(), c.after);
            EXPECT_EQ(g.pendingMove, c.move);
            EXPECT_EQ(g.pendingEmptyClick, c.emptyClick);
            EXPECT_EQ(g.pendingTextEdit, c.textEdit);
            EXPECT_EQ(g.isBending, c.bending);
            EXPECT_EQ(g.marqueeStart.has_value(), c.marquee);
            EXPECT_EQ(g.dragTargetID, c.target);
            EXPECT_EQ(g.dragHandle, c.handle);
            // The press point is stored in view coordinates, matching toView of the image point at
            // this scale.
            EXPECT_EQ(g.mouseDownView, toView(c.at));
            // Only an armed move records a last move point, in image coordinates near the press.
            if (c.move)
                expectNear(*g.dragMoveLast, c.at);
            // No selection drag or draft starts before the pointer moves.
            EXPECT_FALSE(g.isDraggingSelection);
            EXPECT_FALSE(g.draftStart);
            // Clears the armed gesture so the next case starts with none.
            view().cancelGesture();
        }
    }
}

TEST_F(EditorViewPointer, ThreeViewPointsFromThePressMakeADrag)
{
    // A drawing tool is used so a drag draws a rectangle and a click draws nothing.
    view().setTool(EditorTool::rectangle);
    for (double scale : scales) {
        SCOPED_TRACE(scale);
        setScale(scale);
        const std::size_t before = model().annotations().size();
        // The start is in empty space, and the offsets below are in view points, so the threshold
        // is the same at every scale.
        const QPointF start = toView({30, 280});
        // 2.9 points away and released: a click, which draws nothing here.
        pressAt(start);
        // 2.9 view points is under the threshold, so no drag is flagged.
        dragAt(start + QPointF(2.9, 0));
        EXPECT_FALSE(gesture().didMouseDrag);
        releaseAt(start + QPointF(2.9, 0));
        EXPECT_EQ(model().annotations().size(), before);

        pressAt(start);
        // 3 view points reaches it, and the drag starts a draft at the press.
        dragAt(start + QPointF(0, 3));
        EXPECT_TRUE(gesture().didMouseDrag);
        ASSERT_TRUE(gesture().draftStart);
        // Coming back near the press keeps the drag going.
        dragAt(start + QPointF(1, 1));
        EXPECT_TRUE(gesture().didMouseDrag);
        dragAt(start + QPointF(40, 30));
        releaseAt(start + QPointF(40, 30));
        ASSERT_EQ(model().annotations().size(), before + 1);
        const Annotation &drawn = model().annotations().back();
        EXPECT_EQ(drawn.kind, K::rectangle);
        expectNear(drawn.start, {30, 280});
        // 40 view points right and 30 down become 40/scale and 30/scale image units, with y
        // decreasing because image y points up; a scale of 2 would give (50, 265).
        expectNear(drawn.end, {30 + 40 / scale, 280 - 30 / scale});
        // Undo removes the rectangle so the next scale starts from the same count.
        model().undo();
    }
}

TEST_F(EditorViewPointer, ABodyDragMovesTheSelectionInOneLiveEditAndOneUndoStep)
{
    view().setTool(EditorTool::arrow); // a drag on a note moves it, whatever the tool
    for (double scale : scales) {
        SCOPED_TRACE(scale);
        setScale(scale);
        // a and the line are both selected, and pressing on a moves both together.
        model().setSelectedAnnotationIDs({a, lineID});
        const Annotation aBefore = note(a);
        const Annotation lineBefore = note(lineID);
        const std::size_t count = model().annotations().size();
        // undoDepth is recorded to show the whole drag adds exactly one step.
        const std::size_t undo = undoDepth();

        const QPointF start = toView({75, 75});
        pressAt(start);
        // The first drag past the threshold opens a live edit and marks the selection as being
        // dragged.
        dragAt(start + QPointF(20, 10));
        EXPECT_TRUE(model().isLiveEditing());
        EXPECT_TRUE(gesture().isDraggingSelection);
        dragAt(start + QPointF(40, 20));
        releaseAt(start + QPointF(40, 20));

        // The pointer moved (40, 20) view points, which is 40/scale right and 20/scale up in image
        // units.
        const Point moved{40 / scale, -20 / scale};
        expectNear(note(a).start, aBefore.start + moved);
        expectNear(note(lineID).end, lineBefore.end + moved);
        EXPECT_EQ(model().annotations().size(), count);
        // Several drag events still commit one undo step, and the live edit ends on release.
        EXPECT_EQ(undoDepth(), undo + 1);
        EXPECT_FALSE(model().isLiveEditing());
        EXPECT_EQ(selection(), (QSet<QUuid>{a, lineID}));
        // Release clears the press point and the drag flag.
        EXPECT_FALSE(gesture().mouseDownView);
        EXPECT_FALSE(gesture().isDraggingSelection);
        // Undo puts both notes back for the next scale.
        model().undo();
    }
}

TEST_F(EditorViewPointer, ADragBackToThePressKeepsTheNotesButRecordsItsSteps)
{
    model().setSelectedAnnotationIDs({a});
    const Annotation before = note(a);
    const std::size_t undo = undoDepth();
    const QPointF start = toView({75, 75});
    pressAt(start);
    // Out by 10 and back: the note ends where it began, yet the gesture still records one step.
    dragAt(start + QPointF(10, 0));
    dragAt(start);
    releaseAt(start);
    EXPECT_EQ(note(a).start, before.start);
    EXPECT_EQ(undoDepth(), undo + 1);

    // A step that starts back on the press point takes a snapshot again.
    pressAt(start);
    dragAt(start + QPointF(10, 0));
    dragAt(start);
    dragAt(start + QPointF(0, 10));
    releaseAt(start + QPointF(0, 10));
    // One step comes from the first gesture and two from this one: the move out, and the move out
    // again after returning to the press point.
    EXPECT_EQ(undoDepth(), undo + 3);
}

TEST_F(EditorViewPointer, HandlesResizeReshapeAndBend)
{
    constexpr auto none = Qt::NoModifier;
    struct Case {
        const char *name;
        QSet<QUuid> before;
        Point from;
        Point to;
        Qt::KeyboardModifiers pressModifiers;
        Qt::KeyboardModifiers dragModifiers;
        // Runs after the release to check the result of its case. It captures the fixture by
        // reference, so ids and notes are read at that moment.
        std::function<void()> check;
    };
    for (double scale : scales) {
        setScale(scale);
        // a's corner (150, 50) dragged to (190, 70) widens a by 40 to 140 and moves the edge at y
        // 50 to 70, leaving a height of 150 − 70 = 80. The body drag holds Shift only while
        // dragging and still applies the full (25, −5) offset, taking a from (50, 50)–(150, 150)
        // to (75, 45)–(175, 145). The selected arrow's bend diamond sits at (300, 50); unselected,
        // Alt on the shaft bends it instead.
        const Case cases[] = {
            {"end of an unselected arrow",
             {},
             {350, 50},
             {360, 80},
             none,
             none,
             [&] {
                 EXPECT_EQ(selection(), QSet<QUuid>{arrowID});
                 expectNear(note(arrowID).end, {360, 80});
                 expectNear(note(arrowID).start, {250, 50});
             }},
            {"corner",
             {a},
             {150, 50},
             {190, 70},
             none,
             none,
             [&] {
                 const Rect r = ImageGeometry::normalizedRect(note(a).start, note(a).end);
                 EXPECT_NEAR(r.width(), 140, 1e-6);
                 EXPECT_NEAR(r.height(), 80, 1e-6);
             }},
            {"corner with shift",
             {a},
             {150, 50},
             {190, 70},
             Qt::ShiftModifier,
             Qt::ShiftModifier,
             [&] {
                 const Rect r = ImageGeometry::normalizedRect(note(a).start, note(a).end);
                 EXPECT_NEAR(r.width(), r.height(), 1e-6);
             }},
            {"body with shift",
             {a},
             {75, 75},
             {100, 70},
             none,
             Qt::ShiftModifier,
             [&] {
                 expectNear(note(a).start, {75, 45});
                 expectNear(note(a).end, {175, 145});
             }},
            {"bend diamond",
             {arrowID},
             {300, 50},
             {300, 80},
             none,
             none,
             [&] {
                 expectNear(AnnotationHitTest::bendApex(note(arrowID)), {300, 80}, 1e-3);
             }},
            {"alt on the shaft",
             {},
             {270, 50},
             {290, 70},
             Qt::AltModifier,
             Qt::AltModifier,
             [&] {
                 expectNear(AnnotationHitTest::bendApex(note(arrowID)), {290, 70}, 1e-3);
             }},
            {"callout tail",
             {textID},
             TextCallout::resolvedTail(note(textID)),
             {280, 150},
             none,
             none,
             [&] {
                 expectNear(*note(textID).control, {280, 150});
             }},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << " at scale " << scale);
            // Saved so undo can be shown to restore every note exactly.
            const std::vector<Annotation> saved = model().annotations();
            model().setSelectedAnnotationIDs(c.before);
            const std::size_t undo = undoDepth();
            press(c.from, c.pressModifiers);
            // A point halfway along is passed through before the final position, so the pointer
            // moves in two drag steps.
            dragTo({(c.from.x + c.to.x) / 2, (c.from.y + c.to.y) / 2}, c.dragModifiers);
            dragTo(c.to, c.dragModifiers);
            release(c.to, c.dragModifiers);
            c.check();
            // Each handle gesture commits exactly one undo step and ends the live edit.
            EXPECT_EQ(undoDepth(), undo + 1);
            EXPECT_FALSE(model().isLiveEditing());
            // Undo restores the saved notes so each case starts from SetUp's layout.
            model().undo();
            EXPECT_EQ(model().annotations(), saved);
        }
    }
}

} // namespace
} // namespace vintrel::testing
