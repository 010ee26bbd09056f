#include "Design/Tokens/FailureNotice.h"
#include "MenuBar/PinPanel.h"
#include "MenuBar/PopoverActionButton.h"
#include "MenuBar/PopoverPreview.h"
#include "Platform/SaveDialog.h"
#include "PopoverFixture.h"
#include "support/PaintCounter.h"
#include "support/WaitFor.h"
#include "support/WidgetInput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

// A save dialog that runs `during` while it is open, then answers.
class ScriptedSaveDialog final : public SaveDialog {
public:
    std::optional<QString> ask(const Request &) override
    {
        ++asked;
        if (during)
            during();
        return answer;
    }
    std::function<void()> during;
    std::optional<QString> answer;
    int asked = 0;
};

Image textImage(const QString &text)
{
    QImage bitmap(900, 160, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(64);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(bitmap.rect(), Qt::AlignCenter, text);
    painter.end();
    return Image::fromQImage(bitmap);
}

class CapturePopoverViewTest : public PopoverFixture {
protected:
    CapturePopoverViewTest() { CapturePreferences::setScreenshotsFolder(m_dir.filePath("Shots")); }

    // A popover whose preview (blue) differs from its capture (red), as after markup.
    CapturePopoverView &showMarkedUp()
    {
        m_base = present(solidImage(400, 300, Qt::red));
        m_preview = solidImage(400, 300, Qt::blue);
        controller().show(m_preview, m_base, model());
        return view();
    }

    QStringList shots() const { return QDir(m_dir.filePath("Shots")).entryList(QDir::Files); }

    Image m_base;
    Image m_preview;
};

TEST_F(CapturePopoverViewTest, TheRowShowsEightButtonsWithTheirKeys)
{
    CapturePopoverView &popover = showPopover();
    const QStringList expected{"Edit (Return)",           "Copy (Ctrl+C)",
                               "Save (Ctrl+S)",           "Show Folder",
                               "Save As… (Ctrl+Shift+S)", "Copy Text (Ctrl+T)",
                               "Pin to Screen (Ctrl+P)",  "Discard (Backspace)"};
    ASSERT_EQ(popover.buttons().size(), 8u);
    int previousX = -1;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(popover.buttons()[i]->toolTip(), expected[i]);
        EXPECT_GT(popover.buttons()[i]->geometry().x(), previousX);
        previousX = popover.buttons()[i]->geometry().x();
    }
}

TEST_F(CapturePopoverViewTest, KeysRunTheirActions)
{
    struct Case {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool closes;
        std::optional<QString> toast;
        bool copied;
        int pins;
    };
    const Case cases[] = {
        {"Escape", Qt::Key_Escape, Qt::NoModifier, true, std::nullopt, false, 0},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, true, std::nullopt, false, 0},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, true, std::nullopt, false, 0},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, false, QString("Copied"), true, 0},
        {"C alone", Qt::Key_C, Qt::NoModifier, false, std::nullopt, false, 0},
        {"S alone", Qt::Key_S, Qt::NoModifier, false, std::nullopt, false, 0},
        {"P alone", Qt::Key_P, Qt::NoModifier, false, std::nullopt, false, 0},
        {"Ctrl+P", Qt::Key_P, Qt::ControlModifier, true, std::nullopt, false, 1},
        {"Ctrl+Alt+C", Qt::Key_C, Qt::ControlModifier | Qt::AltModifier, false, QString("Copied"),
         true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_clipboard->contents.clear();
        CapturePopoverView &popover = showMarkedUp();
        const int pinsBefore = int(m_pins->panels().size());
        sendKey(&popover, c.key, c.modifiers);
        EXPECT_EQ(!isOpen(), c.closes);
        if (isOpen()) {
            EXPECT_EQ(view().toast(), c.toast);
        }
        EXPECT_EQ(!m_clipboard->contents.isEmpty(), c.copied);
        EXPECT_EQ(int(m_pins->panels().size()) - pinsBefore, c.pins);
        // Nothing is thrown away: the capture stays in the history.
        EXPECT_EQ(model().history().front().id, *model().currentShotID());
        freeClosed();
    }
}

