// The real program under the test's X server, in a private XDG sandbox, driven as a user
// would: launches from a terminal, URLs, signals.

#include "Foundation/Json.h"
#include "ProgramSandbox.h"

#include <nlohmann/json.hpp>

#include <csignal>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

using ShellEndToEndTest = ProgramSandbox;

} // namespace

TEST_F(ShellEndToEndTest, ASecondLaunchHandsOverAndTheRunningProgramShowsItsPanel)
{
    // No tray under openbox alone: the panel is a normal window from the start.
    EXPECT_TRUE(waitFor([&] { return windowTitled(QStringLiteral("Vintrel")); }, 10000));
    EXPECT_EQ(launch({QStringLiteral("vintrel://settings?tab=shortcuts")}), 0);
    EXPECT_EQ(launch({}), 0);
    EXPECT_EQ(launch({QStringLiteral("vintrel://nowhere?then=copy")}), 0);
    EXPECT_EQ(m_first.state(), QProcess::Running);
    // The desktop entry names this program for both schemes.
    QFile entry(m_sandbox.filePath("data/applications/vintrel.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    EXPECT_TRUE(text.contains("MimeType=x-scheme-handler/vintrel;x-scheme-handler/pelto;"));
    EXPECT_TRUE(text.contains(QByteArray("Exec=") + VINTREL_PROGRAM));
}

TEST_F(ShellEndToEndTest, TheSelfTestLeavesARunningProgramAlone)
{
    // It reports every case and exits 0 exactly when its report says so.
    QProcess selftest;
    selftest.setProcessEnvironment(m_env);
    selftest.start(QStringLiteral(VINTREL_PROGRAM), {QStringLiteral("--selftest")});
    ASSERT_TRUE(selftest.waitForFinished(60000));
    const auto report = json::parse(selftest.readAllStandardOutput());
    ASSERT_TRUE(report);
    EXPECT_EQ(report.value().value("checks", 0), 25);
    EXPECT_EQ(selftest.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(selftest.exitCode(), report.value().value("ok", false) ? 0 : 1);

    EXPECT_EQ(m_first.state(), QProcess::Running);
    EXPECT_EQ(socketFiles().size(), 1);
    EXPECT_EQ(launch({}), 0); // still the one that answers
}

TEST_F(ShellEndToEndTest, TerminationEndsTheProgramCleanlyAndFreesTheInstance)
{
    ::kill(pid_t(m_first.processId()), SIGTERM);
    ASSERT_TRUE(m_first.waitForFinished(10000));
    EXPECT_EQ(m_first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_first.exitCode(), 0);
    EXPECT_TRUE(socketFiles().isEmpty());
}
