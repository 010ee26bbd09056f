/*
 * Checks the editor's commands (copy, save, pin, text recognition, showing the screenshots folder
 * and backdrop import) through the view, against the fixture's fake clipboard and desktop, its
 * recorded pins and its recognitions that wait until the test answers them. SetUp points the
 * screenshots folder into the test's directory, presents a 120×80 white capture with one blue
 * rectangle and only then builds the view. Each test runs commands and reads back the clipboard,
 * the toast, the files written and the model. Because recognitions queue until answerRecognition,
 * a test can look at the busy state between asking and answering.
 */
#include "EditorFixture.h"

#include "Design/Tokens/FailureNotice.h"
#include "Editor/BackdropImagePickerRow.h"
#include "Editor/BackdropPanel.h"
#include "Editor/EditorPopover.h"
#include "Editor/EditorWindowController.h"
#include "Editor/ToastBanner.h"
#include "Rendering/ExportService.h"
#include "support/ScopedEnvironment.h"
#include "support/WaitFor.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QWidget>

namespace vintrel::testing {
namespace {

using K = AnnotationKind;

class EditorViewCommands : public EditorFixture {
protected:
    void SetUp() override
    {
        // Only the path is set here; the folder is not made, which is how the no-capture test can
        // show that nothing created it.
        CapturePreferences::setScreenshotsFolder(m_dir.filePath("Shots"));
        present(solidImage(120, 80, Qt::white));
        Annotation frame = box(K::rectangle, Point(10, 10), Point(60, 50));
        frame.color = Qt::blue;
        add({frame});
        // Built after the note is added, so the view starts over a capture that already has
        // markup.
        makeView();
    }
    // Decodes the fake clipboard's bytes as PNG; the result is a null image when nothing, or
    // nothing PNG, was written.
    QImage clipboardImage() const { return QImage::fromData(m_clipboard->contents, "PNG"); }
};

TEST_F(EditorViewCommands, CtrlCLeavesTheComposedImageAndSaysCopied)
{
    // Composed before the command so the clipboard can be compared with it pixel for pixel; both
    // sides go through ARGB32 so a format difference alone cannot fail the comparison.
    const Result<Image, ExportError> composed = view().composed();
    ASSERT_TRUE(composed);
    // The third argument of press is the command modifier, so this is the copy shortcut rather
    // than a plain C.
    EXPECT_EQ(view().handleCommandKey(press(Qt::Key_C, {}, true)), KeyResult::handled);
    const QImage copied = clipboardImage();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.convertToFormat(QImage::Format_ARGB32),
              composed.value().bitmap().convertToFormat(QImage::Format_ARGB32));
    EXPECT_NE(copied.pixelColor(int(copied.width() / 2), 0), QColor(Qt::blue))
        << "the markup is drawn, not just the capture";
    EXPECT_EQ(view().toast(), "Copied");
}

TEST_F(EditorViewCommands, ToolbarCopyClosesTheWindowOnlyWhenTheClipboardTookTheImage)
{
    // Uses the window controller's own editor rather than the fixture's view, since only a
    // presented window can be closed by the copy.
    m_views->editor.present(*model().capturedImage(), model());
    QWidget *window = m_views->editor.window();
    ASSERT_TRUE(window && window->isVisible());
    EditorView *shown = m_views->editor.view();

    // A refusing clipboard must leave the window open and say why, in a toast that starts "Copy
    // failed — ".
    m_clipboard->accepts = false;
    shown->copyImage(true);
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(shown->toast());
    EXPECT_TRUE(shown->toast()->startsWith(QString::fromUtf8("Copy failed — ")));

    m_clipboard->accepts = true;
    shown->copyImage(true);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(m_clipboard->contents.isEmpty());
    // After a copy that closes the window, no "Copied" confirmation is shown.
    EXPECT_NE(shown->toast(), "Copied");
}

TEST_F(EditorViewCommands, WithoutACaptureTheCommandsDoNothing)
{
    // With no captured image every command below returns early: no clipboard write, no toast, no
    // pin, no queued recognition, and no Shots folder made.
    model().setCapturedImage(std::nullopt);
    view().copyImage(false);
    view().copyImage(true);
    view().saveImage();
    view().pinShot();
    view().runOCR();
    EXPECT_EQ(m_clipboard->writes, 0);
    EXPECT_FALSE(view().toast());
    EXPECT_TRUE(m_views->pinned.empty());
    EXPECT_FALSE(view().ocrBusy());
    EXPECT_TRUE(m_recognitions.empty());
    EXPECT_FALSE(QDir(m_dir.filePath("Shots")).exists());
}

TEST_F(EditorViewCommands, SavingShowsTheOutcomeAndTheCheckMarkOnlyOnSuccess)
{
    // The title becomes part of the saved name that the toast reports.
    model().setCaptureTitle("Quarterly report");
    view().saveImage();
    ASSERT_TRUE(view().toast());
    EXPECT_TRUE(view().toast()->startsWith("Saved Quarterly report"))
        << view().toast()->toStdString();
    EXPECT_TRUE(view().saveConfirmed());
    const QStringList saved = QDir(m_dir.filePath("Shots")).entryList(QDir::Files);
    // One save writes exactly one file, at the size of the composed bitmap.
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(QImageReader(m_dir.filePath("Shots/" + saved.front())).size(),
              view().composed().value().bitmap().size())
        << "the finished image";
    // Moves the manual scheduler 1.5 seconds on; by then the check mark of a successful save is
    // gone.
    advance(1.5);
    EXPECT_FALSE(view().saveConfirmed());

    // A folder that cannot be made: a file stands where it should be.
    QFile blocker(m_dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // mkpath cannot make "blocked/Shots" while "blocked" is a plain file, so this save fails.
    CapturePreferences::setScreenshotsFolder(m_dir.filePath("blocked/Shots"));
    view().saveImage();
    ASSERT_TRUE(view().toast());
    // The file in the way is named, and a failure stays past a confirmation's moment.
    EXPECT_EQ(view().toast(), QStringLiteral("Save failed — “%1” is a file, not a folder")
                                  .arg(m_dir.filePath("blocked")));
    EXPECT_FALSE(view().saveConfirmed());
    // Checks just either side of failureNotice::seconds: the toast is still there at 0.1 s before
    // and gone 0.1 s after.
    advance(failureNotice::seconds - 0.1);
    EXPECT_TRUE(view().toast());
    advance(0.2);
    EXPECT_FALSE(view().toast());
}

TEST_F(EditorViewCommands, PinHandsTheComposedImageOver)
{
    // Pinning twice records two images, each the composed image, and shows no toast.
    view().pinShot();
    view().pinShot();
    ASSERT_EQ(m_views->pinned.size(), 2u);
    EXPECT_EQ(m_views->pinned[0].bitmap(), view().composed().value().bitmap());
    EXPECT_FALSE(view().toast());
}

TEST_F(EditorViewCommands, TextRecognitionCopiesTextElseQRCodesElseSaysNothingFound)
{
    struct Case {
        const char *name;
        Result<QString, OCRError> recognized;
        QStringList qr;
        QString clipboard;
        QString toast;
    };
    // Used both with and without QR codes, to show that codes still win over a failed recognition.
    const OCRError failure{OCRError::Kind::unavailable, "no language data"};
    // Recognized text wins when it is non-empty; when it is empty or failed, the codes known when
    // runOCR started are joined with newlines; with neither, the clipboard keeps "before" and the
    // toast says why.
    const Case cases[] = {
        {"text", QString("Total 42\nPaid"), {"https://x.test"}, "Total 42\nPaid", "Text copied"},
        {"qr fallback", QString(), {"one", "two"}, "one\ntwo", "Text copied"},
        {"nothing", QString(), {}, "before", "No text found"},
        {"error with codes", failure, {"code"}, "code", "Text copied"},
        {"error",
         failure,
         {},
         "before",
         QString::fromUtf8("Text recognition failed — ") + failure.message()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, so "before" afterwards proves nothing was written.
        m_clipboard->setText("before");
        model().setLastQR(c.qr);
        view().runOCR();
        EXPECT_TRUE(view().ocrBusy());
        // Codes found later belong to a later question.
        model().setLastQR({"late"});
        // Answering resolves the oldest waiting recognition, the one this case's runOCR queued.
        answerRecognition(c.recognized);
        EXPECT_FALSE(view().ocrBusy());
        EXPECT_EQ(m_clipboard->text, c.clipboard);
        EXPECT_EQ(view().toast(), c.toast);
        // The model keeps the recognized text, even an empty result, and an empty string after a
        // failure.
        EXPECT_EQ(model().lastOCR(), c.recognized ? c.recognized.value() : QString());
    }
}

TEST_F(EditorViewCommands, ALateResultForAnEarlierCaptureIsDropped)
{
    model().setLastOCR("kept");
    // Two runs are queued for the first capture.
    view().runOCR();
    view().runOCR();
    // A new capture makes both waiting runs stale, so their answers are dropped.
    present(solidImage(50, 50));
    answerRecognition(QString("old capture text"));
    EXPECT_TRUE(view().ocrBusy()) << "busy until the last run ends";
    answerRecognition(QString("old capture text"));
    EXPECT_FALSE(view().ocrBusy());
    // Neither stale answer reached the clipboard, the toast or the model's last text.
    EXPECT_EQ(m_clipboard->writes, 0);
    EXPECT_FALSE(view().toast());
    EXPECT_NE(model().lastOCR(), "old capture text");
}

TEST_F(EditorViewCommands, ShowFolderMakesAndOpensTheScreenshotsFolder)
{
    // Showing the folder makes it first, then asks the desktop once to open it as a file URL.
    view().revealScreenshotsFolder();
    EXPECT_TRUE(QDir(m_dir.filePath("Shots")).exists());
    ASSERT_EQ(m_desktop->calls.size(), 1);
    EXPECT_TRUE(m_desktop->calls.front().startsWith("open file://"));
}

TEST_F(EditorViewCommands, AFailedBackdropImportSaysSoInTheToast)
{
    QTemporaryDir data;
    // Points XDG_DATA_HOME at a temporary directory for this scope, so the backdrop folder lands
    // under "Vintrel/Backdrop" there.
    ScopedEnvironment dataHome{"XDG_DATA_HOME", data.path().toUtf8()};
    ScopedShared<OpenDialog, FakeOpenDialog> dialog;
    // A file stands where the backdrop folder should be.
    ASSERT_TRUE(QDir(data.path()).mkpath("Vintrel"));
    QFile blocker(data.filePath("Vintrel/Backdrop"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(m_dir.filePath("mine.png")));
    // The fake open dialog answers with this 8×6 red PNG when the picker asks for a file.
    dialog->answer = m_dir.filePath("mine.png");

    // The K key opens the backdrop popover; type returns whether the view accepted the key.
    ASSERT_TRUE(type(Qt::Key_K, "k"));
    ASSERT_TRUE(view().backdropPopover());
    auto *panel = qobject_cast<BackdropPanel *>(view().backdropPopover()->content());
    ASSERT_TRUE(panel);
    panel->imagePickerRow()->pickButton()->click();
    // The test waits for the import to end instead of checking straight after the click.
    ASSERT_TRUE(waitFor([&] { return !panel->isImporting(); }));
    EXPECT_EQ(view().toast(), QStringLiteral("Couldn’t copy backdrop image — “%1” is a file, not "
                                             "a folder")
                                  .arg(data.filePath("Vintrel/Backdrop")));
    // The status line gets only the short message, while the toast also names the blocking file.
    EXPECT_EQ(view().toastBanner()->kind(), ToastBanner::Kind::failure);
    EXPECT_EQ(model().status(), QString::fromUtf8("Couldn’t copy backdrop image"));
    EXPECT_EQ(model().frameStyle().fill, FrameStyle().fill) << "the style stays as it was";
}

} // namespace
} // namespace vintrel::testing
