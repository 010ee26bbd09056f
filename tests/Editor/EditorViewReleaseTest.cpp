/*
 * Checks what the editor view does when a pointer gesture ends. It covers which short drags still
 * make a shape, what a plain click places or clears, when a click opens text for typing, how an
 * Alt click marks a colour region, how a marquee is sized, and how double clicks, interrupted
 * gestures and Escape leave things. Each test drives the view through the fixture's press, drag,
 * release and click helpers, which mostly take image points; toView and the helpers ending in At
 * work in view points. Afterwards the tests read the model, the undo depth and the view's gesture
 * state. Several tests repeat their steps for each entry in scales so the rules hold at every
 * zoom.
 */
#include "PointerFixture.h"

#include "Markup/AnnotationHitTest.h"

#include <QPainter>

namespace vintrel::testing {
namespace {

using K = AnnotationKind;

class EditorViewRelease : public PointerFixture {
protected:
    // Adds one text note reading "Note" from start to end, with its bubble on unless asked
    // otherwise, and returns its id; add returns the ids of the notes it adds, so front() is the
    // one added here.
    QUuid addText(Point start, Point end, bool bubble = true)
    {
        return add({Annotation{.kind = K::text,
                               .start = start,
                               .end = end,
                               .text = "Note",
                               .textBubble = bubble}})
            .front();
    }
};

TEST_F(EditorViewRelease, ShortArrowsAreDroppedAndOtherShortShapesKept)
{
    struct Case {
        EditorTool tool;
        double scale;
        double viewLength;
        bool kept;
    };
    // View length divided by scale gives image length, and only arrows have a minimum of 8 image
    // points, inclusive. So 10 at scale 2 is 5 and dropped, 8 at scale 1 is kept, 3.5 at scale 0.5
    // is 7 and dropped, and 4 at scale 0.5 is 8 and kept.
    const Case cases[] = {
        {EditorTool::arrow, 2, 10, false},    // 5 image points
        {EditorTool::rectangle, 2, 10, true}, // no minimum
        {EditorTool::arrow, 1, 8, true},      // exactly 8
        {EditorTool::arrow, 0.5, 3.5, false}, // 7 image points
        {EditorTool::arrow, 0.5, 4, true},    // 8 image points
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.tool) << " " << c.scale << " " << c.viewLength);
        setScale(c.scale);
        view().setTool(c.tool);
        const std::size_t before = model().annotations().size();
        // Each case starts 40 image points lower for every note already present, so the press does
        // not land on a shape an earlier case kept.
        const QPointF start = toView({20, 100 + before * 40.0});
        pressAt(start);
        dragAt(start + QPointF(c.viewLength, 0));
        releaseAt(start + QPointF(c.viewLength, 0));
        EXPECT_EQ(model().annotations().size(), before + (c.kept ? 1 : 0));
        // Kept or dropped, the release clears both the draft start and the remembered press point.
        EXPECT_FALSE(gesture().draftStart);
        EXPECT_FALSE(gesture().mouseDownView);
    }
}

TEST_F(EditorViewRelease, AClickOnEmptyCanvasPlacesOrClears)
{
    const QUuid rect = add({box(K::rectangle, {300, 20}, {380, 80})}).front();
    // Both halves run once per scale on the same model, so counters pile up and before grows with
    // each pass.
    for (std::size_t i = 0; i < std::size(scales); ++i) {
        SCOPED_TRACE(scales[i]);
        setScale(scales[i]);
        // A counter lands on the click, numbered after the highest.
        view().setTool(EditorTool::counter);
        const std::size_t before = model().annotations().size();
        // Spacing the clicks 120 image points apart keeps each one off the counters placed on
        // earlier passes.
        const Point at{60 + 120.0 * i, 150};
        click(at);
        ASSERT_EQ(model().annotations().size(), before + 1);
        const Annotation &counter = model().annotations().back();
        EXPECT_EQ(counter.kind, K::counter);
        expectNear(counter.start, at);
        // The counter's number equals the count of notes already there: on the first pass only the
        // rectangle exists, so it gets 1, then 2 on the next pass.
        EXPECT_EQ(counter.stepValue, std::int64_t(before));

        // A drawing tool that needs a drag clears the selection and the marquee.
        view().setTool(EditorTool::rectangle);
        model().setSelectedAnnotationIDs({rect});
        model().setMarqueeRect(Rect(10, 10, 50, 50));
        click({200, 250});
        EXPECT_TRUE(selection().isEmpty());
        EXPECT_FALSE(model().marqueeRect());
        // A click with a tool that needs a drag adds nothing, so the count stays one above before.
        EXPECT_EQ(model().annotations().size(), before + 1);
    }
}

