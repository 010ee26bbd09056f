/*
 * Runs the self-test the way the command line does, against a scratch home whose XDG folders are
 * set before any shared store is used, and checks that the run leaves the user's files and
 * preferences as they were. The first case seeds a framing user and a history index, takes a
 * snapshot of every file, runs the self-test in-process and compares the snapshots. The second
 * starts the built program with no display variables, then matches its exit code and report file
 * against what it printed. The fixture drops the shared app model, preference store and history
 * store both on entry and on exit.
 */
#include "App/AppModel.h"
#include "App/CaptureHistoryStore.h"
#include "App/CapturePreferences.h"
#include "Foundation/Files.h"
#include "Foundation/PreferenceStore.h"
#include "Rendering/RedactTileCache.h"
#include "SelftestTestSupport.h"
#include "support/ManualScheduler.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedShared.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

// A user's folders of its own, so that the command-line run's shared stores are the defaults it
// would meet in a real session.
class SelftestCommandLineTest : public ::testing::Test {
protected:
    // The constructor body runs after every member is built, so the XDG variables already point
    // into the scratch home when the shared stores are dropped.
    SelftestCommandLineTest() { dropSharedDefaults(); }
    // The destructor body runs before the members are destroyed, so the stores are dropped while
    // the scratch variables are still set.
    ~SelftestCommandLineTest() override { dropSharedDefaults(); }

    static void dropSharedDefaults()
    {
        AppModel::setSharedForTesting(nullptr);
        PreferenceStore::setSharedForTesting(nullptr);
        CaptureHistoryStore::setSharedForTesting(nullptr);
    }
    QString folder(const char *name) const { return m_home.filePath(QString::fromLatin1(name)); }

    // Every file under the user's folders with its bytes.
    QMap<QString, QByteArray> snapshot() const
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(m_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // The runtime folder is left out of the comparison, so only the persistent folders
            // have to stay unchanged.
            if (file.startsWith(folder("run")))
                continue;
            QFile f(file);
            // A file that cannot be opened still takes part in the comparison, with a marker in
            // place of its bytes.
            files[file] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
        }
        return files;
    }

    // This must be declared first: the environment members below call folder(), which needs
    // m_home, and members are built in declaration order.
    QTemporaryDir m_home;
    ScopedEnvironment m_config{"XDG_CONFIG_HOME", folder("config").toLocal8Bit()};
    ScopedEnvironment m_data{"XDG_DATA_HOME", folder("data").toLocal8Bit()};
    ScopedEnvironment m_state{"XDG_STATE_HOME", folder("state").toLocal8Bit()};
    ScopedEnvironment m_cache{"XDG_CACHE_HOME", folder("cache").toLocal8Bit()};
    ScopedEnvironment m_runtime{"XDG_RUNTIME_DIR", folder("run").toLocal8Bit()};
    ScopedShared<Scheduler, ManualScheduler> m_scheduler;
    ScopedShared<RedactTileCache> m_tiles;
};

