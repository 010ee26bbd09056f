/*
 * Drives the model's save, save-as, copy and pin paths on the capture fixture and checks the
 * status each outcome leaves, what the returned outcome holds, and that nothing is written, copied
 * or pinned once an export cannot be made. Failures come from a regular file set where the
 * screenshots folder's parent should be, from a clipboard told to refuse, and from a failing
 * redaction tile cache installed as the shared one. Copy, save and pin run off the export queue,
 * so those tests poll with until instead of checking right after the call.
 */
#include "CaptureFixture.h"

#include "support/FailingRedactTiles.h"

using namespace vintrel;
using namespace vintrel::testing;

namespace {

class SaveCommandsTest : public CaptureFixture {
protected:
    // Creates an empty regular file named blocker and points the screenshots folder below it; a
    // file cannot hold a directory, so every later save into that folder fails to create it.
    void makeUnwritable()
    {
        QFile blocker(m_dir.filePath("blocker"));
        // ASSERT_TRUE in a void helper returns only from this helper, so the calling test carries
        // on even if the file could not be made.
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        CapturePreferences::setScreenshotsFolder(m_dir.filePath("blocker/Screenshots"));
    }
};

// A save dialog that lets another capture in while it is open, as a modal dialog's event
// loop can, and is then dismissed.
class InterruptingSaveDialog final : public SaveDialog {
public:
    // Counts each call, runs the hook while the dialog is "open", then returns nullopt as a
    // dismissal would.
    std::optional<QString> ask(const Request &) override
    {
        ++asked;
        if (duringAsk)
            duringAsk();
        return std::nullopt;
    }
    std::function<void()> duringAsk;
    int asked = 0;
};

} // namespace

TEST_F(SaveCommandsTest, SaveAnnouncesTheFileOrTheFailureAndReturnsTheOutcome)
{
    const Image image = solidImage(40, 30);
    model().setStatus(QStringLiteral("Before"));
    // With false the save is silent: the status stays as it was, and the outcome holds the saved
    // name, which is the only file in the folder.
    const auto quiet = model().save(image, false);
    ASSERT_TRUE(quiet);
    EXPECT_EQ(model().status(), QStringLiteral("Before"));
    EXPECT_EQ(savedFiles(), QStringList{*quiet});

    model().setCaptureTitle(QStringLiteral("Plan: a/b"));
    const auto announced = model().save(image);
    ASSERT_TRUE(announced);
    EXPECT_EQ(model().status(), QStringLiteral("Saved ") + *announced);
    // The title holds a slash, and the announced name must not, so a title can never point the
    // file into a subfolder.
    EXPECT_FALSE(announced->contains(QLatin1Char('/')));

    makeUnwritable();
    // The folder now sits under a regular file, so the outcome is an error and the status is the
    // failure prefix followed by its reason.
    const auto failed = model().save(image, false);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(model().status().startsWith(QStringLiteral("Save failed — ")));
}

TEST_F(SaveCommandsTest, ADismissedSaveAsIsSilentAndSaysSo)
{
    const Image image = solidImage(40, 30);
    model().setStatus(QStringLiteral("Before"));
    // The fake dialog has no answer yet, so it dismisses: the outcome is a cancelled error and the
    // status is left alone.
    const auto dismissed = model().saveAs(image);
    ASSERT_FALSE(dismissed);
    EXPECT_EQ(dismissed.error().kind, ExportError::Kind::cancelled);
    EXPECT_EQ(model().status(), QStringLiteral("Before"));

    m_saveDialog->answer = m_dir.filePath("chosen.png");
    const auto chosen = model().saveAs(image);
    ASSERT_TRUE(chosen);
    // The outcome and the status carry only the file name, not the folder it was chosen in.
    EXPECT_EQ(*chosen, QStringLiteral("chosen.png"));
    EXPECT_EQ(model().status(), QStringLiteral("Saved chosen.png"));
}

