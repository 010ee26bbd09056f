// The editor's canvas on a real X server with a window manager: drawings made by real pointer
// presses, drags and releases, at fit and at zoom 2, land at the image points they were drawn
// at, and the finished image carries them; what the screen shows of the canvas after each
// zoom key is what a fresh paint of it shows.

#include "App/AppModel.h"
#include "App/CapturePreferences.h"
#include "Editor/CanvasShot.h"
#include "Editor/EditorCanvasArea.h"
#include "Editor/EditorView.h"
#include "Editor/EditorWindowController.h"
#include "Editor/InlineCanvasTextView.h"
#include "support/WaitFor.h"
#include "support/X11Input.h"
#include "support/X11TestWindow.h"

#include "EditorTestViews.h"
#include "support/ScopedShared.h"

#include <QScrollArea>
#include <QScrollBar>
#include <X11/keysym.h>
#include <gtest/gtest.h>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

class EditorCanvasX11Test : public X11ConnectionTest {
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
    // The screen position of an image point in the canvas as it is laid out now.
    QPoint onScreen(Point image)
    {
        CanvasShot *shot = view().canvasArea()->shot();
        const Point at = ImageGeometry::imageToView(image, view().canvasArea()->layout());
        return shot->mapToGlobal(at.toQt()).toPoint();
    }
    // A real drag through the X server, in steps so the canvas sees the movement.
    void drag(Point from, Point to)
    {
        const QPoint a = onScreen(from);
        const QPoint b = onScreen(to);
        input->moveTo(a.x(), a.y());
        input->press();
        for (int step = 1; step <= 4; ++step) {
            input->moveTo(a.x() + (b.x() - a.x()) * step / 4, a.y() + (b.y() - a.y()) * step / 4);
            QCoreApplication::processEvents();
        }
        input->release();
    }

    // Whether the screen shows the canvas area as a fresh paint of it does, to a unit of
    // rounding per channel.
    bool screenShowsFreshPaint()
    {
        EditorCanvasArea &area = *view().canvasArea();
        const QImage painted = area.grab().toImage();
        const QPoint at = area.mapToGlobal(QPoint(0, 0));
        const auto shown = DisplayServer::shared().grabArea(
            Rect(at.x(), at.y(), painted.width(), painted.height()), false);
        if (!shown || shown->size() != painted.size())
            return false;
        for (int y = 0; y < painted.height(); ++y)
            for (int x = 0; x < painted.width(); ++x) {
                const QRgb a = painted.pixel(x, y);
                const QRgb b = shown->pixel(x, y);
                if (std::abs(qRed(a) - qRed(b)) > 1 || std::abs(qGreen(a) - qGreen(b)) > 1 ||
                    std::abs(qBlue(a) - qBlue(b)) > 1)
                    return false;
            }
        return true;
    }

    std::unique_ptr<X11Input> input;
    ScopedShared<CaptureViews, EditorTestViews> m_views;
    std::unique_ptr<AppModel> m_model;
};

