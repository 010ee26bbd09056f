// The real program under the test's X server, in a private XDG sandbox, driven as a user
// would: launches from a terminal, URLs, signals.

#include "EndToEndFixture.h"
#include "Foundation/Json.h"
#include "Intelligence/Recognition/TesseractRecognizer.h"
#include "Platform/SingleInstance.h"
#include "support/TestPaths.h"

#include <QPainter>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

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

    // The text of the tooltip that shows while the pointer rests on `icon`, as read from the
    // screen; the pointer is moved off again and the tooltip gone before it returns.
    static QString hoveredTooltip(const QRect &icon);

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
    EXPECT_TRUE(text.contains(QByteArray("Exec=") + testPaths::program().toUtf8()));
}

TEST_F(ShellEndToEndTest, TheSelfTestLeavesARunningProgramAlone)
{
    // The self-test runs all its cases in a process of its own and writes the report it
    // prints. Whether each case passes is the self-test's own tests' business; a time budget
    // may fail on a busy machine, and then the exit code says so.
    const QString reportPath = path("state/selftest.json");
    QProcess selftest;
    selftest.setProcessEnvironment(m_env);
    selftest.start(testPaths::program(),
                   {QStringLiteral("--selftest"), QStringLiteral("--selftest-out"), reportPath});
    ASSERT_TRUE(selftest.waitForFinished(60000));
    const QByteArray printed = selftest.readAllStandardOutput();
    const auto report = json::parse(printed);
    ASSERT_TRUE(report);
    EXPECT_EQ(report.value().value("checks", 0), 25);
    EXPECT_EQ(selftest.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(selftest.exitCode(), report.value().value("ok", false) ? 0 : 1)
        << printed.toStdString();
    QFile written(reportPath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll() + '\n', printed);

    EXPECT_EQ(m_first.state(), QProcess::Running);
    EXPECT_EQ(socketFiles().size(), 1);
    EXPECT_EQ(launch({}), 0); // still the one that answers
}

TEST_F(ShellEndToEndTest, TheSelfTestURLPassesItsExportChecksOnADefaultProfile)
{
    // A new user's settings frame every export; the running program's report checks its
    // exports against that frame.
    EXPECT_EQ(launch({QStringLiteral("vintrel://selftest")}), 0);
    QFile written(path("state/Vintrel/Logs/selftest.json"));
    ASSERT_TRUE(waitFor([&] { return written.exists(); }, 30000)) << "no report was written";
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    const auto report = json::parse(text);
    ASSERT_TRUE(report) << text.toStdString();
    EXPECT_EQ(report.value().value("checks", 0), 25);
    for (const auto &check : report.value().value("cases", json::Json::array())) {
        // The time budget is the benchmark's to hold, not this test's.
        if (check.value("name", "") != "rebuild-budget") {
            EXPECT_TRUE(check.value("ok", false)) << check.dump();
        }
    }
    EXPECT_EQ(m_first.state(), QProcess::Running);
}

TEST_F(ShellEndToEndTest, TerminationEndsTheProgramCleanlyAndFreesTheInstance)
{
    ::kill(pid_t(m_first.processId()), SIGTERM);
    ASSERT_TRUE(m_first.waitForFinished(10000));
    EXPECT_EQ(m_first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_first.exitCode(), 0);
    EXPECT_TRUE(socketFiles().isEmpty());
}

TEST_F(ShellEndToEndTest, ASecondLaunchSaysWhyItCouldNotHandOver)
{
    const QString holder = QString::number(m_first.processId());
    const struct {
        const char *name;
        bool stopFirst; // the running program is frozen and cannot answer
        QStringList arguments;
        QString expected;
    } cases[] = {
        {"a request too long to hand over",
         false,
         {"vintrel://grab/area?note=" + QString(SingleInstance::maxMessageBytes, 'x')},
         "The request is too long to hand to the running Vintrel"},
        {"a holder that does not answer",
         true,
         {},
         "The running Vintrel (process " + holder + ") did not answer"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stopFirst)
            ::kill(pid_t(m_first.processId()), SIGSTOP);
        QProcess second;
        second.setProcessEnvironment(m_env);
        second.start(testPaths::program(), c.arguments);
        ASSERT_TRUE(second.waitForFinished(20000));
        if (c.stopFirst)
            ::kill(pid_t(m_first.processId()), SIGCONT);
        EXPECT_EQ(second.exitCode(), 1);
        EXPECT_TRUE(QString::fromLocal8Bit(second.readAllStandardError()).contains(c.expected))
            << c.expected.toStdString();
    }
    EXPECT_EQ(launch({}), 0); // the running program still takes what fits
}

TEST_F(ShellEndToEndTest, NoDescriptorOfTheRunningProgramReachesTheProgramsItStarts)
{
    // Started again holding a descriptor that is not close-on-exec, as a careless parent
    // would pass it on.
    m_first.terminate();
    ASSERT_TRUE(m_first.waitForFinished(10000));
    const int inherited = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(inherited, 0);
    startProgram();
    ::close(inherited);

    // Every descriptor but the standard three, and those of them not close-on-exec.
    const QString pid = QString::number(m_first.processId());
    QStringList open;
    QStringList passedOn;
    const auto look = [&] {
        open.clear();
        passedOn.clear();
        const QString fds = "/proc/" + pid + "/fd";
        for (const QString &descriptor :
             QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            if (descriptor.toInt() <= 2)
                continue;
            const QString target = QFile::symLinkTarget(fds + "/" + descriptor);
            open << target;
            QFile info("/proc/" + pid + "/fdinfo/" + descriptor);
            if (!info.open(QIODevice::ReadOnly))
                continue; // closed meanwhile
            const QString flags =
                QString::fromLatin1(info.readAll()).section("flags:", 1).section('\n', 0, 0);
            if (!(flags.trimmed().toUInt(nullptr, 8) & O_CLOEXEC))
                passedOn << descriptor + " " + target;
        }
        return passedOn.isEmpty();
    };
    // A library may hold a pipe of its own open for a moment while the program starts (the
    // D-Bus autolaunch without a session bus does); what stays must all be close-on-exec.
    EXPECT_TRUE(waitFor(look, 10000)) << passedOn.join(", ").toStdString();
    EXPECT_TRUE(std::any_of(open.begin(), open.end(),
                            [](const QString &target) { return target.endsWith(".lock"); }));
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

namespace {

// What the screen shows in `area`, as another client reads it.
QImage screenArea(const QRect &area)
{
    QProcess import;
    import.start(QStringLiteral("import"),
                 {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                  QStringLiteral("%1x%2+%3+%4")
                      .arg(area.width())
                      .arg(area.height())
                      .arg(area.x())
                      .arg(area.y()),
                  QStringLiteral("png:-")});
    if (!import.waitForFinished(10000))
        return {};
    return QImage::fromData(import.readAllStandardOutput(), "PNG")
        .convertToFormat(QImage::Format_RGB32);
}

// Whether every pixel is of one colour.
bool isPlain(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return false;
    return true;
}

int redPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            count += qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90;
        }
    return count;
}

} // namespace