TEST_F(CapturePopoverViewTest, EachActionUsesTheRightImage)
{
    // Return, a click on the preview and the Edit button open the editor on the capture.
    for (int road = 0; road < 3; ++road) {
        SCOPED_TRACE(road);
        CapturePopoverView &popover = showMarkedUp();
        model().setCapturedImage(std::nullopt);
        if (road == 0) {
            sendKey(&popover, Qt::Key_Return);
        } else if (road == 1) {
            const QPointF centre = popover.preview().imageRect().center();
            sendPress(&popover.preview(), centre);
            sendRelease(&popover.preview(), centre);
        } else {
            popover.buttons()[0]->click();
        }
        EXPECT_FALSE(isOpen());
        ASSERT_EQ(m_views->kinds(), QStringList{"editor"});
        EXPECT_TRUE(m_views->opened.back().image.isSameObject(m_base));
        m_views->opened.clear();
        freeClosed();
    }
    // Pin to Screen pins the preview.
    showMarkedUp();
    view().run(ThumbnailAction::pin);
    ASSERT_EQ(m_pins->panels().size(), 1u);
    EXPECT_TRUE(m_pins->panels().front()->image().isSameObject(m_preview));
    // Copy puts the preview on the clipboard.
    showMarkedUp();
    view().run(ThumbnailAction::copy);
    QImage copied;
    ASSERT_TRUE(copied.loadFromData(m_clipboard->contents, "PNG"));
    EXPECT_EQ(copied.pixelColor(10, 10), QColor(Qt::blue));
}

// Copy and Copy Text that the clipboard refused are told as any copy that did not happen: a
// note on the popover that stays, past the popover's own timeout, and a line in the log.
TEST_F(CapturePopoverViewTest, ACopyTheClipboardRefusedIsToldOnThePopoverAndInTheLog)
{
    const struct {
        const char *name;
        ThumbnailAction action;
        QString logged;
    } cases[] = {
        {"Copy", ThumbnailAction::copy, "Copy failed: The clipboard did not take it."},
        {"Copy Text", ThumbnailAction::ocr, "Copy Text failed: The clipboard did not take it."},
    };
    CapturePreferences::setThumbnailTimeout(4);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CapturePopoverView &popover = showPopover(textImage("Popover"));
        m_clipboard->accepts = false;
        popover.run(c.action);
        ASSERT_TRUE(waitFor([&] { return !popover.ocrBusy() && popover.failure(); }, 60000));
        EXPECT_EQ(popover.failure(),
                  QString::fromUtf8("Copy failed — The clipboard did not take it."));
        EXPECT_EQ(popover.preview().capsuleText(), popover.failure());
        EXPECT_TRUE(log().contains(c.logged)) << log().toStdString();
        advance(CapturePreferences::thumbnailTimeout() + 1);
        EXPECT_TRUE(isOpen()) << "the failure went with the popover's timeout";
        EXPECT_FALSE(controller().noticePanel()) << "told twice";
        controller().dismiss();
        freeClosed();
        m_clipboard->accepts = true;
    }
}

TEST_F(CapturePopoverViewTest, SaveShowsTheFileNameAndACheckMarkForItsTime)
{
    showMarkedUp();
    PopoverActionButton &saveButton = *view().buttons()[2];
    view().run(ThumbnailAction::save);
    ASSERT_EQ(shots().size(), 1);
    EXPECT_EQ(view().toast(), "Saved " + shots().front());
    EXPECT_TRUE(view().saveConfirmed());
    EXPECT_EQ(saveButton.currentSymbol(), "checkmark.circle.fill");
    advance(1.0);
    view().run(ThumbnailAction::save); // a second save does not extend the first's check mark
    advance(0.5);
    EXPECT_FALSE(view().saveConfirmed());
    EXPECT_EQ(saveButton.currentSymbol(), "square.and.arrow.down");
    EXPECT_TRUE(view().toast()); // the second toast lives its own 1.4 s
    advance(1.0);
    EXPECT_FALSE(view().toast());
    EXPECT_TRUE(isOpen());
}