TEST_F(EditorCanvasX11Test, DrawingsLandWhereTheyWereDrawnAtFitAndAtZoomTwo)
{
    struct Case {
        const char *name;
        bool fit;
        EditorTool tool;
        AnnotationKind kind;
        Point from, to;
    };
    const Case cases[] = {
        {"rectangle at fit",
         true,
         EditorTool::rectangle,
         AnnotationKind::rectangle,
         {40, 40},
         {140, 120}},
        {"oval at zoom 2", false, EditorTool::oval, AnnotationKind::oval, {30, 150}, {90, 110}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view().setFitZoom(c.fit);
        view().setZoom(c.fit ? 1 : 2);
        QCoreApplication::processEvents();
        if (!c.fit) // the drawing's corner in sight
            view().canvasArea()->scrollArea()->ensureVisible(0, 400, 10, 10);
        view().chooseTool(c.tool);
        const std::size_t before = m_model->annotations().size();
        drag(c.from, c.to);
        ASSERT_TRUE(waitFor([&] { return m_model->annotations().size() == before + 1; }));
        const Annotation &drawn = m_model->annotations().back();
        EXPECT_EQ(drawn.kind, c.kind);
        const Rect got = ImageGeometry::normalizedRect(drawn.start, drawn.end);
        const Rect want = ImageGeometry::normalizedRect(c.from, c.to);
        const double slack = c.fit ? 1.5 : 1;
        EXPECT_NEAR(got.minX(), want.minX(), slack);
        EXPECT_NEAR(got.minY(), want.minY(), slack);
        EXPECT_NEAR(got.maxX(), want.maxX(), slack);
        EXPECT_NEAR(got.maxY(), want.maxY(), slack);
    }
    // The finished image, unframed, carries the rectangle's outline in the ink.
    CapturePreferences::setApplyFrameOnExport(false);
    const Result<Image, ExportError> composed = view().composed();
    ASSERT_TRUE(composed.ok());
    const Image &image = composed.value();
    const double k = image.pixelWidth() / image.size().width;
    const QColor edge = image.bitmap().pixelColor(int(40 * k), int((image.size().height - 80) * k));
    EXPECT_TRUE(edge.red() > 200 && edge.green() < 80) << edge.name().toStdString();
}

// Each zoom step repaints only what the window needs; nothing of an earlier step, of the
// window behind the canvas or of a half-painted frame may stay on screen, scroll bars
// included.
TEST_F(EditorCanvasX11Test, AfterEachZoomKeyTheScreenShowsTheCanvasAsAFreshPaint)
{
    ASSERT_TRUE(waitFor([&] { return screenShowsFreshPaint(); })) << "at fit";
    QScrollArea *scroll = view().canvasArea()->scrollArea();
    bool scrolled = false;
    for (int step = 1; step <= 7; ++step) {
        SCOPED_TRACE(step);
        const double before = view().zoom();
        input->chord({XK_Control_L, XK_equal});
        ASSERT_TRUE(waitFor([&] { return view().zoom() > before; }));
        EXPECT_TRUE(waitFor([&] { return screenShowsFreshPaint(); }));
        scrolled = scrolled || scroll->verticalScrollBar()->isVisible();
    }
    EXPECT_TRUE(scrolled) << "the steps never zoomed the capture past the canvas";
    input->chord({XK_Control_L, XK_0});
    ASSERT_TRUE(waitFor([&] { return view().fitZoom(); }));
    EXPECT_TRUE(waitFor([&] { return screenShowsFreshPaint(); })) << "back at fit";
}

TEST_F(EditorCanvasX11Test, TextIsTypedOntoTheCaptureAndKeptAtCtrlReturn)
{
    view().chooseTool(EditorTool::text);
    const QPoint at = onScreen(Point(60, 150));
    input->click(at.x(), at.y());
    ASSERT_TRUE(waitFor([&] {
        InlineCanvasTextView *editor = view().canvasArea()->shot()->textEditor();
        return editor && editor->hasFocus();
    })) << "the inline editor did not take the keyboard";
    const std::size_t steps = m_model->undoSnapshots().size();
    for (xcb_keysym_t key : {XK_h, XK_i, XK_space, XK_y, XK_o})
        input->chord({key});
    ASSERT_TRUE(waitFor([&] { return view().inlineTextDraft() == "hi yo"; }));
    EXPECT_EQ(m_model->undoSnapshots().size(), steps); // nothing while typing
    input->chord({XK_Control_L, XK_Return});
    ASSERT_TRUE(waitFor([&] { return !view().editingText(); }));
    ASSERT_FALSE(m_model->annotations().empty());
    EXPECT_EQ(m_model->annotations().back().text, "hi yo");
    EXPECT_EQ(m_model->undoSnapshots().size(), steps + 1);
    EXPECT_TRUE(waitFor([&] { return view().hasFocus(); }));
}

} // namespace