TEST_F(EditorViewRelease, AClickOnASelectedTextOpensItForTyping)
{
    const QUuid text = addText({100, 150}, {220, 190});
    const QUuid other = add({box(K::rectangle, {300, 20}, {380, 80})}).front();

    // Near the box's top-left corner, which stays where it is when the box fits its text.
    model().setSelectedAnnotationIDs({other});
    // The first click on a text that is not selected only selects it; typing needs a second click
    // on the already selected text.
    click({115, 180});
    EXPECT_EQ(selection(), QSet<QUuid>{text});
    EXPECT_FALSE(view().editingText());

    click({115, 180});
    ASSERT_TRUE(view().editingText());
    EXPECT_EQ(view().editingText()->id, text);
    view().commitEditingText();

    // A drag of 3 points or more moves it instead.
    const Point before = note(text).start;
    press({115, 180});
    // 3 view points is 3 / scale image points, so this first move reaches the threshold at any
    // zoom. The press then turns into a move of the whole note by the press-to-release offset,
    // (10, -10).
    dragTo({115, 180 - 3 / layout().scale});
    dragTo({125, 170});
    release({125, 170});
    EXPECT_FALSE(view().editingText());
    expectNear(note(text).start, before + Point{10, -10});

    // A press elsewhere while typing commits the text first, then acts as a press there.
    click({125, 170});
    ASSERT_TRUE(view().editingText());
    view().setInlineTextDraft("Typed");
    // This point lies inside the other rectangle, so once "Typed" is committed the press selects
    // that rectangle.
    click({340, 50});
    EXPECT_FALSE(view().editingText());
    EXPECT_EQ(note(text).text, "Typed");
    EXPECT_EQ(selection(), QSet<QUuid>{other});
}

TEST_F(EditorViewRelease, AltClickMarksTheRegionOfSimilarColour)
{
    // A 100 x 50 block of red in the top-left of a white capture.
    QImage bitmap(400, 300, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::white);
    QPainter(&bitmap).fillRect(QRect(0, 0, 100, 50), Qt::red);
    // present hands the fixture a new capture and makeView builds a view over it, so the Alt click
    // samples this bitmap.
    present(Image::fromQImage(bitmap));
    makeView();
    const QUuid rect = add({box(K::rectangle, {300, 20}, {380, 80})}).front();

    struct Case {
        EditorTool tool;
        std::optional<Rect> marquee;
        bool keepsSelection;
        std::optional<QString> toast;
    };
    // The expected marquee is the red block. In image points it spans y 250 to 300 of the 300-high
    // capture, so y counts up from the bottom and the click at (20, 280) falls inside it; 100 by
    // 50 gives the 5000 px of the toast. With the crop tool the same Alt click marks nothing,
    // shows no toast and loses the selection.
    const Case cases[] = {
        {EditorTool::select, Rect(0, 250, 100, 50), true, QStringLiteral("Selected 5000 px")},
        {EditorTool::crop, std::nullopt, false, std::nullopt},
    };
    for (const Case &c : cases) {
        advance(2); // the last toast is gone
        view().setTool(c.tool);
        model().setSelectedAnnotationIDs({rect});
        model().setMarqueeRect(std::nullopt);
        click({20, 280}, Qt::AltModifier);
        EXPECT_EQ(model().marqueeRect(), c.marquee);
        EXPECT_EQ(selection().contains(rect), c.keepsSelection);
        EXPECT_EQ(view().toast(), c.toast);
    }
}

