#include "EditorFixture.h"

#include "Editor/CanvasShot.h"
#include "Editor/EditorCanvasArea.h"
#include "Editor/EditorToolbar.h"
#include "Editor/PropertiesStrip.h"
#include "Editor/ToolbarReadouts.h"
#include "support/DrainEvents.h"
#include "support/PaintCounter.h"

#include <QAbstractButton>

namespace vintrel::testing {
namespace {

// The editor on screen over a capture with one blue arrow, the arrow tool's ink red.
class EditorFollowsTheModel : public EditorFixture {
protected:
    void SetUp() override
    {
        CapturePreferences::setLastInkHex(QStringLiteral("#FF0000"));
        present(solidImage(400, 300));
        m_arrow = add({Annotation{.kind = AnnotationKind::arrow,
                                  .start = {40, 40},
                                  .end = {200, 120},
                                  .color = QColor(0, 0, 255)}})
                      .front();
        // Undo starts disabled.
        model().setUndoSnapshots({});
        model().rebuildPreview(0);
        advance(0);
        makeView().show();
        drainEvents();
    }

    CanvasShot *shot() const { return m_view->canvasArea()->shot(); }
    QAbstractButton *toolbarButton(const char *name) const
    {
        return m_view->toolbar()->findChild<QAbstractButton *>(QString::fromLatin1(name));
    }
    // Paints of the canvas that the change asks for, once the event loop has run.
    int canvasPaintsAfter(const std::function<void()> &change)
    {
        drainEvents();
        PaintCounter counter(shot());
        change();
        QCoreApplication::processEvents();
        return counter.paints();
    }

    QUuid m_arrow;
};

// The editor follows each part of the model it shows; one it missed would stay stale on
// screen until some other change redrew it.
TEST_F(EditorFollowsTheModel, EachChangeOfTheModelReachesTheScreen)
{
    struct Case {
        const char *name;
        std::function<void()> change;
        std::function<bool()> shown;
        std::function<void()> before = [] {};
    };
    const Case cases[] = {
        {"the title and summary",
         [&] {
             model().setCaptureTitle(QStringLiteral("Invoice"));
             model().setCaptureSummary(QStringLiteral("A bill"));
         },
         [&] { return view().windowTitle() == QStringLiteral("Invoice — A bill"); }},
        {"a capture of another size", [&] { model().setCapturedImage(solidImage(640, 480)); },
         [&] { return view().toolbar()->sizeReadout()->value().startsWith("640"); }},
        {"an undo step", [&] { model().pushUndoSnapshot(); },
         [&] { return toolbarButton("undo")->isEnabled(); }},
        {"a redo step", [&] { model().setRedoSnapshots(model().undoSnapshots()); },
         [&] { return toolbarButton("redo")->isEnabled(); }},
        {"a selection: its colour and its controls",
         [&] { model().setSelectedAnnotationIDs({m_arrow}); },
         [&] {
             return view().ink() == QColor(0, 0, 255) &&
                    view().propertiesStrip()->controlNames().contains("arrowType");
         }},
        {"the selected note recoloured",
         [&] { model().restyleSelected({.color = QColor(0, 160, 0)}); },
         [&] { return view().ink() == QColor(0, 160, 0); }},
        {"a refit", [&] { model().setCanvasFitNonce(model().canvasFitNonce() + 1); },
         [&] { return view().fitZoom() && view().zoom() == 1; },
         [&] {
             view().setFitZoom(false);
             view().setZoom(2);
         }},
        {"a frame style, remembered for the next editor",
         [&] {
             FrameStyle style = model().frameStyle();
             style.padding = 37;
             model().setFrameStyle(style);
         },
         [&] { return CapturePreferences::frameStyle().padding == 37; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        EXPECT_FALSE(c.shown());
        c.change();
        EXPECT_TRUE(c.shown());
    }
}

// What changes the picture repaints the canvas, whether it is the markup, the marquee or the
// preview drawn on the next turn.
TEST_F(EditorFollowsTheModel, MarkupMarqueeAndPreviewRepaintTheCanvas)
{
    struct Case {
        const char *name;
        std::function<void()> change;
        std::function<void()> before = [] {};
    };
    const Case cases[] = {{"a note added",
                           [&] {
                               model().addAnnotation(Annotation{.kind = AnnotationKind::rectangle,
                                                                .start = {250, 150},
                                                                .end = {350, 250}});
                           }},
                          {"a marquee", [&] { model().setMarqueeRect(Rect(10, 10, 100, 80)); }},
                          // Announced on the next turn, after the markup it draws.
                          {"the preview rebuilt",
                           [&] {
                               model().rebuildPreview(0);
                               QCoreApplication::processEvents();
                               advance(0);
                           },
                           [&] { model().setAnnotations({}); }}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        EXPECT_GT(canvasPaintsAfter(c.change), 0);
    }
}

// The status line, the history and the recording are shown elsewhere: the editor neither
// redraws nor repaints for them, however often they change.
TEST_F(EditorFollowsTheModel, ChangesItDoesNotShowCostItNothing)
{
    struct Case {
        const char *name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"the status line", [&] { model().setStatus(QStringLiteral("Saved a.png")); }},
        {"a translation running", [&] { model().setCaptureTranslateInFlight(true); }},
        {"the history", [&] { model().setHistory({}); }},
        {"the recording region", [&] { model().setRecordingRegion(Rect(0, 0, 50, 50)); }},
        {"the recording clock", [&] { model().recordingStatus().setElapsed(3); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int redraws = view().redrawCountForTesting();
        EXPECT_EQ(canvasPaintsAfter(c.change), 0);
        EXPECT_EQ(view().redrawCountForTesting(), redraws);
    }
    // The count does move for what the editor shows.
    const int redraws = view().redrawCountForTesting();
    model().setMarqueeRect(Rect(10, 10, 100, 80));
    EXPECT_GT(view().redrawCountForTesting(), redraws);
}

} // namespace
} // namespace vintrel::testing