QString TrayEndToEndTest::hoveredTooltip(const QRect &icon)
{
    const auto tooltipFrame = [&] {
        for (const QRect &frame : windowFrames())
            if (frame.isValid() && frame != icon && frame.height() < 60)
                return frame;
        return QRect();
    };
    // Onto the icon, then a step within it, as a hand comes to rest.
    xdotool({QStringLiteral("mousemove"), QString::number(icon.center().x() - 2),
             QString::number(icon.center().y())});
    xdotool({QStringLiteral("mousemove"), QString::number(icon.center().x()),
             QString::number(icon.center().y())});
    QRect frame;
    QString text;
    if (waitFor([&] { return (frame = tooltipFrame()).isValid(); }, 10000)) {
        // Small type reads better four times as large, and a lone word with room around it.
        const QImage shown = screenArea(frame);
        QImage page(shown.size() * 4 + QSize(80, 80), QImage::Format_RGB32);
        page.fill(shown.isNull() ? Qt::white : QColor(shown.pixel(shown.width() / 2, 2)));
        QPainter(&page).drawImage(QRect(QPoint(40, 40), shown.size() * 4), shown);
        TesseractRecognizer reader;
        const auto lines = reader.lines(Image::fromQImage(page));
        if (lines)
            for (const OCRHit &hit : *lines)
                text += hit.text + QLatin1Char(' ');
    }
    xdotool({QStringLiteral("mousemove"), QStringLiteral("960"), QStringLiteral("700")});
    waitFor([&] { return !tooltipFrame().isValid(); }, 15000);
    return text.trimmed();
}

