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

class ShellEndToEndTest : public vintrel::testing::EndToEndTest {
protected:
    // The text of the tooltip that shows while the pointer rests on `target`, as read from the
    // screen; the pointer is moved off again and the tooltip gone before it returns.
    // `settle` runs once the tooltip is up, before the screen is read.
    static QString hoveredTooltip(const QRect &target, const std::function<void()> &settle = {});
    // The text of the countdown badge's tooltip as the screen shows it, with a delayed capture
    // started and cancelled again around it.
    QString countdownTooltip();
};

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
    EXPECT_TRUE(text.contains(QByteArray("Exec=") + testPaths::program().toUtf8()));
}

// A settings URL shows the tab it names whether or not Settings is open already; one that
// names no tab leaves the tab on screen.
TEST_F(ShellEndToEndTest, ASettingsURLShowsItsTabAlsoWhileSettingsIsOpen)
{
    // A text that only the pane of each tab shows.
    const QString translate = QStringLiteral("Translation privacy");
    const QString about = QStringLiteral("Version");
    const QString intelligence = QStringLiteral("Server address");
    const struct {
        const char *url;
        QString shows;
    } steps[] = {
        {"vintrel://settings?tab=translate", translate},
        {"vintrel://settings?tab=about", about},
        {"vintrel://settings?tab=intelligence", intelligence},
        {"vintrel://settings", intelligence},
        {"vintrel://settings?tab=About", intelligence}, // names no tab
        {"vintrel://settings?tab=translate", translate},
    };
    int handled = 0;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.url);
        ASSERT_EQ(launch({QString::fromLatin1(step.url)}), 0);
        // A URL the program refuses comes after this one, so once its refusal is logged this
        // one has been handled.
        ASSERT_EQ(launch({QStringLiteral("vintrel://handled")}), 0);
        ++handled;
        ASSERT_TRUE(waitFor(
            [&] { return logLinesWith(QStringLiteral("vintrel://handled")).size() == handled; },
            10000));
        const QString window = windowTitledId(QStringLiteral("Settings"));
        ASSERT_FALSE(window.isEmpty()) << "Settings is not on screen";
        // The page, under the tab bar.
        const QRect area = clientArea(window);
        const QRect page(area.x(), area.y() + 70, area.width(), area.height() - 70);
        QString read;
        EXPECT_TRUE(waitFor([&] { return (read = screenText(page)).contains(step.shows); }, 20000))
            << "the page reads: " << read.toStdString();
        for (const QString &other : {translate, about, intelligence}) {
            if (other != step.shows) {
                EXPECT_FALSE(read.contains(other)) << other.toStdString();
            }
        }
    }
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
    // Nothing on screen tells of the run, so the log does: its result and the report's place.
    const int failures = report.value().value("failures", -1);
    const QString result = QStringLiteral("Self-test: %1 of 25 checks passed").arg(25 - failures);
    ASSERT_TRUE(waitFor([&] { return !logLinesWith(result).isEmpty(); }, 10000))
        << logLinesWith("Self-test").join('\n').toStdString();
    EXPECT_TRUE(logLinesWith(result).front().endsWith(
        QStringLiteral("report in %1").arg(QFileInfo(written).absoluteFilePath())))
        << logLinesWith(result).front().toStdString();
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

