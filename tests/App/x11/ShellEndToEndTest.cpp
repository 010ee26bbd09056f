// The real program under the test's X server, in a private XDG sandbox, driven as a user
// would: launches from a terminal, URLs, signals.

#include "Foundation/Json.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>

using namespace vintrel;

namespace {

class ShellEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        QDir root(m_sandbox.path());
        m_env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"home", "config", "data", "state", "cache", "run"})
            root.mkpath(QString::fromLatin1(name));
        QFile::setPermissions(root.filePath("run"), QFileDevice::ReadOwner |
                                                        QFileDevice::WriteOwner |
                                                        QFileDevice::ExeOwner);
        m_env.insert("HOME", root.filePath("home"));
        m_env.insert("XDG_CONFIG_HOME", root.filePath("config"));
        m_env.insert("XDG_DATA_HOME", root.filePath("data"));
        m_env.insert("XDG_STATE_HOME", root.filePath("state"));
        m_env.insert("XDG_CACHE_HOME", root.filePath("cache"));
        m_env.insert("XDG_RUNTIME_DIR", root.filePath("run"));
        m_env.remove("QT_QPA_PLATFORM");
        m_first.setProcessEnvironment(m_env);
        m_first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_first.start(QStringLiteral(VINTREL_PROGRAM), {});
        ASSERT_TRUE(m_first.waitForStarted());
        ASSERT_TRUE(waitFor([&] { return !socketFiles().isEmpty(); }, 20000))
            << "the program never opened its socket";
    }
    void TearDown() override
    {
        if (m_first.state() != QProcess::NotRunning) {
            m_first.terminate();
            if (!m_first.waitForFinished(10000))
                m_first.kill();
        }
    }

    QStringList socketFiles() const
    {
        return QDir(m_sandbox.filePath("run/vintrel"))
            .entryList({QStringLiteral("instance-*.socket")}, QDir::System);
    }

    // Runs a second launch to its end; its exit status.
    int launch(const QStringList &arguments)
    {
        QProcess second;
        second.setProcessEnvironment(m_env);
        second.start(QStringLiteral(VINTREL_PROGRAM), arguments);
        if (!second.waitForFinished(20000)) {
            second.kill();
            return -1;
        }
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }

    bool windowTitled(const QString &title)
    {
        QProcess search;
        search.start(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                      QStringLiteral("--name"), QStringLiteral("^%1$").arg(title)});
        search.waitForFinished(5000);
        return !search.readAllStandardOutput().trimmed().isEmpty();
    }

    QTemporaryDir m_sandbox;
    QProcessEnvironment m_env;
    QProcess m_first;
};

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