TEST_F(EditorViewRelease, AMarqueeRunsFromThePressToTheReleaseWhenLargeEnough)
{
    view().setTool(EditorTool::crop);
    struct Case {
        Point from;
        Point to;
        std::optional<Rect> marquee;
    };
    // A side of 2 image points is too small however long the other side is, while 2.5 by 2.5 is
    // enough. Corners given in reverse come back as a rectangle with positive size: (80, 90) to
    // (20, 30) becomes (20, 30) sized 60 by 60.
    const Case cases[] = {
        {{10, 10}, {12, 60}, std::nullopt},
        {{10, 10}, {60, 12}, std::nullopt},
        {{10, 10}, {12.5, 12.5}, Rect(10, 10, 2.5, 2.5)},
        {{80, 90}, {20, 30}, Rect(20, 30, 60, 60)},
    };
    for (double scale : scales) {
        setScale(scale);
        for (const Case &c : cases) {
            SCOPED_TRACE(scale);
            // A stale marquee is set first, so the too-small cases show that the release clears it
            // rather than leaving it in place.
            model().setMarqueeRect(Rect(1, 1, 5, 5));
            press(c.from);
            // The last drag is elsewhere: the release point decides.
            dragTo({200, 200});
            // The drag has set a marquee end, yet the release point still replaces it.
            EXPECT_TRUE(gesture().marqueeEnd);
            release(c.to);
            ASSERT_EQ(model().marqueeRect().has_value(), c.marquee.has_value());
            if (c.marquee) {
                expectNear(model().marqueeRect()->origin, c.marquee->origin, 1e-9);
                EXPECT_NEAR(model().marqueeRect()->width(), c.marquee->width(), 1e-9);
                EXPECT_NEAR(model().marqueeRect()->height(), c.marquee->height(), 1e-9);
            }
            // Both marquee corners are cleared once the release is handled.
            EXPECT_FALSE(gesture().marqueeStart);
            EXPECT_FALSE(gesture().marqueeEnd);
        }
    }
}

TEST_F(EditorViewRelease, AfterAReleaseDragsWaitForTheNextPress)
{
    const QUuid rect = add({box(K::rectangle, {50, 50}, {150, 150})}).front();
    model().setSelectedAnnotationIDs({rect});
    // drag presses, moves and releases, so the move is committed before the later moves arrive
    // with no button down.
    drag({60, 60}, {80, 80});
    const std::vector<Annotation> after = model().annotations();
    const std::size_t undo = undoDepth();
    dragTo({120, 120});
    dragTo({140, 140});
    // Moves after a release change no note, push no undo step, open no live edit and start no
    // draft.
    EXPECT_EQ(model().annotations(), after);
    EXPECT_EQ(undoDepth(), undo);
    EXPECT_FALSE(model().isLiveEditing());
    EXPECT_FALSE(gesture().draftStart);
}

TEST_F(EditorViewRelease, ADoubleClickOpensTextStraightensArrowsAndIgnoresEmptyCanvas)
{
    const QUuid text = addText({100, 150}, {220, 190});
    Annotation curved = arrow({250, 50}, {350, 50});
    curved.pathStyle = ArrowPathStyle::curveLeft;
    const auto ids =
        add({curved, arrow({250, 120}, {350, 120}), box(K::rectangle, {20, 20}, {60, 60})});
    // add returns the ids in the order the notes were given.
    const QUuid curvedID = ids[0], straightID = ids[1], rect = ids[2];

    for (double scale : scales) {
        SCOPED_TRACE(scale);
        setScale(scale);
        model().setSelectedAnnotationIDs({rect});
        // doubleClick takes view points, so toView maps each image point at the current scale.
        view().doubleClick(toView({120, 180}), layout());
        EXPECT_EQ(selection(), QSet<QUuid>{text});
        ASSERT_TRUE(view().editingText());
        EXPECT_EQ(view().editingText()->id, text);
        view().commitEditingText();

        std::size_t undo = undoDepth();
        view().doubleClick(toView({300, 120}), layout());
        EXPECT_EQ(selection(), QSet<QUuid>{straightID});
        // Double-clicking the straight arrow selects it and still records one undo step.
        EXPECT_EQ(undoDepth(), undo + 1); // even an arrow already straight

        // A double click at the curved arrow's bend apex makes it straight and clears its control
        // point.
        view().doubleClick(toView(AnnotationHitTest::bendApex(note(curvedID))), layout());
        EXPECT_EQ(note(curvedID).pathStyle, ArrowPathStyle::straight);
        EXPECT_FALSE(note(curvedID).control);

        undo = undoDepth();
        view().doubleClick(toView({30, 280}), layout());
        // On empty canvas the selection left by the last double click stays, with no undo step and
        // no typing.
        EXPECT_EQ(selection(), QSet<QUuid>{curvedID});
        EXPECT_EQ(undoDepth(), undo);
        EXPECT_FALSE(view().editingText());
        // Undoing the straightening brings the curve back, so the next scale finds a bend apex
        // again.
        model().undo();
    }
}

