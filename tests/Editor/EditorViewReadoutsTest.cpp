/*
 * Checks the text and state the editor view shows beside the canvas: size and zoom readouts, the
 * colour readout and its copy mark, toast messages and their timing, the save pulse, the ink
 * palette and the undo and redo buttons. Timed behaviour is stepped with the fixture's advance
 * helper, so expiry is checked at chosen offsets rather than by waiting.
 */
#include "EditorFixture.h"

#include "Editor/EditorToolbar.h"
#include "Editor/InkPaletteView.h"
#include "Editor/InkWellButton.h"
#include "Editor/PropertiesStrip.h"
#include "Editor/ToastBanner.h"
#include "Editor/ToolbarButton.h"
#include "Editor/ToolbarReadouts.h"
#include "Markup/HexColor.h"

namespace vintrel::testing {
namespace {

// Each test builds its own view, since one checks the static label before any view exists.
class EditorViewReadouts : public EditorFixture {};

TEST_F(EditorViewReadouts, SizesReadInPointsOrBitmapPixels)
{
    // A 100×50 image at scale 2 holds 200×100 bitmap pixels.
    const Image doubled = solidImage(100, 50, Qt::white, 2);
    EXPECT_EQ(EditorView::dimensionLabel(doubled), QString::fromUtf8("100 × 50 pt"));
    CapturePreferences::setShowLogicalPixels(false);
    EXPECT_EQ(EditorView::dimensionLabel(doubled), QString::fromUtf8("200 × 100 px"));

    makeView();
    // Before any capture is presented, the size readout shows a dash.
    EXPECT_EQ(view().toolbar()->sizeReadout()->value(), QString::fromUtf8("—"));
    present(doubled);
    EXPECT_EQ(view().toolbar()->sizeReadout()->value(), QString::fromUtf8("200 × 100 px"));
    // A change of units shows at once.
    CapturePreferences::setShowLogicalPixels(true);
    EXPECT_EQ(view().toolbar()->sizeReadout()->value(), QString::fromUtf8("100 × 50 pt"));
}

TEST_F(EditorViewReadouts, ZoomReadsFitOrWholePercent)
{
    makeView();
    struct Case {
        bool fit;
        double zoom;
        const char *label;
    };
    // Fit mode shows Fit whatever the zoom; otherwise the percent is rounded to a whole number, so
    // 1.953125 gives 195.3 → 195% and 0.125 gives 12.5 → 13%.
    for (const Case &c : {Case{true, 3, "Fit"}, Case{false, 1.25, "125%"}, Case{false, 0.8, "80%"},
                          Case{false, 1.953125, "195%"}, Case{false, 0.1, "10%"},
                          Case{false, 8, "800%"}, Case{false, 0.125, "13%"}}) {
        SCOPED_TRACE(c.label);
        view().setFitZoom(c.fit);
        view().setZoom(c.zoom);
        EXPECT_EQ(view().zoomLabel(), c.label);
        EXPECT_EQ(view().toolbar()->zoomReadout()->value(), c.label);
    }
}

TEST_F(EditorViewReadouts, CopyingAColourMarksItForItsOwnTime)
{
    present();
    makeView();
    EXPECT_EQ(view().displayedColorText(), "#FE0000") << "the ink, with nothing under the pointer";
    view().setHover(QPointF(1, 1), QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(view().displayedColorText(), "#102030");

    // Copying puts the hex on the clipboard, marks it as copied and shows a toast.
    view().copyDisplayedColor();
    EXPECT_EQ(m_clipboard->text, "#102030");
    EXPECT_EQ(view().copiedHex(), "#102030");
    EXPECT_EQ(view().toast(), "Copied #102030");
    advance(1);
    view().setHover(QPointF(1, 1), QColor(0x40, 0x50, 0x60));
    view().copyDisplayedColor();
    // 0.7 s after the second copy, which is 1.7 s after the first, the newer mark still shows.
    advance(0.7);
    EXPECT_EQ(view().copiedHex(), "#405060") << "a newer copy keeps its full time";
    // 1.7 s after the second copy, both the mark and the toast are gone.
    advance(1);
    EXPECT_FALSE(view().copiedHex());
    EXPECT_FALSE(view().toast());

    // Two copies of the same text: the mark goes with the first one's time.
    view().copyDisplayedColor();
    advance(1);
    view().copyDisplayedColor();
    // 1.61 s after the first copy the mark is gone, although the second copy was only 0.61 s ago.
    advance(0.61);
    EXPECT_FALSE(view().copiedHex());

    // Without the hash, the clipboard and the toast both drop the leading #.
    CapturePreferences::setColorFormat(ColorFormat::hexNoHash);
    view().copyDisplayedColor();
    EXPECT_EQ(m_clipboard->text, "405060");
    EXPECT_EQ(view().toast(), "Copied 405060");
}

TEST_F(EditorViewReadouts, ToastsClearAfterTheirTimeUnlessReplacedAndShowTheirKind)
{
    makeView();
    struct Case {
        const char *message;
        ToastBanner::Kind kind;
    };
    for (const Case &c :
         {Case{"Saved shot.png", ToastBanner::Kind::success},
          Case{"Save failed — disk full", ToastBanner::Kind::failure},
          Case{"Copy failed — no clipboard", ToastBanner::Kind::failure},
          Case{"Text recognition failed — no data", ToastBanner::Kind::failure},
          Case{"Couldn’t copy backdrop image — disk full", ToastBanner::Kind::failure},
          Case{"No text found", ToastBanner::Kind::neutral},
          Case{"Copied", ToastBanner::Kind::neutral}}) {
        SCOPED_TRACE(c.message);
        // kindOf takes only the message, so the kind shown is decided by the text alone.
        EXPECT_EQ(ToastBanner::kindOf(c.message), c.kind);
    }
    view().flash("Copied");
    EXPECT_EQ(view().toastBanner()->message(), "Copied");
    // The second message comes 1 s into the first, and 0.5 s later it is still shown.
    advance(1);
    view().flash("Text copied");
    advance(0.5);
    EXPECT_EQ(view().toast(), "Text copied") << "the first message's timer leaves the newer one";
    // 1.45 s after it was flashed, the newer toast and the banner are both cleared.
    advance(0.95);
    EXPECT_FALSE(view().toast());
    EXPECT_FALSE(view().toastBanner()->message());

    view().pulseSaveConfirmed();
    advance(1);
    // A second pulse 1 s after the first keeps the confirmation on, and 0.41 s later it is off.
    view().pulseSaveConfirmed();
    EXPECT_TRUE(view().saveConfirmed());
    advance(0.41);
    EXPECT_FALSE(view().saveConfirmed()) << "each pulse resets unconditionally";
}

TEST_F(EditorViewReadouts, APaletteSwatchBecomesTheInkAndRestylesTheSelection)
{
    present();
    const QUuid id = add({arrow(Point(0, 0), Point(50, 50))}).front();
    makeView();
    model().setSelectedAnnotationIDs({id});
    InkWellButton *well = view().propertiesStrip()->inkWell();
    ASSERT_TRUE(well);
    ASSERT_TRUE(well->palette());
    const std::vector<InkSwatchButton *> &swatches = well->palette()->swatches();
    // The palette offers eight swatches, and the fifth is clicked.
    ASSERT_EQ(swatches.size(), 8u);
    swatches[4]->click();
    // Clicking sets the view's ink, restyles the selected arrow with it and stores it as the last
    // ink.
    EXPECT_EQ(peltoHex(view().ink()), "#30D158");
    EXPECT_EQ(note(id).color, view().ink());
    EXPECT_EQ(CapturePreferences::lastInkHex(), "#30D158");
    // Only the clicked swatch is marked selected.
    EXPECT_TRUE(swatches[4]->isSelected());
    EXPECT_FALSE(swatches[0]->isSelected());
}

TEST_F(EditorViewReadouts, UndoAndRedoFollowTheModel)
{
    present();
    makeView();
    auto *undo = view().toolbar()->findChild<ToolbarButton *>("undo");
    auto *redo = view().toolbar()->findChild<ToolbarButton *>("redo");
    ASSERT_TRUE(undo && redo);
    // With no history both buttons start disabled; adding a note enables undo, and undoing enables
    // redo.
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    add({arrow(Point(0, 0), Point(50, 50))});
    EXPECT_TRUE(undo->isEnabled());
    undo->click();
    EXPECT_TRUE(redo->isEnabled());
    EXPECT_EQ(undo->toolTip(), "Undo (Ctrl+Z)");
    EXPECT_EQ(redo->toolTip(), "Redo (Ctrl+Shift+Z)");
    EXPECT_EQ(view().toolbar()->findChild<ToolbarButton *>("copy")->toolTip(), "Copy (Ctrl+C)");
    // Every toolbar button refuses focus, so clicking one leaves keyboard focus where it was.
    for (ToolbarButton *button : view().toolbar()->findChildren<ToolbarButton *>())
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << button->objectName().toStdString();
}

} // namespace
} // namespace vintrel::testing
