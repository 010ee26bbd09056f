/*
 * Tests ApertiumProcess by pointing its Setup at a bash script written into a temporary folder,
 * with a modes folder of empty files beside it. Each test builds a script body with setupWith,
 * constructs the process and runs translate through run, which waits for the callback. The scripts
 * leave files behind (their arguments, their environment, a child's pid) that the tests read back
 * to see what the child was given and whether it has ended. The ManualScheduler held through
 * ScopedShared is advanced by hand, so the thirty-second limit is reached without waiting for it.
 */
#include "Platform/ApertiumProcess.h"

#include "support/EventWait.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/ScopedShared.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

using Outcome = Result<QStringList, ApertiumError>;

// A stand-in for the apertium program: a shell script of the test's making, with an
// installation of modes beside it.
class ApertiumProcessTest : public ::testing::Test {
protected:
    ApertiumProcessTest()
    {
        QDir(m_dir.path()).mkpath("modes");
        // The files stay empty because only their names matter: the modes test expects just
        // eng-spa and spa-eng_US back, so the name with a space and the one-letter x are left out.
        for (const char *mode : {"eng-spa.mode", "spa-eng_US.mode", "bad name.mode", "x.mode"})
            QFile(m_dir.filePath(QStringLiteral("modes/") + mode)).open(QIODevice::WriteOnly);
    }

    // Each call overwrites the same script, so a loop over cases replaces the program every round;
    // the other Setup fields keep their defaults.
    ApertiumProcess::Setup setupWith(const QString &body)
    {
        const QString program = m_dir.filePath("apertium");
        QFile script(program);
        script.open(QIODevice::WriteOnly | QIODevice::Truncate);
        script.write(("#!/bin/bash\n" + body + "\n").toUtf8());
        script.close();
        // Owner execute is set after closing, so the file is complete before it can be run.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ApertiumProcess::Setup setup;
        setup.program = program;
        setup.modesFolder = m_dir.filePath("modes");
        return setup;
    }

    // The handle stays in a local until the wait ends: dropping it cancels the run, and then
    // nothing is reported. If waitUntil gives up, the optional comes back empty and the caller's
    // assertion fails.
    std::optional<Outcome> run(ApertiumProcess &apertium, const QStringList &lines,
                               const QString &mode = QStringLiteral("eng-spa"))
    {
        std::optional<Outcome> outcome;
        const auto handle = apertium.translate(mode, lines, [&](Outcome r) { outcome.emplace(r); });
        // The callback must not fire synchronously, not even for a refused mode such as eng-fra.
        EXPECT_FALSE(outcome.has_value()); // never inside the call
        waitUntil([&] { return outcome.has_value(); });
        return outcome;
    }

    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    // False when the pid file can't be opened or is empty, so a missing file is never taken as an
    // ended process; otherwise the process is gone when its /proc entry no longer exists.
    static bool processGone(const QString &pidFile)
    {
        QFile file(pidFile);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray pid = file.readAll().trimmed();
        return !pid.isEmpty() &&
               !QFile::exists(QStringLiteral("/proc/") + QString::fromLatin1(pid));
    }

    QTemporaryDir m_dir;
    ScopedShared<Scheduler, ManualScheduler> m_scheduler;
};

TEST_F(ApertiumProcessTest, ModesAreTheInstalledFilesWithUsableNames)
{
    ApertiumProcess apertium(setupWith("exit 0"));
    EXPECT_EQ(apertium.modes(), (QStringList{"eng-spa", "spa-eng_US"}));

    ApertiumProcess::Setup missing = setupWith("exit 0");
    missing.program = path("nothing-here");
    // A missing or non-executable program gives no modes, even though the mode files exist.
    EXPECT_TRUE(ApertiumProcess(missing).modes().isEmpty());
    const ApertiumProcess::Setup notExecutable = setupWith("exit 0");
    QFile(notExecutable.program).setPermissions(QFile::ReadOwner);
    EXPECT_TRUE(ApertiumProcess(notExecutable).modes().isEmpty());
}