// Nothing else on an X11 desktop says that the screen is being recorded: the tray icon does,
// from the start of the recording to its stop.
TEST_F(TrayEndToEndTest, WhileARecordingRunsTheTrayIconCarriesARedDotUntilTheStop)
{
    QRect icon;
    ASSERT_TRUE(waitFor([&] { return (icon = iconFrame()).isValid(); }, 10000))
        << "the icon never appeared in the tray";
    // The idle icon as the tray shows it once painted: the icon's window is on screen before
    // its picture is, showing only the tray's plain bar.
    QImage normal;
    ASSERT_TRUE(waitFor(
        [&] {
            normal = screenArea(icon);
            return !normal.isNull() && !isPlain(normal) && screenArea(icon) == normal;
        },
        10000))
        << "the icon was never painted";
    ASSERT_LT(redPixels(normal), 4) << "the idle icon has no red dot";

    ASSERT_EQ(launch({QStringLiteral("vintrel://record/demo")}), 0);
    EXPECT_TRUE(waitFor([&] { return redPixels(screenArea(icon)) >= 4; }, 20000))
        << "the icon did not change while recording";
    // Its tooltip counts the time, as the screen shows it under the pointer.
    const QRegularExpression counting(QStringLiteral("Recording [0-9]:[0-5][0-9]"));
    const QString whileRecording = hoveredTooltip(icon);
    EXPECT_TRUE(counting.match(whileRecording).hasMatch())
        << "the tooltip read: " << whileRecording.toStdString();

    ASSERT_EQ(launch({QStringLiteral("vintrel://record/demo")}), 0);
    ASSERT_TRUE(waitFor([] { return windowTitled(QStringLiteral("Vintrel Recording")); }, 30000))
        << "the recording never ended";
    EXPECT_TRUE(waitFor([&] { return screenArea(icon) == normal; }, 10000))
        << "the icon did not return to normal after the stop";
}

// Without a tray the panel window is always there; its title says what the icon would.
TEST_F(ShellEndToEndTest, WithoutATrayThePanelWindowsTitleCountsTheRecordingAndReturnsAfterIt)
{
    const auto titled = [](const char *pattern) {
        return !visibleWindows(QStringLiteral("--name"), QString::fromLatin1(pattern)).isEmpty();
    };
    ASSERT_TRUE(waitFor([&] { return titled("^Vintrel"); }, 10000));
    ASSERT_EQ(launch({QStringLiteral("vintrel://record/demo")}), 0);
    EXPECT_TRUE(waitFor([&] { return titled("^Recording 0:0[1-9]"); }, 20000))
        << "no window title counted the recording";

    ASSERT_EQ(launch({QStringLiteral("vintrel://record/demo")}), 0);
    ASSERT_TRUE(waitFor([] { return windowTitled(QStringLiteral("Vintrel Recording")); }, 30000));
    EXPECT_TRUE(waitFor([&] { return !titled("^Recording [0-9]"); }, 10000));
    EXPECT_TRUE(titled("^Vintrel( — Vintrel)?$"));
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
    // At once, while the start's registration with xdg-mime still runs. The bound only tells
    // a hang; how fast the quit is, the shell benchmark measures.
    ::kill(pid_t(m_first.processId()), SIGTERM);
    ASSERT_TRUE(m_first.waitForFinished(vintrel::testing::quitHangBoundMs));
    const QByteArray errors = m_first.readAllStandardError();
    EXPECT_FALSE(errors.contains("Destroyed while process")) << errors.toStdString();
}
