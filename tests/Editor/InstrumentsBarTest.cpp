/*
 * Tests for the editor's tool bar: one button per tool in a fixed order, what tool clicks do, and
 * two items of its more menu. Each test starts from a 300 × 200 solid capture with a view built by
 * the fixture. moreItem refills the more menu before searching it by title, so each lookup reads
 * the menu as it stands at that moment.
 */
#include "EditorFixture.h"

#include "Editor/EditorMenuButton.h"
#include "Editor/EditorPopover.h"
#include "Editor/EditorWindowController.h"
#include "Editor/InstrumentsBar.h"

#include "App/CapturePreferences.h"
#include "support/WaitFor.h"

#include <QBuffer>
#include <QMenu>

namespace vintrel::testing {
namespace {

using T = EditorTool;

class InstrumentsBarTest : public EditorFixture {
protected:
    void SetUp() override
    {
        present(solidImage(300, 200));
        makeView();
    }
    InstrumentsBar &bar() { return *view().instrumentsBar(); }
    QAction *moreItem(const QString &title)
    {
        // Refilling first rebuilds the actions, so the enabled states read below are current.
        bar().moreMenu()->refill();
        for (QAction *action : bar().moreMenu()->menu()->actions()) {
            if (action->text() == title)
                return action;
        }
        // Null when no action has that title.
        return nullptr;
    }
};

TEST_F(InstrumentsBarTest, EveryToolHasAButtonInTableOrderWithItsTooltip)
{
    struct Case {
        T tool;
        const char *tooltip;
    };
    const Case cases[] = {
        {T::select, "Select"},           {T::crop, "Crop"},
        {T::arrow, "Arrow (A)"},         {T::text, "Text (T)"},
        {T::counter, "Counter (C)"},     {T::rectangle, "Rectangle (R)"},
        {T::oval, "Oval (O)"},           {T::line, "Line (L)"},
        {T::freehand, "Freehand (D)"},   {T::highlight, "Highlighter (H)"},
        {T::conceal, "Blur/Erase (B)"},  {T::spotlight, "Spotlight (S)"},
        {T::magnifier, "Magnifier (M)"}, {T::ruler, "Ruler"},
        {T::backdrop, "Backdrop (K)"},
    };
    // The view is shown and events run so the buttons are laid out before their positions are
    // read.
    view().show();
    QCoreApplication::processEvents();
    // Each button must sit to the right of the one before, so the table order is the order on
    // screen, with the more menu last.
    int lastX = -1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tooltip);
        QWidget *button = bar().button(c.tool);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->toolTip(), c.tooltip);
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
        EXPECT_GT(button->x(), lastX);
        lastX = button->x();
    }
    EXPECT_GT(bar().moreMenu()->x(), lastX);
}

TEST_F(InstrumentsBarTest, ClickingAToolChoosesItAndBackdropKeepsIt)
{
    bar().button(T::oval)->click();
    EXPECT_EQ(view().tool(), T::oval);
    bar().button(T::oval)->click();
    EXPECT_EQ(view().tool(), T::oval);
    // Backdrop acts as a switch beside the tools: the oval stays chosen while the backdrop, the
    // frame preview preference and its 320-wide popover are turned on.
    bar().button(T::backdrop)->click();
    EXPECT_EQ(view().tool(), T::oval);
    EXPECT_TRUE(view().showBackdrop());
    EXPECT_TRUE(CapturePreferences::previewFrameInEditor());
    ASSERT_TRUE(view().backdropPopover());
    EXPECT_EQ(view().backdropPopover()->content()->width(), 320);
}

TEST_F(InstrumentsBarTest, CopyTextIsDimmedWhileARunIsUnderWay)
{
    QAction *copyText = moreItem("Copy Text (OCR)");
    ASSERT_TRUE(copyText);
    EXPECT_TRUE(copyText->isEnabled());
    // The item is dimmed while the recognition run waits for an answer; answerRecognition finishes
    // the run and the item is enabled again.
    copyText->trigger();
    EXPECT_FALSE(moreItem("Copy Text (OCR)")->isEnabled());
    answerRecognition(QString("words"));
    EXPECT_TRUE(moreItem("Copy Text (OCR)")->isEnabled());
}

TEST_F(InstrumentsBarTest, NewFromClipboardOpensTheClipboardImageAndNothingWithoutOne)
{
    // The fake clipboard offers nothing yet, so the model keeps its 300 × 200 capture.
    moreItem("New from Clipboard")->trigger();
    EXPECT_EQ(model().capturedImage()->size(), Size(300, 200)) << "no image, nothing happens";
    // A 64 × 48 image, encoded as PNG bytes, is what the fake clipboard offers next.
    QImage held(64, 48, QImage::Format_ARGB32_Premultiplied);
    held.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    held.save(&buffer, "PNG");
    m_clipboard->offered = png;
    // The clipboard's image takes the whole capture road, which opens the editor here.
    CapturePreferences::setAfterCapture(AfterCaptureAction::editor);
    moreItem("New from Clipboard")->trigger();
    // The new capture does not arrive within the trigger call, so the test waits until the model
    // holds the 64 × 48 image.
    ASSERT_TRUE(waitFor([&] { return model().capturedImage()->size() == Size(64, 48); }));
    ASSERT_TRUE(m_views->editor.view());
    EXPECT_NE(m_views->editor.view(), &view()) << "a new editor for the new capture";
    // The second editor is closed so it does not outlive the test.
    m_views->editor.close();
}

} // namespace
} // namespace vintrel::testing