// Where its user looks: a launch from the desktop or a hotkey has no terminal to read.
TEST_F(ShellEndToEndTest, ASecondLaunchSaysWhyItCouldNotHandOverInANoticeAndTheLog)
{
    // The panel the running program shows from its start, with no tray under openbox alone, is
    // up first: shown later, it would come over the notice.
    ASSERT_TRUE(waitFor([] { return windowTitled(QStringLiteral("Vintrel")); }, 20000));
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
        const Refusal refused = refusalOf(second, c.expected);
        if (c.stopFirst)
            ::kill(pid_t(m_first.processId()), SIGCONT);
        EXPECT_EQ(refused.status, 1);
        EXPECT_TRUE(refused.errors.contains(c.expected)) << refused.errors.toStdString();
        EXPECT_TRUE(refused.notice.contains(c.expected)) << refused.notice.toStdString();
        EXPECT_EQ(logLinesWith("Launch ended: " + c.expected).size(), 1)
            << logLinesWith("Launch ended").join(u'\n').toStdString();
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

QString ShellEndToEndTest::hoveredTooltip(const QRect &target, const std::function<void()> &settle)
{
    // A small window that was not there before the pointer came.
    const QList<QRect> before = windowFrames();
    const auto tooltipFrame = [&] {
        for (const QRect &frame : windowFrames())
            if (frame.isValid() && frame != target && !before.contains(frame) &&
                frame.height() < 60)
                return frame;
        return QRect();
    };
    // Onto the target, then a step within it, as a hand comes to rest.
    xdotool({QStringLiteral("mousemove"), QString::number(target.center().x() - 2),
             QString::number(target.center().y())});
    xdotool({QStringLiteral("mousemove"), QString::number(target.center().x()),
             QString::number(target.center().y())});
    QRect frame;
    QString text;
    if (waitFor([&] { return (frame = tooltipFrame()).isValid(); }, 10000)) {
        if (settle)
            settle();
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

QString ShellEndToEndTest::countdownTooltip()
{
    // Long enough that the countdown never ends within the test.
    if (launch({QStringLiteral("vintrel://grab/delayed?seconds=90")}) != 0)
        return QStringLiteral("(the launch failed)");
    const auto badgeFrame = [] {
        for (const QRect &frame : windowFrames())
            if (frame.size() == QSize(88, 88))
                return frame;
        return QRect();
    };
    QRect badge;
    if (!waitFor([&] { return (badge = badgeFrame()).isValid(); }, 10000))
        return QStringLiteral("(no badge came up)");
    // Read once the badge has shown its next second, which brings it to the front again.
    const QString text = hoveredTooltip(badge, [&] {
        const QImage shown = screenArea(badge);
        waitFor([&] { return screenArea(badge) != shown; }, 5000);
    });
    // A click on the badge cancels the capture.
    xdotool({QStringLiteral("mousemove"), QString::number(badge.center().x()),
             QString::number(badge.center().y()), QStringLiteral("click"), QStringLiteral("1")});
    waitFor([&] { return !badgeFrame().isValid(); }, 10000);
    return text;
}

// The badge comes to the front every second; its tooltip lies where the badge leaves all of it
// in view, on a bare desktop as under a panel along the top.
TEST_F(ShellEndToEndTest, TheCountdownBadgesTooltipCanBeReadWhole)
{
    EXPECT_EQ(countdownTooltip().toStdString(), "Click to cancel");
}

TEST_F(TrayEndToEndTest, TheCountdownBadgesTooltipCanBeReadWholeUnderATopPanel)
{
    EXPECT_EQ(countdownTooltip().toStdString(), "Click to cancel");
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

namespace {

// The rows of `image` (the panel as the screen shows it) that are lit in the accent colour
// across most of their width.
QList<int> litRows(const QImage &image)
{
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        int lit = 0;
        for (int x = 10; x < image.width() - 10; ++x) {
            const QColor c = image.pixelColor(x, y);
            // The accent's blue fill, in either appearance: it is dark enough for white text.
            lit += c.saturation() > 120 && c.blue() > 100 && c.blue() > c.red() + 60;
        }
        if (lit > (image.width() - 20) / 2)
            rows << y;
    }
    return rows;
}

} // namespace

// A capture that ends while the pointer rests on the panel (a scrolling capture ends so when
// the pointer comes onto it) gives the panel its first recent capture. The row under the
// pointer stays where it is, lit, and the click takes it.
TEST_F(ShellEndToEndTest, ARowThePointerRestsOnStaysUnderItWhenACaptureArrives)
{
    QString panelId;
    ASSERT_TRUE(waitFor(
        [&] {
            panelId = visibleWindows(QStringLiteral("--name"), "^Vintrel( — Vintrel)?$").value(0);
            return !panelId.isEmpty();
        },
        10000));
    QRect panel;
    ASSERT_TRUE(waitFor([&] { return (panel = clientArea(panelId)).height() > 200; }, 10000));
    // "Quit Vintrel" is the last row: 6 points of padding under it, rows about 30 high.
    const QPoint quit(panel.left() + panel.width() / 2, panel.bottom() - 20);
    xdotool({"mousemove", QString::number(quit.x() - 30), QString::number(quit.y() - 2)});
    xdotool({"mousemove", QString::number(quit.x()), QString::number(quit.y())});
    const auto litUnderPointer = [&] {
        const QRect now = clientArea(panelId);
        return litRows(screenArea(now)).contains(quit.y() - now.top());
    };
    ASSERT_TRUE(waitFor(litUnderPointer, 10000)) << "the row under the pointer never lit up";

    ASSERT_EQ(launch({QStringLiteral("vintrel://grab/fullscreen?then=save")}), 0);
    ASSERT_TRUE(waitFor([&] { return logLinesWith("Captured").size() == 1; }, 20000))
        << "the capture never ended";
    // Round the program's event loop once more: the panel has heard of the new capture.
    ASSERT_EQ(launch({QStringLiteral("vintrel://after-the-capture")}), 0);
    ASSERT_TRUE(
        waitFor([&] { return !logLinesWith("vintrel://after-the-capture").isEmpty(); }, 10000));
    // The panel would grow now, if it were to: it had better not.
    waitFor([&] { return clientArea(panelId) != panel; }, 2000);
    EXPECT_EQ(clientArea(panelId), panel) << "the panel changed under the pointer";
    EXPECT_TRUE(litUnderPointer()) << "the lit row is not the one under the pointer";

    xdotool({"click", "1"});
    ASSERT_TRUE(m_first.waitForFinished(vintrel::testing::quitHangBoundMs))
        << "the click under the pointer did not quit";
    EXPECT_EQ(m_first.exitCode(), 0);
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