TEST_F(CapturePopoverViewTest, AFailedSaveShowsWhyWithoutACheckMarkUntilASaveSucceeds)
{
    QFile blocker(m_dir.filePath("Shots"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    showPopover();
    view().run(ThumbnailAction::save);
    ASSERT_TRUE(view().failure());
    EXPECT_EQ(
        *view().failure(),
        QStringLiteral("Save failed — “%1” is a file, not a folder").arg(m_dir.filePath("Shots")));
    EXPECT_FALSE(view().saveConfirmed());
    EXPECT_TRUE(view().preview().capsule()->failed);

    // A confirmation shows over it for its moment, then the failure is back.
    view().run(ThumbnailAction::copy);
    EXPECT_EQ(view().preview().capsuleText(), QStringLiteral("Copied"));
    advance(CapturePopoverView::feedbackSeconds);
    EXPECT_EQ(view().preview().capsuleText(), view().failure());

    // Once the folder can be made the next save succeeds, and the failure is over.
    ASSERT_TRUE(blocker.remove());
    view().run(ThumbnailAction::save);
    EXPECT_FALSE(view().failure());
    EXPECT_TRUE(view().saveConfirmed());
    EXPECT_EQ(shots().size(), 1);
}

// The note of a failure keeps its reason readable in a narrow popover: two lines, the end of
// the text kept, and the whole text over the note on hover.
TEST_F(CapturePopoverViewTest, AFailuresNoteKeepsTheEndOfItsReasonAndShowsAllOfItOnHover)
{
    showPopover();
    const QString folder = QStringLiteral("/home/someone/Pictures/A folder with a long name/"
                                          "and another one under it/Screenshots");
    const QString failure =
        QStringLiteral("Save failed — “%1” is a file, not a folder").arg(folder);
    view().showFailure(failure);
    const auto capsule = view().preview().capsule();
    ASSERT_TRUE(capsule);
    ASSERT_EQ(capsule->lines.size(), 2);
    EXPECT_TRUE(capsule->lines[0].startsWith(QStringLiteral("Save failed")));
    EXPECT_TRUE(capsule->lines[1].startsWith(QStringLiteral("…")))
        << capsule->lines[1].toStdString();
    EXPECT_TRUE(capsule->lines[1].endsWith(QStringLiteral("/Screenshots” is a file, not a folder")))
        << capsule->lines[1].toStdString();
    EXPECT_TRUE(capsule->elided);
    EXPECT_LE(capsule->rect.width(), view().preview().width());

    QHelpEvent over(QEvent::ToolTip, capsule->rect.center().toPoint(),
                    view().preview().mapToGlobal(capsule->rect.center().toPoint()));
    QCoreApplication::sendEvent(&view().preview(), &over);
    EXPECT_TRUE(waitFor([&] {
        return QToolTip::isVisible() &&
               QToolTip::text() == QStringLiteral("<p>%1</p>").arg(failure.toHtmlEscaped());
    })) << QToolTip::text().toStdString();
    QToolTip::hideText();

    // A short failure fits: nothing is cut, nothing to hover for.
    view().showFailure(QStringLiteral("Save failed — disk full"));
    EXPECT_EQ(view().preview().capsule()->lines, QStringList{"Save failed — disk full"});
    EXPECT_FALSE(view().preview().capsule()->elided);
}

// "Save to folder" saves each capture on its own: when that fails, the capture's popover says
// so as its Save button does, and a popover of another capture does not.
TEST_F(CapturePopoverViewTest, AFailedAutomaticSaveShowsInItsCapturesPopoverAsTheSaveButtonWould)
{
    QFile blocker(m_dir.filePath("Shots"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    CapturePreferences::setAutoSave(true);
    CapturePreferences::setAutoCopy(false);
    const Image image = solidImage(400, 300, Qt::red);
    model().present(image);
    controller().show(image, image, model());
    ASSERT_TRUE(waitFor([&] { return view().failure().has_value(); }, 10000));
    const QString automatic = *view().failure();
    EXPECT_TRUE(automatic.startsWith(QString::fromUtf8("Save failed — ")))
        << automatic.toStdString();
    EXPECT_EQ(automatic, model().status());
    EXPECT_FALSE(view().saveConfirmed());
    // It stays while the popover does, and the popover stays past its own timeout.
    advance(CapturePreferences::thumbnailTimeout() + 1);
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(view().failure(), automatic);
    view().run(ThumbnailAction::save);
    EXPECT_EQ(view().failure(), automatic);
    // Not for ever, though.
    advance(failureNotice::seconds);
    EXPECT_FALSE(isOpen());
    freeClosed();
    controller().show(image, image, model());

    // The next capture's automatic save fails too, but its popover only opens afterwards.
    CapturePreferences::setAfterCapture(AfterCaptureAction::editor);
    model().present(solidImage(300, 200, Qt::green));
    advance(CapturePopoverView::feedbackSeconds);
    ASSERT_TRUE(waitFor([&] { return model().status() != "Ready"; }, 10000));
    drainEvents();
    EXPECT_FALSE(view().failure()) << "the failure of another capture";
    EXPECT_TRUE(shots().isEmpty());
}

TEST_F(CapturePopoverViewTest, SaveAsClosesThePopoverWhateverTheAnswer)
{
    ScopedShared<SaveDialog, ScriptedSaveDialog> dialog;
    showPopover();
    model().setStatus("Ready");
    sendKey(&view(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(dialog->asked, 1);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(model().status(), "Ready");
    freeClosed();

    dialog->answer = m_dir.filePath("chosen.png");
    showPopover();
    view().run(ThumbnailAction::saveAs);
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(QFileInfo::exists(m_dir.filePath("chosen.png")));
    EXPECT_EQ(model().status(), "Saved chosen.png");
    freeClosed();

    // A write that fails closes it all the same, so its failure is told of its capture, as a
    // failure no window shows.
    std::vector<std::pair<QUuid, QString>> told;
    QObject::connect(
        &model(), &AppModel::exportFailed,
        [&](const QUuid &shot, const QString &notice) { told.emplace_back(shot, notice); });
    dialog->answer = m_dir.filePath("chosen.png/inside.png");
    showPopover();
    const std::optional<QUuid> shot = view().shotID();
    view().run(ThumbnailAction::saveAs);
    EXPECT_FALSE(isOpen());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told.front().first, shot);
    EXPECT_TRUE(told.front().second.startsWith(QStringLiteral("Save failed — ")));
    EXPECT_EQ(told.front().second, model().status());
}

TEST_F(CapturePopoverViewTest, APopoverClosedUnderItsSaveDialogOutlivesTheDialog)
{
    ScopedShared<SaveDialog, ScriptedSaveDialog> dialog;
    CapturePopoverView &first = showPopover();
    QPointer<CapturePopoverView> watched(&first);
    dialog->during = [&] {
        // The timeout runs out and a new capture opens its popover while the dialog is up.
        advance(7);
        EXPECT_FALSE(isOpen());
        freeClosed();
        EXPECT_FALSE(watched.isNull());
        showPopover();
    };
    first.run(ThumbnailAction::saveAs);
    // The old popover closes nothing of the new one, and goes once the dialog is answered.
    EXPECT_TRUE(isOpen());
    EXPECT_NE(&view(), watched.data());
    freeClosed();
    EXPECT_TRUE(watched.isNull());
    EXPECT_TRUE(isOpen());
}

TEST_F(CapturePopoverViewTest, ToastsLiveTheirOwnTimeUnlessReplaced)
{
    CapturePopoverView &popover = showPopover();
    popover.flash("Copied");
    advance(1.0);
    popover.flash("Copied"); // the same text: the first timer clears it
    advance(0.5);
    EXPECT_FALSE(popover.toast());

    popover.flash("Copied");
    advance(1.0);
    popover.flash("Text copied"); // another text replaces it at once and stays 1.4 s
    EXPECT_EQ(popover.toast(), QString("Text copied"));
    advance(1.0);
    EXPECT_EQ(popover.toast(), QString("Text copied"));
    advance(0.5);
    EXPECT_FALSE(popover.toast());
}

TEST_F(CapturePopoverViewTest, TheHoveredButtonNamesItselfUntilAToastShows)
{
    CapturePopoverView &popover = showPopover();
    popover.hoverEntered(ThumbnailAction::copy);
    popover.hoverEntered(ThumbnailAction::save); // the neighbour reports before the leave
    popover.hoverLeft(ThumbnailAction::copy);
    EXPECT_EQ(popover.hovered(), ThumbnailAction::save);
    EXPECT_EQ(popover.preview().capsuleText(), QString("Save"));
    popover.flash("Copied");
    EXPECT_EQ(popover.preview().capsuleText(), QString("Copied"));
    popover.hoverLeft(ThumbnailAction::save);
    EXPECT_FALSE(popover.hovered());
}

TEST_F(CapturePopoverViewTest, TheStripShowsTitlesOfThisCaptureOnly)
{
    CapturePopoverView &popover = showPopover();
    const QUuid shot = *model().currentShotID();
    const QUuid other = QUuid::createUuid();
    using Metadata = CapturePopoverView::Metadata;
    struct Case {
        const char *name;
        QString title, summary;
        std::optional<QUuid> replyFor;
        std::optional<QUuid> naming;
        Metadata shown;
        bool naming_row;
        bool strip;
    };
    const Case cases[] = {
        {"nothing", "", "", std::nullopt, std::nullopt, {}, false, false},
        {"the model's title",
         "Invoice",
         "A bill",
         other,
         std::nullopt,
         {"Invoice", "A bill"},
         false,
         true},
        {"the reply for this capture", "", "", shot, std::nullopt, {"Reply", "Said"}, false, true},
        {"a reply for another capture", "", "", other, std::nullopt, {}, false, false},
        {"naming with only a summary", "", "Known", std::nullopt, shot, {"", "Known"}, true, true},
        {"naming with a title", "Known", "", std::nullopt, shot, {"Known", ""}, false, true},
        {"naming another capture", "", "", std::nullopt, other, {}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model().setCaptureTitle(c.title);
        model().setCaptureSummary(c.summary);
        m_intelligence->setStateForTesting(
            c.naming ? CaptureIntelligencePhase::running(*c.naming)
                     : CaptureIntelligencePhase::idle(),
            c.replyFor ? std::optional(reply(*c.replyFor, "Reply", "Said")) : std::nullopt);
        EXPECT_EQ(popover.currentMetadata(), c.shown);
        EXPECT_EQ(popover.preview().showsNaming(), c.naming_row);
        EXPECT_EQ(popover.preview().showsMetadata(), c.strip);
    }
}

TEST_F(CapturePopoverViewTest, LongTitlesShowTwoLinesAsPlainText)
{
    CapturePopoverView &popover = showPopover();
    model().setCaptureTitle("<b>Bold</b> " + QString("word ").repeated(60));
    const QStringList lines = popover.preview().titleLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.front().startsWith("<b>Bold</b>"));
    EXPECT_TRUE(lines.back().endsWith(QChar(0x2026)));
}

class CopyTextTest : public CapturePopoverViewTest {
protected:
    // Runs Copy Text and waits for its message.
    QString copyText(CapturePopoverView &popover)
    {
        popover.run(ThumbnailAction::ocr);
        EXPECT_TRUE(popover.ocrBusy());
        EXPECT_FALSE(popover.buttons()[5]->isEnabled());
        EXPECT_TRUE(waitFor([&] { return !popover.ocrBusy(); }, 60000));
        EXPECT_TRUE(popover.buttons()[5]->isEnabled());
        return popover.toast().value_or(QString());
    }
};

TEST_F(CopyTextTest, TextOrElseTheQRCodesGoToTheClipboard)
{
    CapturePopoverView &text = showPopover(textImage("Popover"));
    EXPECT_EQ(copyText(text), "Text copied");
    EXPECT_TRUE(m_clipboard->text.contains("Popover"));
    EXPECT_EQ(model().lastOCR(), m_clipboard->text);

    CapturePopoverView &codes = showPopover(solidImage(300, 200));
    model().setLastQR({"https://example.com/a", "second"});
    EXPECT_EQ(copyText(codes), "Text copied");
    EXPECT_EQ(m_clipboard->text, "https://example.com/a\nsecond");
    EXPECT_EQ(model().lastOCR(), "");

    CapturePopoverView &nothing = showPopover(solidImage(300, 200));
    m_clipboard->text = "kept";
    EXPECT_EQ(copyText(nothing), "No text found");
    EXPECT_EQ(m_clipboard->text, "kept");
}

// The popover closes while its text is read, and the clipboard then refuses the text: with
// no popover left to say it, a notice does, and the log keeps it.
TEST_F(CopyTextTest, ACopyTextRefusedAfterItsPopoverClosedIsToldOnANotice)
{
    controller().tellExportFailuresOf(model());
    CapturePopoverView &popover = showPopover(textImage("Popover"));
    m_clipboard->accepts = false;
    popover.run(ThumbnailAction::ocr);
    controller().dismiss();
    ASSERT_TRUE(waitFor([&] { return controller().noticePanel() != nullptr; }, 60000))
        << "the failure was told nowhere";
    EXPECT_TRUE(controller().noticePanel()->isVisible());
    EXPECT_EQ(controller().noticePanel()->text(),
              QString::fromUtf8("Copy failed — The clipboard did not take it."));
    EXPECT_TRUE(log().contains("Copy Text failed: The clipboard did not take it."))
        << log().toStdString();
}

TEST_F(CopyTextTest, ALateRecognitionLeavesANewerCaptureAlone)
{
    CapturePopoverView &popover = showPopover(textImage("Popover"));
    popover.run(ThumbnailAction::ocr);
    controller().dismiss();
    present(solidImage(300, 200)); // a newer capture before the text is read
    ASSERT_TRUE(waitFor([&] { return m_clipboard->text.contains("Popover"); }, 60000));
    EXPECT_EQ(model().lastOCR(), "");
}

} // namespace

// The strip follows the capture's title as naming or a restore sets it; edits of the markup
// and the status line leave the popover, which shows its own image, alone.
TEST_F(CapturePopoverViewTest, TheTitleRepaintsTheStripAndOtherChangesDoNot)
{
    CapturePopoverView &popover = showPopover();
    // The first paints of the panel come and go.
    drainEvents();
    struct Case {
        const char *name;
        std::function<void()> change;
        bool repaints;
    };
    const Case cases[] = {
        {"the status line", [&] { model().setStatus("Saved a.png"); }, false},
        {"a title", [&] { model().setCaptureTitle("Invoice"); }, true},
        {"a summary", [&] { model().setCaptureSummary("A bill"); }, true},
        {"the markup",
         [&] {
             model().setAnnotations(
                 {Annotation{.kind = AnnotationKind::rectangle, .end = {20, 20}}});
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PaintCounter counter(&popover.preview());
        c.change();
        QCoreApplication::processEvents();
        EXPECT_EQ(counter.paints() > 0, c.repaints);
    }
    EXPECT_EQ(popover.currentMetadata().title, "Invoice");
}
