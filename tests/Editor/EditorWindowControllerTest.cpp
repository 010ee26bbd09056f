/*
 * Tests for the controller that shows a capture's editor view in one window, sizes and places that
 * window on the visible area, filters its keys, registers regular-window owners with the
 * activation coordinator and opens recording review windows. SetUp builds the controller with two
 * callbacks: a visible-area callback that reads m_area, and a review factory that makes a label
 * holding the file path. A test therefore moves the screen by changing m_area, and reads a review
 * window's path off its label. showCapture puts an image into the fixture's model, presents it and
 * makes the window active before any checks run.
 */
#include "EditorFixture.h"

#include "Editor/EditorWindowController.h"
#include "Foundation/Brand.h"
#include "Platform/AppActivationCoordinator.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

namespace vintrel::testing {
namespace {

using K = AnnotationKind;
using Owner = AppActivationCoordinator::Owner;

class EditorWindowControllerTest : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorWindowController::Setup setup;
        // The area is read on each call, not copied, so a test that changes or resets m_area
        // afterwards changes where the next fit places the window.
        setup.visibleArea = [this](const QWidget *) { return m_area; };
        // Each review window's content is a label showing the path it was opened with, which lets
        // the review test tell one window from another.
        setup.makeReview = [](const QString &path) { return new QLabel(path); };
        m_controller = std::make_unique<EditorWindowController>(setup);
    }
    void TearDown() override
    {
        // The controller goes first, and any deferred deletes are then run at once, so widgets
        // scheduled for deletion are destroyed before the fixture's own objects are.
        m_controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    EditorWindowController &controller() { return *m_controller; }
    QWidget &window() { return *m_controller->window(); }
    EditorView &shownView() { return *m_controller->view(); }
    void showCapture(double width, double height)
    {
        // Activation and a round of events come last, because the key rule tested below acts only
        // while the editor window is the active one.
        present(solidImage(width, height));
        controller().present(*model().capturedImage(), model());
        QApplication::setActiveWindow(&window());
        QCoreApplication::processEvents();
    }
    // A key press delivered to `receiver` as the window would; whether anyone took it.
    static bool typeTo(QWidget *receiver, int key, Qt::KeyboardModifiers modifiers = {})
    {
        // The event goes straight to receiver, through any event filters on the way, and
        // isAccepted reports whether it ended accepted.
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(receiver, &event);
        return event.isAccepted();
    }

    // The visible area that the setup callback hands out: a 1920 × 1080 screen at the origin,
    // until a test resets it to none.
    std::optional<QRect> m_area = QRect(0, 0, 1920, 1080);
    // The activation coordinator whose regular-window owners the tests read to see which windows
    // hold a claim.
    ScopedShared<AppActivationCoordinator> m_coordinator;
    std::unique_ptr<EditorWindowController> m_controller;
};

TEST_F(EditorWindowControllerTest, PresentingSizesAndCentresThenTheFramePreviewGrowsTheWindow)
{
    showCapture(1000, 600);
    // The offscreen platform frames windows with 2 points on each side.
    ASSERT_EQ(window().frameGeometry(), window().geometry().marginsAdded(QMargins(2, 2, 2, 2)));
    // 1016 × 728 is the 1000 × 600 capture plus 16 and 128 points of bars. With the 2-point frame,
    // the 1020 × 732 frame is centred on 1920 × 1080 at (450, 174), which puts the inner geometry
    // at (452, 176).
    EXPECT_EQ(window().geometry(), QRect(452, 176, 1016, 728));
    EXPECT_EQ(window().windowTitle(), Brand::displayName());
    EXPECT_TRUE(m_coordinator->regularWindowOwners().contains(Owner::editor));

    // Preview on, with a solid frame of padding 48 and shadow 20: 1132 × 844 about the centre.
    FrameStyle style = model().frameStyle();
    style.fill = FrameFillKind::color;
    style.padding = 48;
    style.shadowBlur = 20;
    model().setFrameStyle(style);
    CapturePreferences::setPreviewFrameInEditor(true);
    // With the preference on, the content gains 2 × 48 + 20 each way, giving 1132 × 844. Its 1136
    // × 848 frame is centred at (392, 116), so the geometry starts at (394, 118).
    controller().growToFitCapturedImage();
    EXPECT_EQ(window().geometry(), QRect(394, 118, 1132, 844));

    // Turned off again, the window does not shrink; an exact fit does.
    CapturePreferences::setPreviewFrameInEditor(false);
    controller().growToFitCapturedImage();
    EXPECT_EQ(window().geometry().size(), QSize(1132, 844));
    // Growing only ever enlarges, so it kept 1132 × 844; an exact fit returns to the centred 1016
    // × 728.
    controller().fitToCapturedImage();
    EXPECT_EQ(window().geometry(), QRect(452, 176, 1016, 728));

    // A capture larger than the screen is scaled by its content, and its frame cut to the
    // limits; no screen at all is taken as 1440 × 900 at the origin.
    showCapture(3000, 2000);
    // The limits are the area less 56 points each way, 1864 × 1024, so the frame's height is cut
    // to 1024 and its width can be no larger.
    EXPECT_EQ(window().frameGeometry().height(), 1024);
    EXPECT_LE(window().frameGeometry().width(), 1864);
    EXPECT_TRUE(QRect(0, 0, 1920, 1080).contains(window().frameGeometry()));
    // With no area, the 1440 × 900 fallback gives a height limit of 900 − 56 = 844.
    m_area.reset();
    controller().fitToCapturedImage();
    EXPECT_EQ(window().frameGeometry().height(), 844);
}

TEST_F(EditorWindowControllerTest, TheWindowRefitsWhenTheModelAsksAndGrowsWhenTheViewAsks)
{
    showCapture(500, 300);
    // The fit for a 500 × 300 capture, kept to compare with the window after the larger capture is
    // cropped to that size.
    const QRect smallFit = window().geometry();
    showCapture(1000, 600);
    ASSERT_EQ(window().geometry(), QRect(452, 176, 1016, 728));

    // A crop on the model: the window fits the smaller capture as if it had come that size.
    model().setMarqueeRect(Rect(0, 0, 500, 300));
    // The crop happens on the model alone, yet the window refits with no further call to the
    // controller.
    model().cropToMarquee();
    EXPECT_EQ(window().geometry(), smallFit);
    // Other changes leave the place alone.
    model().setStatus(QStringLiteral("Copied"));
    EXPECT_EQ(window().geometry(), smallFit);

    // The view shows the frame: the window grows to hold it.
    showCapture(1000, 600);
    FrameStyle style = model().frameStyle();
    style.fill = FrameFillKind::color;
    style.padding = 48;
    style.shadowBlur = 20;
    model().setFrameStyle(style);
    // Here the view, not the preference, turns the frame preview on, and the window grows to the
    // same 1132 × 844 the preference gave.
    shownView().setPreviewFrameInEditor(true);
    EXPECT_EQ(window().geometry(), QRect(394, 118, 1132, 844));
}

TEST_F(EditorWindowControllerTest, AModelThatGoesTakesItsViewAndHidesTheWindow)
{
    showCapture(400, 300);
    const QPointer<EditorView> shown = &shownView();
    // Destroying the fixture's model must take the view with it; the QPointer taken earlier shows
    // the view was deleted, not merely detached.
    m_model.reset();
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(controller().view(), nullptr);
    EXPECT_FALSE(window().isVisible());

    // The next capture, of another model, opens in the same window.
    QWidget *kept = &window();
    // A new model is presented into the kept window, which becomes visible again.
    showCapture(300, 200);
    EXPECT_EQ(&window(), kept);
    EXPECT_TRUE(window().isVisible());
}

TEST_F(EditorWindowControllerTest, PresentingAgainKeepsTheWindowAndStartsAFreshView)
{
    showCapture(400, 300);
    QWidget *first = &window();
    // The arrow tool is chosen on the old view so that the next view's tool shows whether that
    // view is new: a fresh view starts on select.
    shownView().setTool(EditorTool::arrow);
    const QPointer<EditorView> oldView = &shownView();

    showCapture(500, 300);
    EXPECT_EQ(&window(), first);
    EXPECT_TRUE(controller().hasKeyFilter());
    EXPECT_EQ(shownView().tool(), EditorTool::select) << "a fresh view";
    // The old view goes by deferred delete, so those events are run before checking that only one
    // view is left in the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(oldView.isNull());
    EXPECT_EQ(window().findChildren<EditorView *>().size(), 1);
}

TEST_F(EditorWindowControllerTest, TheKeyRuleActsOnSelectionAndMarqueeOnlyWithoutModifiers)
{
    showCapture(400, 300);
    // The keys go to a plain widget of the window, so what happens is the rule's alone.
    auto *plain = new QWidget(&window());
    plain->setFocusPolicy(Qt::StrongFocus);
    window().layout()->addWidget(plain);
    auto *field = new QLineEdit(&window());
    window().layout()->addWidget(field);

    struct Case {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool selected;
        bool marquee;
        bool typing;
        bool consumed;
    };
    // Each row gives the key and modifiers, whether an annotation is selected and a marquee set,
    // whether the key goes to the line edit, and whether the rule should take the key.
    const Case cases[] = {
        {"Escape empties the selection", Qt::Key_Escape, {}, true, false, false, true},
        {"Escape without one goes on", Qt::Key_Escape, {}, false, true, false, false},
        {"Backspace deletes", Qt::Key_Backspace, {}, true, false, false, true},
        {"Delete deletes", Qt::Key_Delete, {}, true, false, false, true},
        {"Delete without a selection goes on", Qt::Key_Delete, {}, false, false, false, false},
        {"Return crops", Qt::Key_Return, {}, false, true, false, true},
        {"keypad Enter crops", Qt::Key_Enter, Qt::KeypadModifier, false, true, false, true},
        {"Return without a marquee goes on", Qt::Key_Return, {}, true, false, false, false},
        {"Shift+Delete is not the rule's", Qt::Key_Delete, Qt::ShiftModifier, true, false, false,
         false},
        {"Ctrl+Return is not the rule's", Qt::Key_Return, Qt::ControlModifier, false, true, false,
         false},
        {"Alt+Escape is not the rule's", Qt::Key_Escape, Qt::AltModifier, true, false, false,
         false},
        {"typing: Delete edits the text", Qt::Key_Delete, {}, true, false, true, false},
        {"typing: Return never crops", Qt::Key_Return, {}, false, true, true, false},
        {"another key goes on", Qt::Key_Space, {}, true, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts on a fresh 400 × 300 image holding one rectangle, so an earlier crop or
        // delete does not carry over.
        present(solidImage(400, 300));
        const QUuid id = add({box(K::rectangle, Point(10, 10), Point(60, 60))}).front();
        if (c.selected)
            model().setSelectedAnnotationIDs({id});
        if (c.marquee)
            model().setMarqueeRect(Rect(0, 0, 200, 100));
        QWidget *receiver = c.typing ? static_cast<QWidget *>(field) : plain;
        receiver->show();
        receiver->setFocus();
        typeTo(receiver, c.key, c.modifiers);

        // A key counts as taken if it emptied a selection that was there or cropped to the 200 ×
        // 100 marquee. Escape with only a marquee set does neither, so it must go on.
        const bool selectionGone = c.selected && model().selectedAnnotationIDs().isEmpty();
        const bool cropped = model().capturedImage()->size() == Size(200, 100);
        EXPECT_EQ(selectionGone || cropped, c.consumed);
        // Backspace and Delete must also remove the selected rectangle, which an emptied selection
        // alone would not show.
        if (c.consumed && c.key != Qt::Key_Escape && c.selected) {
            EXPECT_TRUE(model().annotations().empty()) << "deleted";
        }
        if (!c.consumed) {
            EXPECT_EQ(model().annotations().size(), 1u);
        }
    }
}

TEST_F(EditorWindowControllerTest, TheKeyRuleComesBeforeTheViewAndStandsBackForModalsAndOthers)
{
    showCapture(400, 300);
    const QUuid id = add({box(K::rectangle, Point(10, 10), Point(60, 60))}).front();
    model().setSelectedAnnotationIDs({id});
    // The view would drop a drawing first; the rule empties the selection and ends the key.
    shownView().gesture().draftStart = Point(5, 5);
    shownView().setEditorFocused(true);
    // Even when sent to the view itself, the key meets the rule first and comes back accepted.
    EXPECT_TRUE(typeTo(&shownView(), Qt::Key_Escape));
    EXPECT_TRUE(model().selectedAnnotationIDs().isEmpty());
    EXPECT_TRUE(shownView().gesture().draftStart) << "the view never saw it";

    // A modal dialog up, or another window active: the rule does nothing.
    model().setSelectedAnnotationIDs({id});
    // A modal dialog of the editor window is shown; Delete sent to a widget of that window must
    // then leave the selected rectangle in place.
    QDialog dialog(&window());
    dialog.setModal(true);
    dialog.show();
    QCoreApplication::processEvents();
    auto *plain = new QWidget(&window());
    typeTo(plain, Qt::Key_Delete);
    EXPECT_EQ(model().annotations().size(), 1u);
    dialog.hide();

    QWidget other;
    other.show();
    // Another window becomes the active one; Delete still leaves the rectangle.
    QApplication::setActiveWindow(&other);
    typeTo(plain, Qt::Key_Delete);
    EXPECT_EQ(model().annotations().size(), 1u);
}

TEST_F(EditorWindowControllerTest, ClosingCommitsOpenTextWritesTheHistoryAndGivesTheHoldBack)
{
    showCapture(400, 300);
    Annotation text = box(K::text, Point(10, 10), Point(100, 40));
    text.text = "old";
    const QUuid id = add({text}).front();
    // Inline editing is opened on the text note with a draft that has surrounding spaces and a
    // newline; closing must commit it trimmed, as new words.
    shownView().setEditingText(note(id));
    shownView().setInlineTextDraft("  new words \n");
    ASSERT_TRUE(model().isLiveEditing());
    // The store's write count before closing, so that a write made by close itself can be seen.
    const std::size_t writes = store().annotationWrites.size();

    controller().close();
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(note(id).text, "new words");
    EXPECT_FALSE(shownView().editingText());
    EXPECT_FALSE(model().isLiveEditing());
    EXPECT_GT(store().annotationWrites.size(), writes) << "written at once";
    // Closing the window also gives up the editor's claim on a regular window.
    EXPECT_FALSE(m_coordinator->regularWindowOwners().contains(Owner::editor));

    controller().close(); // nothing: already closed
    EXPECT_FALSE(m_coordinator->regularWindowOwners().contains(Owner::editor));
}

TEST_F(EditorWindowControllerTest, ReviewWindowsAreNewEachTimeAndFreedWhenClosed)
{
    // Each recording opens a new 720 × 560 review window, titled with the display name followed by
    // Recording, and that window claims the recording-review owner.
    controller().presentRecording("/tmp/first.mp4");
    const QPointer<QWidget> first = controller().recordWindow();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), Brand::displayName() + " Recording");
    EXPECT_EQ(first->size(), QSize(720, 560));
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(m_coordinator->regularWindowOwners().contains(Owner::recordingReview));

    controller().presentRecording("/tmp/second.mp4");
    const QPointer<QWidget> second = controller().recordWindow();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->findChild<QLabel *>()->text(), "/tmp/second.mp4");

    // The older one closing keeps the claim; the newer one gives it back.
    first->close();
    // The closed window is freed by deferred delete, so those events are run before the pointer is
    // read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "freed";
    EXPECT_TRUE(m_coordinator->regularWindowOwners().contains(Owner::recordingReview));
    second->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    // With both review windows closed, the controller holds none.
    EXPECT_FALSE(controller().recordWindow());
    EXPECT_FALSE(m_coordinator->regularWindowOwners().contains(Owner::recordingReview));
}

} // namespace
} // namespace vintrel::testing
