// The editor's pointer gestures on a real X server with a window manager: selecting by click,
// Shift-click and marquee, moving with one undo step, resizing with Shift, bending by the
// diamond and straightening by a double click, numbering counters and cropping to a marquee.
// Alt is left out: the window manager takes Alt+press.

#include "App/AppModel.h"
#include "Editor/CanvasShot.h"
#include "Editor/EditorCanvasArea.h"
#include "Editor/EditorView.h"
#include "Editor/EditorWindowController.h"
#include "Markup/AnnotationHitTest.h"
#include "Platform/XcbConnection.h"
#include "support/WaitFor.h"
#include "support/X11Input.h"
#include "support/X11TestWindow.h"

#include "EditorTestViews.h"
#include "support/ScopedShared.h"

#include <QGuiApplication>
#include <X11/keysym.h>
#include <gtest/gtest.h>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

using K = AnnotationKind;

// Presents a 320x200 blue bitmap in the editor with a fresh AppModel and waits until the window is
// active and the view has focus. The helpers turn image points into root-window positions through
// the X server, drive clicks and stepped drags, and add notes with nothing selected.
class EditorGesturesX11Test : public X11ConnectionTest {
protected:
    void SetUp() override
    {
        X11ConnectionTest::SetUp();
        if (IsSkipped())
            return;
        input = std::make_unique<X11Input>(*x);
        m_model = std::make_unique<AppModel>();
        QImage bitmap(320, 200, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(QColor(40, 90, 160));
        m_views->editor.present(Image::fromQImage(bitmap), *m_model);
        ASSERT_TRUE(waitFor([&] {
            QWidget *window = m_views->editor.window();
            return window && window->isActiveWindow() && view().hasFocus();
        })) << "the editor did not come up with the focus";
    }
    void TearDown() override
    {
        m_model.reset();
        QCoreApplication::processEvents();
    }

    EditorView &view() { return *m_views->editor.view(); }
    AppModel &model() { return *m_model; }
    // Where the X server has the point now. Qt learns where the window manager put the window
    // in its frame only from a later event, and until then maps to a place a few pixels off.
    QPoint onScreen(Point image)
    {
        CanvasShot *shot = view().canvasArea()->shot();
        const Point at = ImageGeometry::imageToView(image, view().canvasArea()->layout());
        QWidget *window = shot->window();
        // The point is taken relative to the top-level window. The X server's own record of that
        // window's origin on the root is then added.
        const QPoint inWindow = shot->mapTo(window, at.toQt()).toPoint();
        const auto origin = xcbAsk<xcb_translate_coordinates_reply_t>(
            x->get(), xcb_translate_coordinates_reply,
            xcb_translate_coordinates(x->get(), xcb_window_t(window->winId()), x->root(), 0, 0));
        // If the server cannot translate, the failure is recorded and Qt's own mapping is used
        // instead.
        if (!origin) {
            ADD_FAILURE() << "the X server does not know the editor's window";
            return shot->mapToGlobal(at.toQt()).toPoint();
        }
        return inWindow + QPoint(origin->dst_x, origin->dst_y);
    }
    // Several passes let events that arrive from the server a little later be handled before the
    // next step.
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    void click(Point image)
    {
        const QPoint at = onScreen(image);
        input->click(at.x(), at.y());
        settle();
    }
    // Press, four settled moves, then release at the end point. Each move is a quarter of the way
    // more, so a 40-pixel span goes 10, 20, 30, 40 and the moves are not merged into one.
    void drag(Point from, Point to)
    {
        const QPoint a = onScreen(from);
        const QPoint b = onScreen(to);
        input->moveTo(a.x(), a.y());
        input->press();
        settle();
        for (int step = 1; step <= 4; ++step) {
            input->moveTo(a.x() + (b.x() - a.x()) * step / 4, a.y() + (b.y() - a.y()) * step / 4);
            settle();
        }
        input->release();
        settle();
    }
    // The id is read from the last annotation, where the added note is expected to be. The
    // selection is then cleared so each gesture starts with nothing selected.
    QUuid addNote(Annotation note)
    {
        model().addAnnotation(note);
        const QUuid id = model().annotations().back().id;
        model().setSelectedAnnotationIDs({});
        settle();
        return id;
    }
    // Searches by id. When nothing matches, it records a failure and returns a default note so the
    // caller can still read fields.
    const Annotation &note(const QUuid &id)
    {
        for (const Annotation &n : model().annotations())
            if (n.id == id)
                return n;
        static const Annotation none;
        ADD_FAILURE() << "no note";
        return none;
    }
    // The default slack of 1.5 image points absorbs the rounding to whole screen pixels.
    static void expectNear(Point actual, Point expected, double slack = 1.5)
    {
        EXPECT_NEAR(actual.x, expected.x, slack);
        EXPECT_NEAR(actual.y, expected.y, slack);
    }

    std::unique_ptr<X11Input> input;
    ScopedShared<CaptureViews, EditorTestViews> m_views;
    std::unique_ptr<AppModel> m_model;
};

TEST_F(EditorGesturesX11Test, ClickShiftClickAndMarqueeSelect)
{
    const QUuid a = addNote(Annotation{.kind = K::rectangle, .start = {30, 30}, .end = {90, 80}});
    const QUuid b = addNote(Annotation{.kind = K::oval, .start = {150, 30}, .end = {210, 80}});
    view().chooseTool(EditorTool::select);
    // (60, 55) is inside the rectangle, which spans 30..90 by 30..80. The Shift-click at (180, 55)
    // then adds the oval.
    click({60, 55});
    EXPECT_TRUE(waitFor([&] { return model().selectedAnnotationIDs() == QSet<QUuid>{a}; }));
    input->keyDown(XK_Shift_L);
    click({180, 55});
    input->keyUp(XK_Shift_L);
    EXPECT_TRUE(waitFor([&] { return model().selectedAnnotationIDs() == QSet<QUuid>{a, b}; }));

    // A marquee from empty canvas: the selection goes, the marquee is what was dragged.
    drag({250, 180}, {290, 120});
    ASSERT_TRUE(waitFor([&] { return model().marqueeRect().has_value(); }));
    EXPECT_TRUE(model().selectedAnnotationIDs().isEmpty());
    const Rect m = *model().marqueeRect();
    EXPECT_NEAR(m.minX(), 250, 1.5);
    EXPECT_NEAR(m.maxX(), 290, 1.5);
    EXPECT_NEAR(m.minY(), 120, 1.5);
    EXPECT_NEAR(m.maxY(), 180, 1.5);
}

TEST_F(EditorGesturesX11Test, AMoveIsOneUndoStepAndCtrlZPutsItBack)
{
    const QUuid a = addNote(Annotation{.kind = K::rectangle, .start = {30, 30}, .end = {90, 80}});
    view().chooseTool(EditorTool::rectangle); // a drag on a note moves it, whatever the tool
    const std::size_t undo = model().undoSnapshots().size();
    // The drag moves the note by (+40, +20), so its start goes from (30, 30) to (70, 50).
    drag({60, 55}, {100, 75});
    ASSERT_TRUE(waitFor([&] {
        return !model().isLiveEditing() && note(a).start.distanceTo({70, 50}) < 1.5;
    })) << note(a).start.x
        << ", " << note(a).start.y;
    // One snapshot for the whole drag, even though it took four moves.
    EXPECT_EQ(model().undoSnapshots().size(), undo + 1);
    EXPECT_EQ(model().annotations().size(), 1u);
    input->chord({XK_Control_L, XK_z});
    EXPECT_TRUE(waitFor([&] { return note(a).start == Point(30, 30); }));
}

TEST_F(EditorGesturesX11Test, ShiftResizesSquareAndTheDiamondBends)
{
    const QUuid box = addNote(Annotation{.kind = K::rectangle, .start = {30, 30}, .end = {90, 80}});
    const QUuid arrow =
        addNote(Annotation{.kind = K::arrow, .start = {140, 100}, .end = {280, 100}});
    view().chooseTool(EditorTool::select);

    click({60, 55});
    ASSERT_TRUE(waitFor([&] { return model().selectedAnnotationIDs() == QSet<QUuid>{box}; }));
    // The corner at (90, 80) dragged out with Shift held keeps the box square.
    input->keyDown(XK_Shift_L);
    // The drag only starts once Qt sees Shift as held; otherwise the first moves could go through
    // unconstrained.
    ASSERT_TRUE(waitFor(
        [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier); }));
    // Without Shift, the box would become 30..150 by 30..100, which is 120x70. With Shift, its
    // width and height must come out equal, and growing past 60 shows the resize took effect.
    drag({90, 80}, {150, 100});
    input->keyUp(XK_Shift_L);
    const auto boxRect = [&] {
        return ImageGeometry::normalizedRect(note(box).start, note(box).end);
    };
    EXPECT_TRUE(waitFor([&] { return boxRect().width() > 60; }));
    EXPECT_NEAR(boxRect().width(), boxRect().height(), 1e-6);

