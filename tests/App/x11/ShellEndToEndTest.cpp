// The real program under the test's X server, in a private XDG sandbox, driven as a user
// would: launches from a terminal, URLs, signals.

#include "EndToEndFixture.h"
#include "Foundation/Json.h"
#include "TestPaths.h"

#include <QElapsedTimer>
#include <nlohmann/json.hpp>

#include <csignal>

using namespace vintrel;

namespace {

class ShellEndToEndTest : public vintrel::testing::EndToEndTest {};

} // namespace

// The same program with a system tray on the screen, as most desktops have one: trayer holds
// the icons in a bar along the top edge.
class TrayEndToEndTest : public ShellEndToEndTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        m_trayer.start(QStringLiteral("trayer"),
                       {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                        QStringLiteral("right"), QStringLiteral("--widthtype"),
                        QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("28"),
                        QStringLiteral("--expand"), QStringLiteral("false")});
        if (!m_trayer.waitForStarted(5000))
            GTEST_SKIP() << "trayer is not installed";
        // The tray is there once it owns the tray selection; its bar is then mapped.
        ASSERT_TRUE(waitFor(
            [] {
                return !xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                 QStringLiteral("--class"), QStringLiteral("trayer")})
                            .isEmpty();
            },
            10000))
            << "trayer never showed its bar";
        startProgram();
    }
    void TearDown() override
    {
        ShellEndToEndTest::TearDown();
        m_trayer.terminate();
        if (!m_trayer.waitForFinished(5000))
            m_trayer.kill();
    }

    // The tray icon is small; the panel is 300 points wide.
    static QRect iconFrame()
    {
        for (const QRect &frame : windowFrames())
            if (frame.isValid() && frame.width() < 100)
                return frame;
        return {};
    }
    static QRect panelFrame()
    {
        for (const QRect &frame : windowFrames())
            if (frame.width() >= 250)
                return frame;
        return {};
    }

    QProcess m_trayer;
};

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
    // Every case passes on a sound build: it exits 0 and writes the report it prints.
    const QString reportPath = path("state/selftest.json");
    QProcess selftest;
    selftest.setProcessEnvironment(m_env);
    selftest.start(QStringLiteral(VINTREL_PROGRAM),
                   {QStringLiteral("--selftest"), QStringLiteral("--selftest-out"), reportPath});
    ASSERT_TRUE(selftest.waitForFinished(60000));
    const QByteArray printed = selftest.readAllStandardOutput();
    const auto report = json::parse(printed);
    ASSERT_TRUE(report);
    EXPECT_EQ(report.value().value("checks", 0), 25);
    EXPECT_TRUE(report.value().value("ok", false)) << printed.toStdString();
    EXPECT_EQ(selftest.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(selftest.exitCode(), 0);
    QFile written(reportPath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll() + '\n', printed);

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

TEST_F(TrayEndToEndTest, AClickOnTheTrayIconOpensThePanelBelowIt)
{
    QRect icon;
    ASSERT_TRUE(waitFor([&] { return (icon = iconFrame()).isValid(); }, 10000))
        << "the icon never appeared in the tray";
    // With a tray the program starts quietly: no panel until the icon is clicked.
    EXPECT_FALSE(panelFrame().isValid());
    const auto clickIcon = [&] {
        xdotool({QStringLiteral("mousemove"), QString::number(icon.center().x()),
                 QString::number(icon.center().y()), QStringLiteral("click"), QStringLiteral("1")});
    };
    clickIcon();
    QRect panel;
    ASSERT_TRUE(waitFor([&] { return (panel = panelFrame()).isValid(); }, 10000))
        << "a click on the icon showed no panel";
    EXPECT_GT(panel.top(), icon.bottom()) << "the panel of a top tray opens below the icon";
    EXPECT_LE(panel.right(), 1920) << "and stays on the screen";

    // A second click on the icon closes it again.
    clickIcon();
    EXPECT_TRUE(waitFor([&] { return !panelFrame().isValid(); }, 10000));
    EXPECT_EQ(m_first.state(), QProcess::Running);
}

// Keeps the program's errors apart, to read what it says on its way out.
class QuitEndToEndTest : public vintrel::testing::EndToEndTest {
protected:
    void SetUp() override
    {
        m_channels = QProcess::SeparateChannels;
        EndToEndTest::SetUp();
    }
};

TEST_F(QuitEndToEndTest, AQuitRightAfterTheStartEndsTheChildProcessesItStartedFirst)
{
    // At once, while the start's registration with xdg-mime still runs.
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(m_first.processId()), SIGTERM);
    ASSERT_TRUE(m_first.waitForFinished(5000));
    EXPECT_LT(clock.elapsed(), 1000);
    const QByteArray errors = m_first.readAllStandardError();
    EXPECT_FALSE(errors.contains("Destroyed while process")) << errors.toStdString();
}