TEST_F(SaveCommandsTest, ActionsWithoutACaptureDoNothing)
{
    model().setStatus(QStringLiteral("Before"));
    // No capture was presented, so each of the six actions must be a no-op; processEvents lets any
    // queued work run before status, views, dialog and clipboard are checked.
    for (const ThenAction action : {ThenAction::copy, ThenAction::save, ThenAction::saveAs,
                                    ThenAction::edit, ThenAction::pin, ThenAction::thumbnail})
        model().performThenAction(action);
    QCoreApplication::processEvents();
    EXPECT_EQ(model().status(), QStringLiteral("Before"));
    EXPECT_TRUE(m_views->opened.empty());
    EXPECT_TRUE(m_saveDialog->requests.empty());
    EXPECT_EQ(m_clipboard->writes, 0);
}

TEST_F(SaveCommandsTest, TheSaveActionSavesTheComposedImageAndAnnouncesIt)
{
    model().present(solidImage(40, 30));
    model().performThenAction(ThenAction::save);
    // The save action runs in the background, so its announcement is polled for; the same holds
    // for the failure after makeUnwritable.
    until([&] { return model().status().startsWith(QStringLiteral("Saved ")); });
    EXPECT_EQ(savedFiles().size(), 1u);

    makeUnwritable();
    model().performThenAction(ThenAction::save);
    until([&] { return model().status().startsWith(QStringLiteral("Save failed — ")); });
}

TEST_F(SaveCommandsTest, AConcealThatCannotBeHiddenStopsCopySaveAndPin)
{
    // Replaces the shared tile cache for this test's scope, so any conceal annotation cannot be
    // rendered.
    const ScopedShared<RedactTileCache> failing(std::make_shared<FailingRedactTiles>());
    model().present(solidImage(80, 60));
    model().setAnnotations(
        {Annotation{.kind = AnnotationKind::conceal, .start = {10, 10}, .end = {40, 30}}});
    // The outer outcome succeeds while the inner one is an error: the export could not hide the
    // concealed area, and that error's message is the reason each action below must report.
    const auto composed = model().exportImage();
    ASSERT_TRUE(composed);
    EXPECT_FALSE(*composed);

    // The export is composed on the export queue; its failure reaches the status from there.
    const QString reason = composed->error().message();
    const struct {
        ThenAction action;
        QString status;
    } cases[] = {{ThenAction::copy, reason},
                 {ThenAction::save, QStringLiteral("Save failed — ") + reason},
                 {ThenAction::pin, reason}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        // Resetting to Ready before each action lets the wait below notice when the failure status
        // arrives.
        model().setStatus(QStringLiteral("Ready"));
        model().performThenAction(c.action);
        until([&] { return model().status() != QStringLiteral("Ready"); });
        EXPECT_EQ(model().status(), c.status);
    }
    EXPECT_EQ(m_clipboard->writes, 0);
    EXPECT_TRUE(savedFiles().isEmpty());
    EXPECT_TRUE(m_views->kinds().filter(QStringLiteral("pin")).isEmpty());
}