TEST_F(SelftestCommandLineTest, TheUsersFramingAndHistoryChangeNothingAndAreLeftAlone)
{
    // The XDG base directory rules expect a runtime folder that only its owner may read, write or
    // enter, so it is given only those permissions.
    ASSERT_TRUE(QDir().mkpath(folder("run")));
    QFile::setPermissions(folder("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A user who frames every export and keeps captures for a year.
    FrameStyle framed;
    framed.padding = 100;
    CapturePreferences::setFrameStyle(framed);
    CapturePreferences::setApplyFrameOnExport(true);
    PreferenceStore::shared().setInteger(QStringLiteral("historyRetentionDays"), 365);
    PreferenceStore::shared().flush();
    const QString history = QDir(folder("data")).filePath(QStringLiteral("Vintrel/History"));
    ASSERT_TRUE(QDir().mkpath(history));
    QFile index(QDir(history).filePath(QStringLiteral("index.json")));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    // The snapshot compares this file's bytes afterwards, so the run must neither prune nor
    // rewrite the user's history index.
    index.write(
        R"([{"id":"0b5a3c55-9a39-4d6b-8f3c-1a2b3c4d5e6f","createdAt":"2020-01-01T00:00:00Z"}])");
    index.close();
    // The store is dropped after its flush, so the run and the snapshot both meet the file on disk
    // rather than this in-memory instance.
    PreferenceStore::setSharedForTesting(nullptr);
    const auto before = snapshot();

    const QString report = folder("report.json");
    const SelftestRun run = runSelftest({QStringLiteral("vintrel"), QStringLiteral("--selftest"),
                                         QStringLiteral("--selftest-out"), report});

    EXPECT_EQ(run.names(), allCaseNames());
    // Held: a range over a member of a temporary report would outlive the report.
    const json::Json written = run.report();
    for (const auto &c : written["cases"]) {
        if (c["name"] != "rebuild-budget") {
            EXPECT_TRUE(c["ok"].get<bool>()) << c.dump();
        }
    }
    EXPECT_EQ(run.named("export-size")["detail"], "400x300");
    // The exit code follows the report: 0 when ok is true, 1 otherwise.
    EXPECT_EQ(run.exitCode, written["ok"].get<bool>() ? 0 : 1);

    // The user's files are as they were, but for the new report.
    auto after = snapshot();
    // remove returns how many entries it took out, so this also proves the report was written at
    // the path given.
    EXPECT_TRUE(after.remove(report));
    EXPECT_EQ(after, before);
    // The private profile is gone.
    const auto temporary = files::privateTemporaryFolder();
    ASSERT_TRUE(temporary);
    // Any entry under a selftest- name left in the private temporary folder counts as left behind,
    // hidden or not.
    EXPECT_TRUE(QDir(temporary.value())
                    .entryList({QStringLiteral("selftest-*")}, QDir::AllEntries | QDir::Hidden)
                    .isEmpty());
    // Later readers meet the user's preferences again.
    EXPECT_TRUE(CapturePreferences::applyFrameOnExport());
    EXPECT_EQ(CapturePreferences::frameStyle().padding, 100);
}

TEST_F(SelftestCommandLineTest, TheProgramRunsItWithoutADisplayAndExitsAsItsReportSays)
{
    if (testPaths::program().isEmpty() || !QFile::exists(testPaths::program()))
        GTEST_SKIP() << "the vintrel program is not built";
    ASSERT_TRUE(QDir().mkpath(folder("run")));
    QFile::setPermissions(folder("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        // A framing user, in the user's own preferences file.
        const ScopedShared<PreferenceStore> user(std::make_shared<PreferenceStore>(
            QDir(folder("config")).filePath(QStringLiteral("Vintrel/preferences.json"))));
        // The scoped store points at the user's own preferences file and is given back when the
        // block ends, so the child program meets a framing user there.
        CapturePreferences::setApplyFrameOnExport(true);
    }

    // systemEnvironment reads this process's environment as it is now, so the child inherits the
    // scratch XDG variables. With the display variables and the platform choice removed, the
    // program has to run without a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("HOME"), m_home.path());
    // The logs folder does not exist yet, so the program must make it.
    const QString report = folder("logs/report.json");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(testPaths::program(),
                  {QStringLiteral("--selftest"), QStringLiteral("--selftest-out"), report});
    ASSERT_TRUE(program.waitForFinished(120000)) << "the self-test did not end";
    const QByteArray out = program.readAllStandardOutput();
    const QByteArray err = program.readAllStandardError();

    // Only out is filled, so the helpers parse what the program printed.
    SelftestRun run;
    run.out = out;
    EXPECT_EQ(run.names(), allCaseNames()) << err.toStdString();
    EXPECT_EQ(run.named("export-size")["ok"], true);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), run.report()["ok"].get<bool>() ? 0 : 1) << err.toStdString();
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds the printed report without its final line feed.
    EXPECT_EQ(file.readAll() + '\n', out);
}

} // namespace
