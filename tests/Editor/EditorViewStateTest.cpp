/*
 * Checks the editor view's state outside of gestures. It covers the tool and style defaults from
 * an empty preference store, clamping and fallbacks for bad stored values, which choices a new
 * editor keeps or resets, the window title and subtitle, the zoom after a crop, and what taking an
 * editor down leaves behind. Tests write to PreferenceStore::shared() or CapturePreferences before
 * makeView so the new view reads those values. They then read the view's getters or the model.
 */
#include "EditorFixture.h"

#include "Editor/CanvasMouseCatcher.h"
#include "Editor/CanvasShot.h"
#include "Editor/EditorCanvasArea.h"
#include "Editor/EditorPopover.h"
#include "Editor/InkWellButton.h"
#include "Editor/PropertiesStrip.h"
#include "Foundation/Brand.h"
#include "Markup/HexColor.h"

#include <QApplication>
#include <QPointer>

namespace vintrel::testing {
namespace {

class EditorViewState : public EditorFixture {};

TEST_F(EditorViewState, AnEmptyPreferenceStoreGivesTheDefaultToolStyles)
{
    present();
    EditorView &v = makeView();
    EXPECT_EQ(v.tool(), EditorTool::select);
    EXPECT_EQ(peltoHex(v.ink()), "#FE0000");
    EXPECT_EQ(v.lineWidth(), 4);
    EXPECT_EQ(v.fontSize(), 18);
    EXPECT_EQ(v.counterSize(), 14);
    EXPECT_EQ(v.labelText(), "Text");
    EXPECT_TRUE(v.handDrawn());
    EXPECT_EQ(v.dashStyle(), LineDashStyle::solid);
    EXPECT_EQ(v.startCap(), ArrowCap::none);
    EXPECT_EQ(v.endCap(), ArrowCap::chevron);
    EXPECT_EQ(v.pathStyle(), ArrowPathStyle::straight);
    EXPECT_EQ(v.arrowType(), ArrowType::shape);
    EXPECT_EQ(v.concealType(), ConcealType::blur);
    EXPECT_EQ(v.spotlightShape(), SpotlightShape::rounded);
    EXPECT_DOUBLE_EQ(v.blurStrength(), 0.55);
    EXPECT_TRUE(v.eraseMatchesBackground());
    EXPECT_EQ(v.shapeFill(), ShapeFill::transparent);
    EXPECT_EQ(v.markupTextStyle(), MarkupTextStyle::sans);
    EXPECT_TRUE(v.textBubble());
    EXPECT_FALSE(v.shapeCorrection());
    EXPECT_EQ(v.rectangleStyle(), RectangleStyle::rounded);
    EXPECT_EQ(v.zoom(), 1);
    EXPECT_TRUE(v.fitZoom());
    EXPECT_FALSE(v.previewFrameInEditor());
    EXPECT_FALSE(v.toast());
    EXPECT_FALSE(v.applyingSelectionStyle());
}

TEST_F(EditorViewState, StoredSizesOutOfRangeStartClampedAndBadInkStartsRed)
{
    struct Case {
        double stored;
        double lineWidth, fontSize, counterSize;
    };
    // The cases show the ranges: line width 1 to 12, text size 10 to 72, counter size 8 to 36.
    // Both 0 and -3 start at the low ends, and 500 starts at the high ends.
    for (const Case &c : {Case{0, 1, 10, 8}, Case{500, 12, 72, 36}, Case{-3, 1, 10, 8}}) {
        SCOPED_TRACE(c.stored);
        PreferenceStore::shared().setDouble("lastLineWidth", c.stored);
        PreferenceStore::shared().setDouble("lastFontSize", c.stored);
        PreferenceStore::shared().setDouble("lastCounterSize", c.stored);
        EditorView &v = makeView();
        EXPECT_EQ(v.lineWidth(), c.lineWidth);
        EXPECT_EQ(v.fontSize(), c.fontSize);
        EXPECT_EQ(v.counterSize(), c.counterSize);
    }
    // Each of these stored inks is refused, and the ink starts as pure red.
    for (const char *ink : {"blue", "#12345", "#GGGGGG", ""}) {
        SCOPED_TRACE(ink);
        PreferenceStore::shared().setString("lastInkHex", ink);
        EXPECT_EQ(makeView().ink(), QColor::fromRgbF(1, 0, 0));
    }
    // A value of the wrong type is no value.
    PreferenceStore::shared().setString("lastLineWidth", "wide");
    PreferenceStore::shared().setString("lastDashStyle", "zigzag");
    // makeView reads the preferences again, so the width stored as a string falls back to the
    // default 4 and the unknown dash name to solid.
    EXPECT_EQ(makeView().lineWidth(), 4);
    EXPECT_EQ(view().dashStyle(), LineDashStyle::solid);
}

TEST_F(EditorViewState, ANewEditorStartsAfreshButKeepsTheRememberedStyles)
{
    present();
    EditorView &first = makeView();
    first.setTool(EditorTool::conceal);
    first.setConcealType(ConcealType::erase);
    first.setEraseMatchesBackground(false);
    first.setLineWidth(8);
    first.setFitZoom(false);
    first.setZoom(2);
    first.setPreviewFrameInEditor(true);
    first.flash("Copied");

    // A second view resets the tool, background matching, fit, zoom and toast. It keeps the
    // conceal type, line width and frame preview, which it reads back as remembered choices.
    EditorView &second = makeView();
    EXPECT_EQ(second.tool(), EditorTool::select);
    EXPECT_TRUE(second.eraseMatchesBackground());
    EXPECT_EQ(second.concealType(), ConcealType::erase);
    EXPECT_EQ(second.lineWidth(), 8);
    EXPECT_TRUE(second.fitZoom());
    EXPECT_EQ(second.zoom(), 1);
    EXPECT_TRUE(second.previewFrameInEditor());
    EXPECT_FALSE(second.toast());
}

TEST_F(EditorViewState, TheTitleIsTheCaptureTitleVerbatimElseTheProductName)
{
    present();
    EditorView &v = makeView();
    EXPECT_EQ(v.editorWindowTitle(), Brand::displayName());
    // The title is used as given, spaces and markup included, with no trimming.
    model().setCaptureTitle("   ");
    EXPECT_EQ(v.editorWindowTitle(), "   ");
    model().setCaptureTitle("Invoice [*] <b>draft</b>");
    EXPECT_EQ(v.editorWindowTitle(), "Invoice [*] <b>draft</b>");
    EXPECT_EQ(v.editorWindowSubtitle(), "");
    model().setCaptureSummary("A summary");
    EXPECT_EQ(v.editorWindowSubtitle(), "A summary");
    // Nothing names this capture, so the subtitle never reads "Naming…".
    model().setCaptureTitle("");
    // An empty title leaves the view not naming the capture, so the subtitle keeps showing the
    // summary.
    EXPECT_FALSE(v.namingThisShot());
    EXPECT_EQ(v.editorWindowSubtitle(), "A summary");
}

TEST_F(EditorViewState, ACropPutsTheCanvasBackToFit)
{
    present(solidImage(400, 300));
    EditorView &v = makeView();
    // One zoom-in step from fit goes to 1.25 and leaves fit mode; cropping to the marquee then
    // returns to fit at zoom 1.
    v.handleCommandKey(press(Qt::Key_Plus, "+", true));
    EXPECT_FALSE(v.fitZoom());
    EXPECT_DOUBLE_EQ(v.zoom(), 1.25);
    model().setMarqueeRect(Rect(10, 10, 100, 80));
    model().cropToMarquee();
    EXPECT_TRUE(v.fitZoom());
    EXPECT_EQ(v.zoom(), 1);
}

TEST_F(EditorViewState, AnEditorTakenDownWithSomethingOpenLeavesNothingOnScreenAndKeepsTheChoices)
{
    // Each case leaves something on screen that follows the window or the pointer; the editor
    // is then taken down, window and all, as its owner drops it.
    struct Case {
        const char *what;
        std::function<QWidget *(EditorView &)> open; // what stays on screen until then
    };
    const Case cases[] = {
        {"the Backdrop popover",
         [](EditorView &v) -> QWidget * {
             v.openBackdrop();
             return v.backdropPopover();
         }},
        {"the ink palette",
         [](EditorView &v) -> QWidget * {
             InkWellButton *well = v.propertiesStrip()->inkWell();
             well->click();
             return well->popover();
         }},
        {"a press held on the canvas",
         [](EditorView &v) -> QWidget * {
             CanvasMouseCatcher *catcher = v.canvasArea()->shot()->catcher();
             sendPress(catcher, QRectF(catcher->rect()).center());
             return catcher;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        present(solidImage(400, 300));
        EditorView &v = makeView();
        v.setTool(EditorTool::arrow);
        v.show();
        v.activateWindow();
        QCoreApplication::processEvents();
        // A QPointer turns null when its widget is deleted, so it shows whether the open widget
        // went away with the editor.
        const QPointer<QWidget> open = c.open(v);
        ASSERT_TRUE(open && open->isVisible());
        // Read before teardown and compared afterwards: taking the editor down must write no
        // preference and change no frame.
        const QString ink = CapturePreferences::lastInkHex();
        const bool preview = CapturePreferences::previewFrameInEditor();
        const FrameStyle frame = model().frameStyle();

        // Resetting the fixture's view destroys the editor; processEvents lets any work queued by
        // the teardown run before the checks.
        m_view.reset();
        QCoreApplication::processEvents();
        EXPECT_TRUE(open.isNull());
        // Every top-level window must be hidden, and a failure names the class of any window that
        // is still visible.
        for (const QWidget *window : QApplication::topLevelWidgets())
            EXPECT_FALSE(window->isVisible()) << window->metaObject()->className();
        EXPECT_EQ(CapturePreferences::lastInkHex(), ink);
        EXPECT_EQ(CapturePreferences::previewFrameInEditor(), preview);
        EXPECT_EQ(model().frameStyle(), frame);
        // The press held with the arrow tool leaves neither a note nor a live edit.
        EXPECT_TRUE(model().annotations().empty());
        EXPECT_FALSE(model().isLiveEditing());
    }
}

} // namespace
} // namespace vintrel::testing