TEST_F(EditorViewRelease, AGestureWithoutItsReleaseEndsCleanly)
{
    const QUuid rect = add({box(K::rectangle, {50, 50}, {150, 150})}).front();
    view().show();
    QCoreApplication::processEvents();
    struct Case {
        const char *name;
        std::function<void()> interrupt;
    };
    // The third case interrupts nothing by itself; the next press is what ends the open gesture.
    const Case cases[] = {
        {"deactivation",
         [&] {
             QEvent event(QEvent::WindowDeactivate);
             QCoreApplication::sendEvent(&view(), &event);
         }},
        {"hiding", [&] { view().hide(); }},
        {"a new press", [&] {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Shown again because the hiding case leaves the view hidden.
        view().show();
        // A selection drag keeps its move and its undo step, and its live edit closes.
        view().setTool(EditorTool::select);
        model().setSelectedAnnotationIDs({rect});
        const Point before = note(rect).start;
        const std::size_t undo = undoDepth();
        press({60, 60});
        dragTo({80, 60});
        ASSERT_TRUE(model().isLiveEditing());
        c.interrupt();
        press({300, 250});
        EXPECT_FALSE(model().isLiveEditing());
        EXPECT_FALSE(gesture().isDraggingSelection);
        EXPECT_FALSE(gesture().dragHandle);
        // The 20-point move made before the interruption stays, as exactly one undo step.
        expectNear(note(rect).start, before + Point{20, 0});
        EXPECT_EQ(undoDepth(), undo + 1);
        // The new press starts clean: on empty canvas it arms an empty click, nothing more.
        EXPECT_TRUE(gesture().pendingEmptyClick);
        EXPECT_FALSE(gesture().pendingMove);
        release({300, 250});
        // Undoing the move puts the rectangle back, so the next case presses on it at the same
        // place.
        model().undo();

        // A draft is dropped.
        view().show();
        view().setTool(EditorTool::rectangle);
        const std::size_t count = model().annotations().size();
        press({200, 250});
        dragTo({250, 200});
        ASSERT_TRUE(gesture().draftStart);
        c.interrupt();
        // Deactivation and hiding drop the draft at once; in the third case only the next press
        // drops it.
        if (std::string(c.name) != "a new press") {
            EXPECT_FALSE(gesture().draftStart);
        }
        press({20, 290});
        EXPECT_FALSE(gesture().draftStart);
        release({20, 290});
        // Neither the dropped draft nor the click that follows it adds a rectangle.
        EXPECT_EQ(model().annotations().size(), count);
    }
}

TEST_F(EditorViewRelease, EscapeDropsADraftForTheRestOfItsDrag)
{
    view().setTool(EditorTool::rectangle);
    press({20, 280});
    dragTo({60, 250});
    ASSERT_TRUE(gesture().draftStart);
    // Escape is reported as handled and clears the draft at once.
    EXPECT_TRUE(type(Qt::Key_Escape));
    EXPECT_FALSE(gesture().draftStart);
    // Later moves of the same drag start no new draft, and the release commits nothing.
    dragTo({100, 200});
    EXPECT_FALSE(gesture().draftStart);
    release({100, 200});
    EXPECT_TRUE(model().annotations().empty());
}

} // namespace
} // namespace vintrel::testing