    // (200, 100) is on the arrow's shaft away from its ends, which selects it.
    click({200, 100});
    ASSERT_TRUE(waitFor([&] { return model().selectedAnnotationIDs() == QSet<QUuid>{arrow}; }));
    // (210, 100) is the midpoint of the 140..280 shaft, where the diamond sits; dragging it 40
    // down bends the arrow so its apex follows the pointer.
    drag({210, 100}, {210, 140});
    ASSERT_TRUE(
        waitFor([&] { return note(arrow).control.has_value() && !model().isLiveEditing(); }));
    expectNear(AnnotationHitTest::bendApex(note(arrow)), {210, 140}, 2);
}

TEST_F(EditorGesturesX11Test, TwoQuickClicksOnACurvedArrowStraightenIt)
{
    const QUuid arrow = addNote(Annotation{
        .kind = K::arrow, .start = {140, 100}, .end = {280, 100}, .control = Point{210, 180}});
    view().chooseTool(EditorTool::select);
    const QPoint apex = onScreen(AnnotationHitTest::bendApex(note(arrow)));
    // The two clicks are sent with no settling between them, so they arrive as a double click on
    // the apex.
    input->click(apex.x(), apex.y());
    input->click(apex.x(), apex.y());
    EXPECT_TRUE(waitFor([&] { return !note(arrow).control.has_value(); }));
    EXPECT_EQ(note(arrow).pathStyle, ArrowPathStyle::straight);
}

TEST_F(EditorGesturesX11Test, CountersNumberOneTwoThreeAndACropTakesTheMarquee)
{
    // Each click places the next counter, numbered 1, 2, 3 in click order, with its start at the
    // click point.
    view().chooseTool(EditorTool::counter);
    const Point spots[] = {{60, 60}, {160, 60}, {260, 60}};
    // A hundred points apart: never a double click, however quick.
    for (const Point &spot : spots)
        click(spot);
    ASSERT_TRUE(waitFor([&] { return model().annotations().size() == 3; }));
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(model().annotations()[i].stepValue, std::int64_t(i + 1));
        expectNear(model().annotations()[i].start, spots[i]);
    }

    view().chooseTool(EditorTool::crop);
    // The marquee spans 20..220 by 90..190, which is 200x100; Return applies the crop, and the
    // captured image must come out that size, within 2.
    drag({20, 190}, {220, 90});
    ASSERT_TRUE(waitFor([&] { return model().marqueeRect().has_value(); }));
    input->chord({XK_Return});
    EXPECT_TRUE(waitFor([&] {
        const Size size = model().capturedImage()->size();
        return std::abs(size.width - 200) <= 2 && std::abs(size.height - 100) <= 2;
    }));
}

} // namespace
