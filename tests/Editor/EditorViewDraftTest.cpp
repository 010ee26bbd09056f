/*
 * Checks the pointer gesture before release: the draft kept in CanvasGestureState as press, drag
 * and release arrive, clearing the selection, Alt freezing and bending an arrow, Shift read from
 * the keyboard rather than the event, and path points thinned by screen distance. The pointer
 * fixture's press, dragTo, release and setScale drive the view at each scale.
 */
#include "PointerFixture.h"

namespace vintrel::testing {
namespace {

using K = AnnotationKind;

using EditorViewDraft = PointerFixture;

TEST_F(EditorViewDraft, ADraftClearsTheSelectionAndCommitsOnRelease)
{
    const QUuid a = add({box(K::rectangle, {50, 50}, {150, 150})}).front();
    view().setTool(EditorTool::oval);
    model().setSelectedAnnotationIDs({a});
    // A press alone keeps the selection; only the first drag into a draft clears it.
    press({20, 290});
    EXPECT_EQ(selection(), QSet<QUuid>{a});
    dragTo({40, 260});
    EXPECT_TRUE(selection().isEmpty());
    ASSERT_TRUE(gesture().draftStart);
    EXPECT_NE(gesture().draftSeed, 0u);
    const std::uint64_t seed = gesture().draftSeed;
    // Released away from the last drag point, to show that the release position is not used.
    release({60, 250});
    const Annotation &oval = model().annotations().back();
    EXPECT_EQ(oval.kind, K::oval);
    // The end is the last drag point's, and the wobble the draft showed.
    expectNear(oval.end, {40, 260});
    EXPECT_EQ(oval.handDrawnSeed, seed);
    EXPECT_EQ(selection(), QSet<QUuid>{oval.id});
    EXPECT_FALSE(gesture().draftStart);
    // After commit the draft is emptied, its seed back to 0.
    EXPECT_EQ(gesture().draftSeed, 0u);

    // A marquee drag clears it as well.
    view().setTool(EditorTool::select);
    press({380, 290});
    dragTo({360, 250});
    EXPECT_TRUE(selection().isEmpty());
    release({360, 250});
}

TEST_F(EditorViewDraft, AltFreezesAnArrowDraftsEndAndBendsItThroughThePointer)
{
    view().setTool(EditorTool::arrow);
    view().setPathStyle(ArrowPathStyle::straight);
    for (double scale : scales) {
        SCOPED_TRACE(scale);
        setScale(scale);
        press({20, 250});
        dragTo({120, 250});
        dragTo({70, 280}, Qt::AltModifier);
        dragTo({60, 290}, Qt::AltModifier);
        const CanvasGestureState &g = gesture();
        expectNear(*g.draftEnd, {120, 250});
        ASSERT_TRUE(g.draftControl);
        // The curve's middle passes through the pointer.
        const Point middle = (*g.draftStart + *g.draftEnd) * 0.25 + *g.draftControl * 0.5;
        expectNear(middle, {60, 290}, 1e-6);

        // Without Alt the end follows again and the arrow straightens.
        dragTo({130, 240});
        expectNear(*g.draftEnd, {130, 240});
        EXPECT_FALSE(g.draftControl);
        EXPECT_FALSE(g.frozenDraftEnd);
        // Resets the gesture so the next scale starts a fresh draft.
        view().cancelGesture();
    }
}

TEST_F(EditorViewDraft, TheShiftConstraintFollowsTheKeyboardNotTheEvent)
{
    view().setTool(EditorTool::rectangle);
    struct Case {
        Qt::KeyboardModifiers keyboard;
        Qt::KeyboardModifiers event;
        bool square;
    };
    const Case cases[] = {
        {Qt::ShiftModifier, Qt::NoModifier, true},
        {Qt::NoModifier, Qt::ShiftModifier, false},
    };
    for (const Case &c : cases) {
        // Injects the keyboard state, so the square constraint follows this and ignores the
        // event's modifiers.
        EditorView::setKeyboardModifiersForTesting([&] { return c.keyboard; });
        drag({20, 290}, {120, 250}, c.event);
        const Rect r = ImageGeometry::normalizedRect(model().annotations().back().start,
                                                     model().annotations().back().end);
        EXPECT_EQ(std::abs(r.width() - r.height()) < 1e-6, c.square);
        model().undo();
    }
    // Clears the injected state so later tests read the real keyboard.
    EditorView::setKeyboardModifiersForTesting(nullptr);
}

TEST_F(EditorViewDraft, PathToolsThinTheirPointsByScreenDistance)
{
    view().setTool(EditorTool::freehand);
    for (double scale : {0.5, 2.0}) {
        SCOPED_TRACE(scale);
        setScale(scale);
        // 1.5 screen pixels in image units, but never below 0.75: 3 units at scale 0.5, 0.75 at
        // scale 2.
        const double spacing = std::max(1.5 / scale, 0.75);
        const QPointF start = toView({20, 280});
        pressAt(start);
        for (int step = 3; step <= 40; ++step)
            dragAt(start + QPointF(step * 0.5, 0));
        const std::vector<Point> &points = gesture().draftPoints;
        ASSERT_GE(points.size(), 2u);
        // The first point is the first drag event past the threshold.
        expectNear(points.front(), {20 + 3 / scale, 280});
        for (std::size_t i = 1; i < points.size(); ++i)
            EXPECT_GE(points[i - 1].distanceTo(points[i]) * scale, spacing - 1e-9);
        // Half-point steps recorded no closer than the spacing, but none much farther apart.
        EXPECT_LE(points[0].distanceTo(points[1]) * scale, spacing + 0.5 + 1e-9);
        view().cancelGesture();
    }
}

} // namespace
} // namespace vintrel::testing