TEST_F(ApertiumProcessTest, LinesGoInOnStandardInputWithFixedArgumentsAndABareEnvironment)
{
    qputenv("VINTREL_TEST_MARKER", "leak");
    // The script writes its arguments one per line, dumps its environment, then echoes each input
    // line in angle brackets.
    ApertiumProcess apertium(
        setupWith(QStringLiteral("printf '%s\\n' \"$@\" > '%1'\nenv > '%2'\nwhile IFS= read -r "
                                 "line; do echo \"<$line>\"; done")
                      .arg(path("arguments"), path("environment"))));
    // The leading spaces, the empty line and the non-ASCII line must all arrive intact and in
    // order.
    const auto outcome = run(apertium, {"Hello", "  two  ", "", "ünïcode"});
    qunsetenv("VINTREL_TEST_MARKER");
    ASSERT_TRUE(outcome && outcome->ok());
    EXPECT_EQ(outcome->value(), (QStringList{"<Hello>", "<  two  >", "<>", "<ünïcode>"}));

    QFile arguments(path("arguments"));
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
    EXPECT_EQ(arguments.readAll(), "-u\n-f\nline\neng-spa\n");
    QFile environment(path("environment"));
    ASSERT_TRUE(environment.open(QIODevice::ReadOnly));
    const QString env = QString::fromUtf8(environment.readAll());
    EXPECT_TRUE(env.contains(QStringLiteral("PATH=/usr/bin:/bin\n")));
    EXPECT_TRUE(env.contains(QStringLiteral("TMPDIR=")));
    // The marker set in the test's own environment must not reach the child, and neither does
    // HOME; PATH is cut down to two folders.
    EXPECT_FALSE(env.contains(QStringLiteral("VINTREL_TEST_MARKER")));
    EXPECT_FALSE(env.contains(QStringLiteral("HOME=")));
}

TEST_F(ApertiumProcessTest, FailuresOfTheChildAreTyped)
{
    struct Case {
        const char *name;
        QString script;
        ApertiumError::Kind kind;
    };
    // Two lines go in: one line out or three lines out are both badOutput, and yes overruns the
    // 4096-byte limit set below.
    const std::vector<Case> cases{
        {"error exit", "cat >/dev/null; echo broken >&2; exit 3", ApertiumError::Kind::failed},
        {"too few lines", "cat >/dev/null; echo one", ApertiumError::Kind::badOutput},
        {"too many lines", "cat; echo extra", ApertiumError::Kind::badOutput},
        {"endless output", "cat >/dev/null; yes", ApertiumError::Kind::badOutput},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ApertiumProcess::Setup setup = setupWith(c.script);
        setup.maximumOutputBytes = 4096;
        ApertiumProcess apertium(setup);
        const auto outcome = run(apertium, {"a", "b"});
        ASSERT_TRUE(outcome);
        ASSERT_FALSE(outcome->ok());
        EXPECT_EQ(outcome->error().kind, c.kind);
    }

    // A mode that is not installed never starts the program.
    ApertiumProcess apertium(setupWith(QStringLiteral("touch '%1'").arg(path("started"))));
    const auto refused = run(apertium, {"a"}, QStringLiteral("eng-fra"));
    ASSERT_TRUE(refused && !refused->ok());
    EXPECT_EQ(refused->error().kind, ApertiumError::Kind::notInstalled);
    // A line holding a linefeed is refused as well; its kind isn't checked, but it must not start
    // the script either.
    const auto linefeed = run(apertium, {"a\nb"});
    ASSERT_TRUE(linefeed && !linefeed->ok());
    EXPECT_FALSE(QFile::exists(path("started")));
}

TEST_F(ApertiumProcessTest, AHangingChildIsKilledAfterThirtySecondsOrWhenItsRunGoes)
{
    // The pid written is that of the background sleep, so processGone requires that grandchild to
    // end, not only bash.
    const QString hang = QStringLiteral("sleep 1000 & echo $! > '%1'\nwait").arg(path("child"));
    ApertiumProcess apertium(setupWith(hang));
    std::optional<Outcome> outcome;
    auto handle = apertium.translate("eng-spa", {"a"}, [&](Outcome r) { outcome.emplace(r); });
    ASSERT_TRUE(
        waitUntil([&] { return QFile::exists(path("child")) && QFile(path("child")).size() > 0; }));
    // 29.9 seconds gives nothing; another 0.2 makes 30.1, past the limit, and the run reports
    // timedOut.
    m_scheduler->advance(29.9);
    QCoreApplication::processEvents();
    EXPECT_FALSE(outcome.has_value());
    m_scheduler->advance(0.2);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->error().kind, ApertiumError::Kind::timedOut);
    EXPECT_TRUE(waitUntil([&] { return processGone(path("child")); }));

    // Cancelled: the run's handle goes, the whole child with it, and nothing is reported.
    QFile::remove(path("child"));
    std::optional<Outcome> cancelled;
    handle = apertium.translate("eng-spa", {"a"}, [&](Outcome r) { cancelled.emplace(r); });
    ASSERT_TRUE(
        waitUntil([&] { return QFile::exists(path("child")) && QFile(path("child")).size() > 0; }));
    handle.reset();
    EXPECT_TRUE(waitUntil([&] { return processGone(path("child")); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(cancelled.has_value());
}

} // namespace
