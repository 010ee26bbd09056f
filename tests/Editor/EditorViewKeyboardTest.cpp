/*
 * Drives the editor view with synthetic key presses and checks which keys it takes and what each
 * key changes: tools, zoom, undo, selection, nudging, cropping, Escape's layered behaviour, text
 * editing, colour copy and the backdrop. Each test sends keys through the fixture's type helper.
 * Its boolean result tells whether the view accepted the key, and the test then reads the
 * resulting state from the view, its model, the preferences or the fake clipboard. SetUp puts a
 * shown, active view over a 400×300 image before any key is sent, so the focus checks have a
 * target.
 */
#include "EditorFixture.h"

#include "Editor/EditorPopover.h"

#include <QApplication>

namespace vintrel::testing {
namespace {

using K = AnnotationKind;

// Keyboard fixture: every test starts from a focused view showing a plain 400×300 capture.
class EditorViewKeyboard : public EditorFixture {
protected:
    void SetUp() override
    {
        present(solidImage(400, 300));
        makeView();
        view().show();
        view().activateWindow();
        // Flushes the queued show and activation events so the view holds focus before the test
        // body runs.
        QCoreApplication::processEvents();
    }
    // Adds one note and makes it the only selection, returning its id for later lookups through
    // note().
    QUuid addSelected(Annotation note)
    {
        const QUuid id = add({note}).front();
        model().setSelectedAnnotationIDs({id});
        return id;
    }
};

TEST_F(EditorViewKeyboard, TheFocusedViewTakesToolLettersWithAndWithoutShift)
{
    // The tool letters below only matter if the focused view receives them, so focus is checked
    // first.
    EXPECT_EQ(QApplication::focusWidget(), &view());
    struct Case {
        int key;
        const char *text;
        Qt::KeyboardModifiers modifiers;
        EditorTool tool;
    };
    const Case cases[] = {
        {Qt::Key_A, "a", Qt::NoModifier, EditorTool::arrow},
        {Qt::Key_R, "r", Qt::NoModifier, EditorTool::rectangle},
        {Qt::Key_O, "o", Qt::NoModifier, EditorTool::oval},
        {Qt::Key_L, "l", Qt::NoModifier, EditorTool::line},
        {Qt::Key_D, "d", Qt::NoModifier, EditorTool::freehand},
        {Qt::Key_T, "t", Qt::NoModifier, EditorTool::text},
        {Qt::Key_C, "c", Qt::NoModifier, EditorTool::counter},
        {Qt::Key_H, "h", Qt::NoModifier, EditorTool::highlight},
        {Qt::Key_B, "b", Qt::NoModifier, EditorTool::conceal},
        {Qt::Key_S, "s", Qt::NoModifier, EditorTool::spotlight},
        {Qt::Key_M, "m", Qt::NoModifier, EditorTool::magnifier},
        {Qt::Key_1, "1", Qt::NoModifier, EditorTool::ruler},
        {Qt::Key_A, "A", Qt::ShiftModifier, EditorTool::arrow},
        {Qt::Key_2, "2", Qt::NoModifier, EditorTool::ruler},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Resetting to the select tool before each key shows that the key itself picked the tool,
        // even when two keys map to the same one (1 and 2 both give the ruler).
        view().setTool(EditorTool::select);
        // Shift+A still picks the arrow, so the modifier does not block the letter.
        EXPECT_TRUE(type(c.key, c.text, c.modifiers));
        EXPECT_EQ(view().tool(), c.tool);
    }
    // Keys with no tool must be refused; the tool stays the ruler left by the last case above, so
    // an unhandled key changes nothing.
    for (const auto &[key, text] :
         {std::pair{Qt::Key_E, "e"}, {Qt::Key_X, "x"}, {Qt::Key_3, "3"}}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(type(key, text));
        EXPECT_EQ(view().tool(), EditorTool::ruler);
    }
}

TEST_F(EditorViewKeyboard, CtrlOneZoomsToActualSizeWhileOneChoosesTheRuler)
{
    // Ctrl with the 1 key is taken as zoom: the tool stays select, fit mode turns off and the zoom
    // becomes exactly 1.
    EXPECT_TRUE(type(Qt::Key_1, QString(QChar(0x31)), Qt::ControlModifier));
    EXPECT_EQ(view().tool(), EditorTool::select);
    EXPECT_FALSE(view().fitZoom());
    EXPECT_EQ(view().zoom(), 1);
    struct Case {
        int key;
        double zoom;
        bool fit;
    };
    // Each Ctrl step scales by 1.25: plus gives 1 × 1.25 = 1.25, equal acts like plus for 1.25 ×
    // 1.25 = 1.5625, minus divides back to 1.25, and Ctrl+0 returns to fit mode with zoom 1.
    for (const Case &c : {Case{Qt::Key_Plus, 1.25, false}, Case{Qt::Key_Equal, 1.5625, false},
                          Case{Qt::Key_Minus, 1.25, false}, Case{Qt::Key_0, 1, true}}) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(type(c.key, {}, Qt::ControlModifier));
        EXPECT_DOUBLE_EQ(view().zoom(), c.zoom);
        EXPECT_EQ(view().fitZoom(), c.fit);
    }
    // Zoom stays within 0.1 and 8.
    for (int i = 0; i < 30; ++i)
        type(Qt::Key_Plus, {}, Qt::ControlModifier);
    // About ten ×1.25 steps from 1 already pass 8, so after thirty the exact 8 shows the upper
    // clamp.
    EXPECT_DOUBLE_EQ(view().zoom(), 8);
    for (int i = 0; i < 40; ++i)
        type(Qt::Key_Minus, {}, Qt::ControlModifier);
    // From 8 about twenty ÷1.25 steps reach 0.1; forty leave the zoom pinned at the lower bound.
    EXPECT_DOUBLE_EQ(view().zoom(), 0.1);
    // A Ctrl chord with no binding is refused.
    EXPECT_FALSE(type(Qt::Key_Q, {}, Qt::ControlModifier));
}

TEST_F(EditorViewKeyboard, CtrlShortcutsUndoSelectAllAndDuplicate)
{
    // Two notes to select; the later size checks count all annotations, not ids.
    const auto ids = add({box(K::rectangle, Point(10, 10), Point(60, 60)),
                          box(K::oval, Point(70, 70), Point(120, 120))});
    // Ctrl+A selects every note.
    EXPECT_TRUE(type(Qt::Key_A, {}, Qt::ControlModifier));
    EXPECT_EQ(model().selectedAnnotationIDs(), QSet<QUuid>(ids.begin(), ids.end()));
    // Ctrl+D duplicates the whole selection, so the two notes become four.
    EXPECT_TRUE(type(Qt::Key_D, {}, Qt::ControlModifier));
    EXPECT_EQ(model().annotations().size(), 4u);
    // One Ctrl+Z undoes the duplication as a single step, back to two.
    EXPECT_TRUE(type(Qt::Key_Z, {}, Qt::ControlModifier));
    EXPECT_EQ(model().annotations().size(), 2u);
    // Ctrl+Shift+Z redoes it, giving four again.
    EXPECT_TRUE(type(Qt::Key_Z, {}, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(model().annotations().size(), 4u);
}

TEST_F(EditorViewKeyboard, DeleteKeysAndReturn)
{
    struct Case {
        int key;
        const char *text;
    };
    // The Key_unknown cases carry only the control character as text, so the view must recognise
    // backspace and delete from the text alone as well as from the key code.
    for (const Case &c : {Case{Qt::Key_Backspace, "\x08"}, Case{Qt::Key_Delete, "\x7f"},
                          Case{Qt::Key_unknown, "\x08"}, Case{Qt::Key_unknown, "\x7f"}}) {
        SCOPED_TRACE(c.key);
        // Each round adds its own selected box, so count is taken fresh and the deletion is
        // checked as exactly one fewer.
        addSelected(box(K::rectangle, Point(10, 10), Point(60, 60)));
        const std::size_t count = model().annotations().size();
        EXPECT_TRUE(type(c.key, c.text));
        EXPECT_EQ(model().annotations().size(), count - 1);
        // With nothing selected the key is still taken.
        EXPECT_TRUE(type(c.key, c.text));
        EXPECT_EQ(model().annotations().size(), count - 1);
    }

    // Return with no marquee leaves the 400×300 capture as it is.
    EXPECT_TRUE(type(Qt::Key_Return, "\r"));
    EXPECT_EQ(model().capturedImage()->size(), Size(400, 300)) << "no marquee, no crop";
    model().setMarqueeRect(Rect(0, 0, 200, 100));
    // Keypad Enter, even with Shift held, crops to the 200×100 marquee.
    EXPECT_TRUE(type(Qt::Key_Enter, "\r", Qt::ShiftModifier | Qt::KeypadModifier));
    EXPECT_EQ(model().capturedImage()->size(), Size(200, 100));
}

TEST_F(EditorViewKeyboard, ArrowsNudgeBySteps)
{
    // The box starts at (100, 100), and its start point is tracked through the moves.
    const QUuid id = addSelected(box(K::rectangle, Point(100, 100), Point(150, 150)));
    const std::size_t steps = model().undoSnapshots().size();
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        Point start;
    };
    // Expected starts accumulate: Shift+Up adds 10 to y, giving 110, so Up raises y; Down
    // subtracts 1 to 109; Left takes x to 99; Shift+Right adds 10, giving 109.
    const Case cases[] = {{Qt::Key_Up, Qt::ShiftModifier, Point(100, 110)},
                          {Qt::Key_Down, Qt::NoModifier, Point(100, 109)},
                          {Qt::Key_Left, Qt::NoModifier, Point(99, 109)},
                          {Qt::Key_Right, Qt::ShiftModifier, Point(109, 109)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(type(c.key, {}, c.modifiers));
        EXPECT_EQ(note(id).start, c.start);
    }
    EXPECT_EQ(model().undoSnapshots().size(), steps + 4) << "one step per press";
    // A held key acts once: repeats are dropped.
    EXPECT_FALSE(type(Qt::Key_Up, {}, Qt::NoModifier, true));
    EXPECT_EQ(note(id).start, Point(109, 109));
    model().setSelectedAnnotationIDs({});
    // With the selection cleared there is nothing to nudge, so even a fresh arrow key is refused.
    EXPECT_FALSE(type(Qt::Key_Up));
}

TEST_F(EditorViewKeyboard, EscapePeelsDraftThenSelectionThenMarqueeThenRunsTheAction)
{
    // Escape's final action is a preference. Copy is chosen so its effect can be counted on the
    // fake clipboard.
    CapturePreferences::setEscAction(EscAction::copy);
    addSelected(box(K::rectangle, Point(10, 10), Point(60, 60)));
    model().setMarqueeRect(Rect(0, 0, 50, 50));
    // A half-drawn draft is faked by filling the gesture state directly.
    view().gesture().draftStart = Point(5, 5);
    view().gesture().draftPoints = {Point(5, 5), Point(6, 6)};

    // The first Escape drops only the draft, and the selection survives.
    EXPECT_TRUE(type(Qt::Key_Escape));
    EXPECT_FALSE(view().gesture().draftStart);
    EXPECT_TRUE(view().gesture().draftPoints.empty());
    EXPECT_FALSE(model().selectedAnnotationIDs().isEmpty());

    // The second Escape clears the selection but leaves the marquee.
    EXPECT_TRUE(type(Qt::Key_Escape));
    EXPECT_TRUE(model().selectedAnnotationIDs().isEmpty());
    EXPECT_TRUE(model().marqueeRect());

    // The third clears the marquee, and nothing has been copied yet.
    EXPECT_TRUE(type(Qt::Key_Escape));
    EXPECT_FALSE(model().marqueeRect());
    EXPECT_EQ(m_clipboard->writes, 0);

    // With nothing left to peel, Escape runs the copy action once and shows a toast.
    EXPECT_TRUE(type(Qt::Key_Escape));
    EXPECT_EQ(m_clipboard->writes, 1);
    EXPECT_EQ(view().toast(), "Copied");

    // Under the close action Escape is still taken but writes nothing to the clipboard.
    CapturePreferences::setEscAction(EscAction::close);
    EXPECT_TRUE(type(Qt::Key_Escape));
    EXPECT_EQ(m_clipboard->writes, 1);
}

TEST_F(EditorViewKeyboard, WhileTextIsOpenOnlyEscapeBelongsToTheEditor)
{
    Annotation text = box(K::text, Point(10, 10), Point(100, 40));
    text.text = "old";
    const QUuid id = add({text}).front();
    // Opening the text editor moves focus off the editor itself.
    view().setEditingText(note(id));
    EXPECT_FALSE(view().editorFocused());
    // The inline draft is written into the note as it changes, before editing ends.
    view().setInlineTextDraft("new words");
    EXPECT_EQ(note(id).text, "new words") << "the open note follows the draft";

    // While the text is open, shortcuts, tool letters, arrows and Ctrl+Escape are all refused, and
    // the tool stays select.
    EXPECT_FALSE(type(Qt::Key_Z, {}, Qt::ControlModifier));
    EXPECT_FALSE(type(Qt::Key_A, "a"));
    EXPECT_FALSE(type(Qt::Key_Left));
    EXPECT_FALSE(type(Qt::Key_Escape, {}, Qt::ControlModifier));
    EXPECT_EQ(view().tool(), EditorTool::select);

    // Counted here so closing the editor can be shown to record exactly one undo step.
    const std::size_t steps = model().undoSnapshots().size();
    // Plain Escape ends editing, returns focus to the editor and keeps the draft text.
    EXPECT_TRUE(type(Qt::Key_Escape));
    EXPECT_FALSE(view().editingText());
    EXPECT_TRUE(view().editorFocused());
    EXPECT_EQ(note(id).text, "new words");
    EXPECT_EQ(model().undoSnapshots().size(), steps + 1);
}

TEST_F(EditorViewKeyboard, TabCopiesTheColourUnderThePointerWithoutMovingTheFocus)
{
    // Tab is taken even when there is no hover colour to copy, and nothing is written then.
    EXPECT_TRUE(type(Qt::Key_Tab, "\t"));
    EXPECT_EQ(m_clipboard->writes, 0) << "no colour under the pointer";
    // setHover supplies a pointer position and the colour read there.
    view().setHover(QPointF(3, 3), QColor(0x12, 0x34, 0x56));
    EXPECT_TRUE(type(Qt::Key_Tab, "\t"));
    // The colour is copied as # followed by its red, green and blue bytes in hex.
    EXPECT_EQ(m_clipboard->text, "#123456");
    // Tab, which Qt otherwise uses to move focus between widgets, leaves the view focused.
    EXPECT_EQ(QApplication::focusWidget(), &view());
    // Ctrl+Shift+C copies the same colour.
    m_clipboard->text.clear();
    // The text was cleared first, so a match shows this chord wrote it anew.
    EXPECT_TRUE(type(Qt::Key_C, {}, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(m_clipboard->text, "#123456");
}

TEST_F(EditorViewKeyboard, KOpensTheBackdropAndKeepsTheTool)
{
    // A drawing tool is chosen first to show that K does not replace it.
    view().setTool(EditorTool::arrow);
    EXPECT_TRUE(type(Qt::Key_K, "k"));
    EXPECT_EQ(view().tool(), EditorTool::arrow);
    // K turns on frame preview both in the view and in the stored preference, shows the backdrop
    // and creates its popover.
    EXPECT_TRUE(view().previewFrameInEditor());
    EXPECT_TRUE(CapturePreferences::previewFrameInEditor());
    EXPECT_TRUE(view().showBackdrop());
    ASSERT_TRUE(view().backdropPopover());
}

} // namespace
} // namespace vintrel::testing
