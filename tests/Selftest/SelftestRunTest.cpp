/*
 * Runs the self-test in-process the way the URL route does, on the shared model with whatever
 * preferences it finds. It checks each case's result and detail, the report's counts and exit
 * code, how the user's frame settings change the expected export size, and that the user's editor
 * state comes back. Each test gets its own preference and history stores in a temporary folder, a
 * manual scheduler, a tile cache and a model, all installed as shared instances for the test's
 * length. Further cases cover where the report file goes, that it replaces an earlier one whole,
 * and what an unwritable path does.
 */
#include "App/AppModel.h"
#include "App/CapturePreferences.h"
#include "Foundation/AppSupport.h"
#include "Foundation/PreferenceStore.h"
#include "Rendering/RedactTileCache.h"
#include "SelftestTestSupport.h"
#include "support/FailingRedactTiles.h"
#include "support/ManualScheduler.h"
#include "support/RecordingHistoryStore.h"
#include "support/ScopedShared.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

// The self-test as the URL route runs it: on the shared model, with the preferences it finds.
class SelftestRunTest : public ::testing::Test {
protected:
    // This runs after the members are built, so the unframed setting is made with the scratch
    // stores in place, and export-size then expects the fixture's own 400x300.
    SelftestRunTest() { CapturePreferences::setApplyFrameOnExport(false); }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QStringList withOut(const QString &file) const
    {
        return {QStringLiteral("vintrel"), QStringLiteral("--selftest-out"), file};
    }
    static QByteArray read(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    ScopedShared<PreferenceStore> m_preferences{
        std::make_shared<PreferenceStore>(m_dir.filePath(QStringLiteral("preferences.json")))};
    ScopedShared<Scheduler, ManualScheduler> m_scheduler;
    // Records the shot id of every save and every annotation write, which the capture test reads
    // back at its end.
    ScopedShared<CaptureHistoryStore, RecordingHistoryStore> m_store{
        std::make_shared<RecordingHistoryStore>(
            CaptureHistoryStore::Setup{.folder = m_dir.filePath(QStringLiteral("History"))})};
    ScopedShared<RedactTileCache> m_tiles;
    // Declared last, so it is built after the scoped stores and scheduler and destroyed before
    // them.
    ScopedShared<AppModel> m_model;
};

TEST_F(SelftestRunTest, EveryCaseRunsInOrderAndPassesOnTheRealModel)
{
    const QString file = path(QStringLiteral("report.json"));
    const SelftestRun run = runSelftest(withOut(file));

    EXPECT_EQ(run.names(), allCaseNames());
    const json::Json report = run.report();
    for (const auto &c : report["cases"]) {
        // The time budget is the benchmark's: a test build may be slower.
        if (c["name"] != "rebuild-budget") {
            EXPECT_TRUE(c["ok"].get<bool>()) << c.dump();
        }
    }
    EXPECT_EQ(run.named("annotate-all-tools")["detail"], "13");
    EXPECT_EQ(run.named("pixeltools-png-red")["detail"], "#FF0000");
    EXPECT_EQ(run.named("pixeltools-average-dark")["detail"], "#1A1F2E");
    EXPECT_EQ(run.named("export-size")["detail"], "400x300");
    EXPECT_EQ(run.named("crop-size")["detail"], "160x120");
    // Only the width is pinned, since growing the canvas past the top keeps the width at 400.
    EXPECT_EQ(run.named("canvas-grows-past-top")["detail"].get<std::string>().substr(0, 4), "400x");
    EXPECT_FALSE(run.named("fixture-loaded").contains("detail"));
    // The detail is a timing such as 87ms; its value varies, so only its form is checked.
    EXPECT_TRUE(QString::fromStdString(run.named("rebuild-budget")["detail"])
                    .contains(QRegularExpression(QStringLiteral("^\\d+ms$"))));

    // The counts agree with the cases, and the exit code with the report.
    EXPECT_EQ(report["checks"], 25);
    // Failures are counted from the cases themselves, so the failures field, ok and the exit code
    // are each checked against the cases. Checks is 25, the length of allCaseNames.
    int failed = 0;
    for (const auto &c : report["cases"])
        failed += c["ok"].get<bool>() ? 0 : 1;
    EXPECT_EQ(report["failures"], failed);
    EXPECT_EQ(report["ok"], failed == 0);
    EXPECT_TRUE(report["ms"].is_number_integer());
    EXPECT_EQ(run.exitCode, failed == 0 ? 0 : 1);

    // The file holds the printed report, without its final line feed.
    EXPECT_EQ(read(file) + '\n', run.out);
    // A passing run writes nothing to standard error.
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

TEST_F(SelftestRunTest, ExportsAreCheckedAgainstTheSizeTheUsersFrameSettingsGive)
{
    const struct {
        const char *name;
        bool defaults; // the profile as a new user has it: exports take the default frame
        bool previewFrame;
        bool framed;
    } cases[] = {
        {"default settings", true, false, true},
        {"frame previewed in the editor", false, true, true},
        {"no frame", false, false, false},
    };
    // With the key removed, the default applies and exports are framed. With apply set off but the
    // editor preview on, exports are still framed. Only with both off does export-size read the
    // unframed 400x300.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.defaults)
            PreferenceStore::shared().remove(QStringLiteral("applyFrameOnExport"));
        else
            CapturePreferences::setApplyFrameOnExport(false);
        CapturePreferences::setPreviewFrameInEditor(c.previewFrame);
        // Each pass starts the model with the default style, which the run must hand back
        // unchanged.
        m_model->setFrameStyle(FrameStyle{});
        const SelftestRun run = runSelftest(withOut(path(QStringLiteral("report.json"))));

        ASSERT_EQ(run.names(), allCaseNames());
        const json::Json report = run.report();
        for (const auto &each : report["cases"]) {
            if (each["name"] != "rebuild-budget") {
                EXPECT_TRUE(each["ok"].get<bool>()) << each.dump();
            }
        }
        // A framed export shows a size other than the fixture's 400x300.
        EXPECT_EQ(run.named("export-size")["detail"] != "400x300", c.framed);
        // The user's frame style is back.
        EXPECT_EQ(m_model->frameStyle(), FrameStyle{});
    }
}

TEST_F(SelftestRunTest, AFailedExportEndsTheCanvasChecksAndTheTranslationChecksStillRun)
{
    // Replaces the shared tile cache for this test only, so the annotated export fails.
    ScopedShared<RedactTileCache> failing(std::make_shared<FailingRedactTiles>());
    const SelftestRun run = runSelftest(withOut(path(QStringLiteral("report.json"))));

    // The first nine canvas cases, up to the export, then the three translation cases.
    const std::vector<std::string> &all = allCaseNames();
    // The first nine names end at export-annotated, and the last three are the translation cases,
    // twelve names in all.
    std::vector<std::string> expected(all.begin(), all.begin() + 9);
    expected.insert(expected.end(), all.end() - 3, all.end());
    EXPECT_EQ(run.names(), expected);
    EXPECT_EQ(run.named("export-annotated")["ok"], false);
    EXPECT_FALSE(run.named("export-annotated").contains("detail"));
    // One failed case is enough for exit code 1.
    EXPECT_EQ(run.exitCode, 1);
}

TEST_F(SelftestRunTest, TheUsersCaptureComesBackAndTheStatusLineEndsReady)
{
    // This sets up the editor state a user had before the run: a capture, one oval, the selection,
    // the undo depth and a status message.
    QImage bitmap(120, 80, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::white);
    const Image capture = Image::fromQImage(bitmap);
    m_model->resetEditorState(capture);
    const QUuid shot = m_model->beginShot(capture).id;
    m_model->rebuildPreview(0);
    m_model->addAnnotation(
        Annotation{.kind = AnnotationKind::oval, .start = {10, 10}, .end = {50, 40}});
    const std::vector<Annotation> annotations = m_model->annotations();
    const QSet<QUuid> selection = m_model->selectedAnnotationIDs();
    const std::size_t undoDepth = m_model->undoSnapshots().size();
    m_model->setStatus(QStringLiteral("Copied"));

    // Entry::run fills outcome and leaves exitCode at -1.
    const SelftestRun run = runSelftest(withOut(path(QStringLiteral("report.json"))), Entry::run);

    EXPECT_TRUE(run.outcome.reportWritten);
    ASSERT_TRUE(m_model->capturedImage());
    // The model must hold the very same image object, not an equal copy.
    EXPECT_TRUE(m_model->capturedImage()->isSameObject(capture));
    EXPECT_EQ(m_model->annotations(), annotations);
    EXPECT_EQ(m_model->selectedAnnotationIDs(), selection);
    EXPECT_EQ(m_model->undoSnapshots().size(), undoDepth);
    EXPECT_FALSE(m_model->canRedo());
    // The status set before the run is replaced by Ready.
    EXPECT_EQ(m_model->status(), QStringLiteral("Ready"));
    // Nothing of the scratch canvas reached the history: every write was for the user's shot.
    EXPECT_EQ(m_model->currentShotID(), shot);
    for (const QUuid &id : m_store->saves)
        EXPECT_EQ(id, shot);
    for (const QUuid &id : m_store->annotationWrites)
        EXPECT_EQ(id, shot);
}

TEST_F(SelftestRunTest, TheReportGoesWhereTheFirstOutArgumentSays)
{
    const QString logs = QDir(AppSupport::logs()).filePath(QStringLiteral("selftest.json"));
    const QString here = QDir::current().absoluteFilePath(QStringLiteral("--selftest"));
    struct Case {
        const char *what;
        QStringList arguments;
        QString expected;
    };
    // The first value after the first --selftest-out wins, and a missing value falls back to
    // selftest.json in the logs folder. A value starting with two dashes is still taken as a path.
    // A relative path resolves against the current directory, so out/r.json becomes its absolute
    // form there.
    const Case cases[] = {
        {"no argument", {"vintrel", "--selftest"}, logs},
        {"out as the last argument", {"vintrel", "--selftest", "--selftest-out"}, logs},
        {"out twice",
         {"vintrel", "--selftest-out", "/a/one.json", "--selftest-out", "/b/two.json"},
         QStringLiteral("/a/one.json")},
        {"a value with two dashes", {"vintrel", "--selftest-out", "--selftest"}, here},
        {"a relative path",
         {"vintrel", "--selftest-out", "out/r.json"},
         QDir::current().absoluteFilePath(QStringLiteral("out/r.json"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Selftest::outputPath(c.arguments), c.expected);
    }
}

TEST_F(SelftestRunTest, AReportReplacesAnEarlierOneWholeAndMakesItsFolder)
{
    const QString file = path(QStringLiteral("new/deeper/report.json"));
    // The folder exists and holds an earlier 100000-byte file, which the shorter report must
    // replace whole, with no tail of x left over.
    QDir().mkpath(QFileInfo(file).absolutePath());
    {
        QFile earlier(file);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write(QByteArray(100000, 'x'));
    }
    const SelftestRun replaced = runSelftest(withOut(file));
    EXPECT_EQ(read(file) + '\n', replaced.out);

    // None of this folder chain exists yet, so the run must make all of it.
    const QString fresh = path(QStringLiteral("not/yet/there/report.json"));
    const SelftestRun made = runSelftest(withOut(fresh));
    EXPECT_EQ(read(fresh) + '\n', made.out);
    // Nothing but the report is left beside it.
    EXPECT_EQ(
        QDir(QFileInfo(fresh).absolutePath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        QStringList{QStringLiteral("report.json")});
}

TEST_F(SelftestRunTest, AnUnwritableReportSaysSoOnStandardErrorAndFailsTheCommand)
{
    // A file where the folder should be stops even a user who may write anywhere.
    QFile blocker(path(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path runs through a plain file, so no folder can be made there.
    const QString file = path(QStringLiteral("blocker/report.json"));

    const SelftestRun command = runSelftest(withOut(file));
    EXPECT_EQ(command.exitCode, 1);
    // Exactly one line goes to standard error; it starts with the path and ends in a line feed.
    EXPECT_TRUE(command.err.startsWith(
        QStringLiteral("selftest: could not write %1: ").arg(file).toLocal8Bit()))
        << command.err.toStdString();
    EXPECT_TRUE(command.err.endsWith('\n'));
    EXPECT_EQ(command.err.count('\n'), 1);
    // The report is still printed, and the checks alone decide the run's result.
    EXPECT_EQ(command.names(), allCaseNames());

    // Through Entry::run the failure shows as reportWritten false, while passed still follows the
    // report's ok.
    const SelftestRun route = runSelftest(withOut(file), Entry::run);
    EXPECT_FALSE(route.outcome.reportWritten);
    EXPECT_EQ(route.outcome.passed, route.report()["ok"].get<bool>());
}

TEST_F(SelftestRunTest, WithoutWritingTheLogOnlyThePrintedReportIsMade)
{
    const QString file = path(QStringLiteral("report.json"));
    // With writeLog false nothing is written, yet reportWritten still comes back true, so it does
    // not mean a file exists.
    const SelftestRun run = runSelftest(withOut(file), Entry::run, false);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(run.names(), allCaseNames());
    EXPECT_TRUE(run.outcome.reportWritten);
}

} // namespace