// A copy, save or pin that no window of the capture asked for (the automatic ones, those a URL
// queued) fails: the status says so as before, the windows are told the failure with its
// reason as of its capture, and the log keeps what failed, where, and why.
TEST_F(SaveCommandsTest, ACopySaveOrPinNoWindowAskedForThatFailsIsToldAndLogged)
{
    // Collects each exportFailed signal as its shot id and notice, so the count and the shot can
    // be checked per case.
    std::vector<std::pair<QUuid, QString>> told;
    QObject::connect(
        &model(), &AppModel::exportFailed,
        [&](const QUuid &shot, const QString &notice) { told.emplace_back(shot, notice); });
    // The same folder makeUnwritable sets, which the save log lines name.
    const QString blocked = m_dir.filePath("blocker/Screenshots");
    const auto concealed = [this] {
        model().setAnnotations(
            {Annotation{.kind = AnnotationKind::conceal, .start = {10, 10}, .end = {40, 30}}});
    };
    // Each case gives the notice prefix the windows must get and the subject of its log line; the
    // two automatic cases have no action, since presenting with auto-copy or auto-save on starts
    // the failing export.
    const struct {
        const char *name;
        bool autoCopy = false;
        bool autoSave = false;
        std::optional<ThenAction> action{};
        QString notice;
        QString logged;
    } cases[] = {
        {"then=save", false, false, ThenAction::save, "Save failed — ", "Save into " + blocked},
        {"then=saveAs", false, false, ThenAction::saveAs, "Save failed — ", "Save As"},
        {"then=copy", false, false, ThenAction::copy, "Copy failed — ", "Copy"},
        {"then=pin", false, false, ThenAction::pin, "Pin failed — ", "Pin"},
        {"automatic copy", true, false, {}, "Copy failed — ", "Automatic copy"},
        {"automatic save", false, true, {}, "Save failed — ", "Automatic save into " + blocked},
    };
    // Every failure source is set once for all cases: the blocked folder, a save-as answer inside
    // the blocker file, a refusing clipboard and failing conceal tiles.
    makeUnwritable();
    m_saveDialog->answer = m_dir.filePath("blocker/chosen.png");
    m_clipboard->accepts = false;
    const ScopedShared<RedactTileCache> failing(std::make_shared<FailingRedactTiles>());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        CapturePreferences::setAutoCopy(c.autoCopy);
        CapturePreferences::setAutoSave(c.autoSave);
        model().present(solidImage(80, 60));
        if (c.action) {
            // A pin fails only where the export cannot be made.
            if (*c.action == ThenAction::pin)
                concealed();
            model().performThenAction(*c.action);
        }
        until([&] { return !told.empty(); });
        // After the first notice, processEvents lets any second notice for the same failure
        // arrive, so the size check of one below catches duplicates.
        QCoreApplication::processEvents();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told.front().first, model().currentShotID());
        const QString notice = told.front().second;
        ASSERT_TRUE(notice.startsWith(c.notice)) << notice.toStdString();
        // The reason is what follows the prefix; for the first case the log must then hold "Save
        // into <blocked> failed: <reason>", and the status must end in that same reason.
        const QString reason = notice.mid(c.notice.size());
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_TRUE(model().status().endsWith(reason)) << model().status().toStdString();
        const QString line = c.logged + QStringLiteral(" failed: ") + reason;
        EXPECT_TRUE(log().contains(line)) << line.toStdString() << "\n" << log().toStdString();
    }
    EXPECT_EQ(m_clipboard->writes, 0);
    EXPECT_TRUE(m_views->kinds().filter(QStringLiteral("pin")).isEmpty());
    // The save-as target inside the blocker file was never created.
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("blocker/chosen.png")));
}

TEST_F(SaveCommandsTest, ACaptureDuringAModalSaveAsDropsTheRemainingActions)
{
    ScopedShared<SaveDialog, InterruptingSaveDialog> dialog;
    // Presenting inside the dialog is the second capture that arrives while the save-as of the
    // first is still asking.
    dialog->duringAsk = [this] { model().present(solidImage(10, 10)); };
    CapturePreferences::setAfterCapture(AfterCaptureAction::editor);
    // The save-as runs first and opens the dialog; the capture taken during it must drop the pin
    // and the copy still queued behind it.
    model().setPendingActions({ThenAction::saveAs, ThenAction::pin, ThenAction::copy});
    model().present(solidImage(40, 30));
    QCoreApplication::processEvents();
    // One question only: the second capture follows the editor preference and does not run the
    // save-as again.
    EXPECT_EQ(dialog->asked, 1);
    // The capture taken during the dialog followed the preference; nothing else ran.
    EXPECT_EQ(m_views->kinds(), QStringList{"editor"});
    EXPECT_EQ(m_clipboard->writes, 0);
    EXPECT_TRUE(model().pendingActions().empty());
}

TEST_F(SaveCommandsTest, ALaterCopyAlwaysWinsOverAnEarlierOne)
{
    model().present(solidImage(1200, 900));
    model().copyInBackground(solidImage(1200, 900));
    model().copyInBackground(solidImage(3, 2));
    // Both copies reach the clipboard; the later, smaller image must be the one left there even
    // though the earlier one is much larger.
    until([&] { return m_clipboard->writes == 2; });
    QImage last;
    ASSERT_TRUE(last.loadFromData(m_clipboard->contents, "PNG"));
    EXPECT_EQ(last.size(), QSize(3, 2));
}
