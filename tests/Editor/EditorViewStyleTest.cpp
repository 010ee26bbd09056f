/*
 * Checks how the editor view's style choices interact with the selection, the undo history and the
 * remembered preferences. Selecting notes loads their shared style into the tool without an undo
 * step. A style change made with notes selected restyles them as one step and is remembered. Text
 * and counter sizes reach only their own kind, blur strength changes rebuild the preview once
 * after a pause, and turning on the frame preview turns on frame export only when the frame draws
 * something. The last test draws, restyles, undoes and redoes through key presses, showing that
 * undo restores the note but not the tool's or the stored choice.
 */
#include "EditorFixture.h"
#include "PointerFixture.h"
#include "support/QtPrinters.h"

#include "Markup/HexColor.h"

namespace vintrel::testing {
namespace {

using K = AnnotationKind;

// Each test starts with the default capture and a view over it. undoSteps counts the model's undo
// snapshots, and select replaces the whole selection.
class EditorViewStyle : public EditorFixture {
protected:
    void SetUp() override
    {
        present();
        makeView();
    }
    std::size_t undoSteps() { return model().undoSnapshots().size(); }
    void select(std::initializer_list<QUuid> ids)
    {
        model().setSelectedAnnotationIDs(QSet<QUuid>(ids));
    }
};

// Builds a box of the given kind over a fixed area from (10, 10) to (120, 90), setting only its
// colour, line width and font size.
Annotation styled(K kind, QColor color, double width, double fontSize = 18)
{
    Annotation note = box(kind, Point(10, 10), Point(120, 90));
    note.color = color;
    note.lineWidth = width;
    note.fontSize = fontSize;
    return note;
}

TEST_F(EditorViewStyle, SelectingLoadsTheSharedStyleWithoutRestylingOrRemembering)
{
    Annotation arrowNote = arrow(Point(0, 0), Point(100, 100));
    arrowNote.color = QColor(0, 0, 255);
    arrowNote.lineWidth = 8;
    arrowNote.handDrawn = false;
    arrowNote.arrowType = ArrowType::classic;
    arrowNote.startCap = ArrowCap::circle;
    arrowNote.pathStyle = ArrowPathStyle::curveRight;
    arrowNote.dashStyle = LineDashStyle::dashed;
    const auto ids =
        add({arrowNote, styled(K::counter, Qt::green, 4, 22), styled(K::text, Qt::black, 4, 32),
             styled(K::rectangle, Qt::red, 6), styled(K::rectangle, Qt::blue, 6)});
    // Adding selects each new note in turn; start from known sizes.
    view().setFontSize(20);
    view().setCounterSize(12);
    const std::size_t steps = undoSteps();

    // A single selected arrow loads each of its styles into the tool.
    select({ids[0]});
    EXPECT_EQ(view().ink(), QColor(0, 0, 255));
    EXPECT_EQ(view().lineWidth(), 8);
    EXPECT_FALSE(view().handDrawn());
    EXPECT_EQ(view().arrowType(), ArrowType::classic);
    EXPECT_EQ(view().startCap(), ArrowCap::circle);
    EXPECT_EQ(view().pathStyle(), ArrowPathStyle::curveRight);
    EXPECT_EQ(view().dashStyle(), LineDashStyle::dashed);
    // Remembered, except the path and the hand-drawn look.
    EXPECT_EQ(CapturePreferences::lastInkHex(), "#0000FF");
    EXPECT_EQ(CapturePreferences::lastLineWidth(), 8);
    EXPECT_EQ(CapturePreferences::lastStartCap(), ArrowCap::circle);
    EXPECT_EQ(CapturePreferences::lastPathStyle(), ArrowPathStyle::straight);
    EXPECT_TRUE(CapturePreferences::lastHandDrawn());
    EXPECT_FALSE(view().applyingSelectionStyle()) << "the guard is down once the sync returns";

    // A counter loads the counter size; a text note the text size.
    select({ids[1]});
    EXPECT_EQ(view().counterSize(), 22);
    // Selecting the counter leaves the text size at 20; its 22 goes only to the counter size.
    EXPECT_EQ(view().fontSize(), 20);
    select({ids[2]});
    EXPECT_EQ(view().fontSize(), 32);

    // Mixed colours keep the ink; equal widths load.
    view().setInk(QColor(255, 255, 0));
    model().setSelectedAnnotationIDs({});
    select({ids[3], ids[4]});
    // Red and blue differ, so the yellow ink set before stays; both widths are 6, so 6 loads.
    EXPECT_EQ(view().ink(), QColor(255, 255, 0));
    EXPECT_EQ(view().lineWidth(), 6);

    EXPECT_EQ(undoSteps(), steps) << "loading a style never restyles";
    // The rectangle keeps its red even though the tool's ink is now yellow.
    EXPECT_EQ(note(ids[3]).color, QColor(Qt::red));

    // Clearing the selection changes no style.
    model().setSelectedAnnotationIDs({});
    EXPECT_EQ(view().lineWidth(), 6);
    EXPECT_EQ(view().ink(), QColor(255, 255, 0));
}

TEST_F(EditorViewStyle, AChangeRightAfterASelectionRestylesItAsOneStep)
{
    const auto ids = add({styled(K::rectangle, Qt::red, 4), styled(K::oval, Qt::red, 4)});
    select({ids[0], ids[1]});
    const std::size_t steps = undoSteps();

    // With both notes selected, one dash change restyles both as a single undo step and is
    // remembered.
    view().setDashStyle(LineDashStyle::dotted);
    EXPECT_EQ(note(ids[0]).dashStyle, LineDashStyle::dotted);
    EXPECT_EQ(note(ids[1]).dashStyle, LineDashStyle::dotted);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(CapturePreferences::lastDashStyle(), LineDashStyle::dotted);

    view().applyInk(QColor(0, 128, 0));
    EXPECT_EQ(note(ids[0]).color, QColor(0, 128, 0));
    EXPECT_EQ(CapturePreferences::lastInkHex(), "#008000");

    // An equal value fires nothing.
    const std::size_t before = undoSteps();
    view().setDashStyle(LineDashStyle::dotted);
    EXPECT_EQ(undoSteps(), before);
}

TEST_F(EditorViewStyle, ATextSizeReachesOnlyTextAndACounterSizeOnlyCounters)
{
    const auto ids = add({styled(K::text, Qt::black, 4, 18), styled(K::counter, Qt::red, 4, 14)});
    select({ids[0], ids[1]});

    view().setFontSize(48);
    EXPECT_EQ(note(ids[0]).fontSize, 48);
    EXPECT_EQ(note(ids[1]).fontSize, 14) << "a text size leaves counters alone";

    view().setCounterSize(28);
    EXPECT_EQ(note(ids[1]).fontSize, 28);
    EXPECT_EQ(note(ids[0]).fontSize, 48) << "a counter size leaves text alone";

    // With only a text note selected under the select tool, a counter size is only remembered.
    select({ids[0]});
    const std::size_t steps = undoSteps();
    // With no counter selected, the counter size goes to the preferences but restyles nothing and
    // records no step.
    view().setCounterSize(10);
    EXPECT_EQ(CapturePreferences::lastCounterSize(), 10);
    EXPECT_EQ(undoSteps(), steps);
}

TEST_F(EditorViewStyle, ABlurStrengthRunRebuildsThePreviewOnceAlsoWithoutASelection)
{
    add({styled(K::rectangle, Qt::red, 4)});
    // A first rebuild with no delay gives a known preview image whose identity later rebuilds are
    // compared against.
    model().rebuildPreview(0);
    int rebuilds = 0;
    const void *shown = model().previewImage()->identity();
    // Each model change counts as a rebuild only when the preview image object differs from the
    // last one seen.
    QObject::connect(&model(), &AppModel::changed, &view(), [&] {
        if (model().previewImage() && model().previewImage()->identity() != shown) {
            shown = model().previewImage()->identity();
            ++rebuilds;
        }
    });
    // Markup the preview does not show yet: only a rebuild brings it in.
    model().setAnnotations({model().annotations().front().shifted({5, 0})});
    // Four strength changes 0.03 apart, 0.12 in all, bring no rebuild; 0.1 more brings exactly
    // one, and the last value, 0.6, is remembered.
    for (double strength : {0.3, 0.4, 0.5, 0.6}) {
        view().setBlurStrength(strength);
        advance(0.03);
    }
    EXPECT_EQ(rebuilds, 0);
    advance(0.1);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_DOUBLE_EQ(CapturePreferences::lastBlurStrength(), 0.6);
}

TEST_F(EditorViewStyle, PickingAnInkWhileErasingTurnsBackgroundMatchingOff)
{
    view().setTool(EditorTool::arrow);
    // Under the arrow tool, picking an ink leaves background matching on.
    view().applyInk(QColor(1, 2, 3));
    EXPECT_TRUE(view().eraseMatchesBackground());
    view().setTool(EditorTool::conceal);
    view().setConcealType(ConcealType::erase);
    // With the erase conceal chosen, picking an ink turns matching off and still remembers the
    // ink.
    view().applyInk(QColor(4, 5, 6));
    EXPECT_FALSE(view().eraseMatchesBackground());
    EXPECT_EQ(CapturePreferences::lastInkHex(), peltoHex(QColor(4, 5, 6)));
}

TEST_F(EditorViewStyle, TheFramePreviewIsRememberedAndTurnsExportOnOnlyForAVisibleFrame)
{
    CapturePreferences::setApplyFrameOnExport(false);
    // No fill and no padding make a frame that draws nothing, so previewing it leaves export off.
    FrameStyle frame = model().frameStyle();
    frame.fill = FrameFillKind::none;
    frame.padding = 0;
    model().setFrameStyle(frame);
    view().setPreviewFrameInEditor(true);
    EXPECT_TRUE(CapturePreferences::previewFrameInEditor());
    EXPECT_FALSE(CapturePreferences::applyFrameOnExport()) << "the frame draws nothing";
    view().setPreviewFrameInEditor(false);
    EXPECT_FALSE(CapturePreferences::previewFrameInEditor());
    EXPECT_FALSE(CapturePreferences::applyFrameOnExport());

    // With a padding of 40 the frame shows, so turning the preview on now also turns export on.
    frame.padding = 40;
    model().setFrameStyle(frame);
    EXPECT_EQ(CapturePreferences::frameStyle().padding, 40) << "a new frame is remembered";
    view().setPreviewFrameInEditor(true);
    EXPECT_TRUE(CapturePreferences::applyFrameOnExport());
}

// The user restyles the note just drawn, thinks better of it and undoes: the note is back as it
// was, but the style chosen stays the tool's and the remembered one, so the next note, also in
// a new editor, is drawn with it. Redo brings the restyle back without touching the tool.
class EditorUndoStyle : public PointerFixture {};

TEST_F(EditorUndoStyle, UndoingARestyleKeepsTheChosenStyleForTheNextNote)
{
    struct Case {
        const char *name;
        EditorTool tool;
        std::function<void(EditorView &)> choose;
        // The value as the note, the tool and the preferences hold it.
        std::function<QString(const Annotation &)> onNote;
        std::function<QString(const EditorView &)> inTool;
        std::function<QString()> stored;
    };
    // Each case turns its value into text, enums through int, so one set of checks serves every
    // style.
    const auto number = [](auto value) { return QString::number(double(value)); };
    const Case cases[] = {
        {"dash", EditorTool::rectangle,
         [](EditorView &v) { v.setDashStyle(LineDashStyle::dotted); },
         [&](const Annotation &n) { return number(int(n.dashStyle)); },
         [&](const EditorView &v) { return number(int(v.dashStyle())); },
         [&] { return number(int(CapturePreferences::lastDashStyle())); }},
        {"ink", EditorTool::rectangle, [](EditorView &v) { v.applyInk(QColor(0, 128, 0)); },
         [](const Annotation &n) { return peltoHex(n.color); },
         [](const EditorView &v) { return peltoHex(v.ink()); },
         [] { return CapturePreferences::lastInkHex(); }},
        {"width", EditorTool::rectangle, [](EditorView &v) { v.setLineWidth(11); },
         [&](const Annotation &n) { return number(n.lineWidth); },
         [&](const EditorView &v) { return number(v.lineWidth()); },
         [&] { return number(CapturePreferences::lastLineWidth()); }},
        {"fill", EditorTool::rectangle, [](EditorView &v) { v.setShapeFill(ShapeFill::opaque); },
         [&](const Annotation &n) { return number(int(n.shapeFill)); },
         [&](const EditorView &v) { return number(int(v.shapeFill())); },
         [&] { return number(int(CapturePreferences::lastShapeFill())); }},
        {"end cap", EditorTool::arrow, [](EditorView &v) { v.setEndCap(ArrowCap::circle); },
         [&](const Annotation &n) { return number(int(n.endCap)); },
         [&](const EditorView &v) { return number(int(v.endCap())); },
         [&] { return number(int(CapturePreferences::lastEndCap())); }},
    };
    // Ctrl+Z undoes and Ctrl+Shift+Z redoes; type reports whether the view handled the key.
    const auto undo = [&] { return type(Qt::Key_Z, "z", Qt::ControlModifier); };
    const auto redo = [&] { return type(Qt::Key_Z, "Z", Qt::ControlModifier | Qt::ShiftModifier); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        present(solidImage(400, 300));
        makeView();
        view().setTool(c.tool);
        // Drawing leaves the new note selected, so the choice that follows restyles it.
        drag({40, 40}, {140, 120});
        ASSERT_EQ(model().annotations().size(), 1u);
        const QUuid drawn = model().annotations().front().id;
        ASSERT_EQ(model().selectedAnnotationIDs(), QSet<QUuid>{drawn});
        const QString before = c.onNote(model().annotations().front());

        c.choose(view());
        const QString chosen = c.onNote(model().annotations().front());
        ASSERT_NE(chosen, before) << "the restyle reached the note";

        ASSERT_TRUE(undo());
        EXPECT_EQ(c.onNote(model().annotations().front()), before) << "the note is back";
        // Undo puts the note back but keeps the chosen value in the tool and in the preferences.
        EXPECT_EQ(c.inTool(view()), chosen);
        EXPECT_EQ(c.stored(), chosen);

        // A redo and a second undo change only the note; the tool and the preferences hold the
        // chosen value throughout.
        ASSERT_TRUE(redo());
        EXPECT_EQ(c.onNote(model().annotations().front()), chosen);
        ASSERT_TRUE(undo());
        EXPECT_EQ(c.inTool(view()), chosen);
        EXPECT_EQ(c.stored(), chosen);

        // A second note drawn after the undo takes the chosen value.
        drag({200, 150}, {300, 250});
        ASSERT_EQ(model().annotations().size(), 2u);
        EXPECT_EQ(c.onNote(model().annotations().back()), chosen) << "the next note";

        // A fresh view reads the remembered value back from the preferences.
        makeView();
        EXPECT_EQ(c.inTool(view()), chosen) << "a new editor";
    }
}

} // namespace
} // namespace vintrel::testing
