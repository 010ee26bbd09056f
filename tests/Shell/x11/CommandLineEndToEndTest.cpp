// What the command line tells a user: the launcher's own answers to --help, --version and an
// option nobody takes, and the log lines for requests the running program turns down.

#include "BuildInfo.h"
#include "EndToEndFixture.h"
#include "Foundation/InstanceProtocol.h"
#include "Platform/SingleInstance.h"
#include "support/TestPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include <sys/stat.h>

using namespace vintrel;

namespace {

class CommandLineEndToEndTest : public vintrel::testing::EndToEndTest {
protected:
    // Each test starts what it needs.
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
    }

    struct Launch {
        int status = -1; // -1: still running after the bound, or crashed
        QString out;
        QString errors;
    };
    // Runs the launcher users start to its end, answering the test's own sockets meanwhile.
    Launch launchWith(const QStringList &arguments)
    {
        QProcess launch;
        launch.setProcessEnvironment(m_env);
        launch.start(testPaths::program(), arguments);
        if (!launch.waitForStarted(10000) ||
            !waitFor([&] { return launch.state() == QProcess::NotRunning; }, 20000)) {
            launch.kill();
            launch.waitForFinished(10000);
            return {};
        }
        return {launch.exitStatus() == QProcess::NormalExit ? launch.exitCode() : -1,
                QString::fromLocal8Bit(launch.readAllStandardOutput()),
                QString::fromLocal8Bit(launch.readAllStandardError())};
    }
};

} // namespace

TEST_F(CommandLineEndToEndTest, TheLauncherAnswersHelpVersionAndUnknownOptionsByItself)
{
    prepareProfile();
    const struct {
        const char *name;
        QStringList arguments;
        int status;
        QStringList out;    // each found in standard output
        QStringList errors; // each found in standard error
    } cases[] = {
        {"help",
         {"--help"},
         0,
         {"Usage: vintrel", "--selftest-out FILE", "--version", "vintrel://", "grab/fullscreen",
          "load/file?path=", "then=", "README.md"},
         {}},
        {"help after a URL", {"vintrel://grab/area", "--help"}, 0, {"Usage: vintrel"}, {}},
        {"version", {"--version"}, 0, {QStringLiteral("Vintrel %1\n").arg(build::version)}, {}},
        {"an unknown option",
         {"--frobnicate"},
         2,
         {},
         {"vintrel: unknown option --frobnicate\n", "Usage: vintrel", "vintrel://"}},
        {"an unknown short option", {"-x", "vintrel://grab/area"}, 2, {}, {"unknown option -x"}},
    };
    const std::string key = instanceProtocol::displayKey(qgetenv("DISPLAY").toStdString());
    for (const bool running : {false, true}) {
        // A running program, as far as launches can tell: the display's instance, held here.
        std::unique_ptr<SingleInstance> instance;
        QList<QByteArray> received;
        if (running) {
            QDir().mkpath(runtimeFolder());
            ::chmod(QFile::encodeName(runtimeFolder()).constData(), 0700);
            auto elected = SingleInstance::elect(QString::fromStdString(key), runtimeFolder());
            ASSERT_TRUE(elected.ok());
            instance = std::move(elected).value();
            ASSERT_NE(instance, nullptr);
            QObject::connect(instance.get(), &SingleInstance::messageReceived,
                             [&](const QByteArray &message) { received << message; });
        }
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (running ? ", with a program running" : ", alone"));
            const Launch launch = launchWith(c.arguments);
            EXPECT_EQ(launch.status, c.status) << launch.errors.toStdString();
            for (const QString &text : c.out)
                EXPECT_TRUE(launch.out.contains(text)) << text.toStdString() << " in\n"
                                                       << launch.out.toStdString();
            for (const QString &text : c.errors)
                EXPECT_TRUE(launch.errors.contains(text)) << text.toStdString() << " in\n"
                                                          << launch.errors.toStdString();
            if (c.errors.isEmpty())
                EXPECT_TRUE(launch.errors.isEmpty()) << launch.errors.toStdString();
            else
                EXPECT_TRUE(launch.out.isEmpty()) << launch.out.toStdString();
        }
        waitFor([] { return false; }, 200); // a message on its way would arrive meanwhile
        EXPECT_TRUE(received.isEmpty()) << received.join(" | ").toStdString();
        // Nothing became the program either.
        EXPECT_TRUE(running || socketFiles().isEmpty()) << socketFiles().join(' ').toStdString();
    }
}

TEST_F(CommandLineEndToEndTest, ARequestTheProgramTurnsDownLeavesALogLineSayingWhy)
{
    startProgram([](PreferenceStore &store) { store.setBool("autoCopy", false); });
    const struct {
        const char *name;
        QString url;
        QStringList line; // each found in one line of the log
    } cases[] = {
        {"an unknown route",
         "vintrel://frobnicate?then=copy",
         {"Refused the URL vintrel://frobnicate?then=copy", "no route is named \"frobnicate\""}},
        {"a route with a path of its own",
         "vintrel://grab/area/extra",
         {"Refused the URL vintrel://grab/area/extra", "\"grab/area/extra\""}},
        {"a file load with a relative path",
         "vintrel://load/file?path=notes.png",
         {"Refused the URL vintrel://load/file?path=notes.png",
          "path \"notes.png\" is not an absolute path"}},
        {"a file load without a path",
         "vintrel://load/file?then=edit",
         {"Refused the URL vintrel://load/file?then=edit", "names no file"}},
        {"an action that is none",
         "vintrel://settings?then=saveas",
         {"Ignored in the URL vintrel://settings?then=saveas",
          "\"saveas\" is no after-capture action"}},
        {"a countdown that is no number",
         "vintrel://grab/delayed?seconds=soon",
         {"vintrel://grab/delayed?seconds=soon", "seconds \"soon\" is not a finite number"}},
        {"a settings pane that is none",
         "vintrel://settings?tab=../../etc/passwd",
         {"Ignored in the URL vintrel://settings?tab=../../etc/passwd",
          "tab \"../../etc/passwd\" names no pane"}},
        {"a web address",
         "http://example.com/",
         {"Refused the URL http://example.com/", "not http:"}},
        {"a script",
         "javascript:alert(1)",
         {"Refused the URL javascript:alert(1)", "not javascript:"}},
        {"no scheme at all",
         "settings?tab=../../etc/passwd",
         {"Refused the URL settings?tab=../../etc/passwd", "names no scheme"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(launch({c.url}), 0);
        EXPECT_TRUE(waitFor(
            [&] {
                for (const QString &line : logLinesWith(c.line.front())) {
                    if (std::all_of(c.line.begin(), c.line.end(),
                                    [&](const QString &text) { return line.contains(text); }))
                        return true;
                }
                return false;
            },
            10000))
            << logLinesWith(c.url).join('\n').toStdString();
    }
    EXPECT_EQ(m_first.state(), QProcess::Running);
}

TEST_F(CommandLineEndToEndTest, ARefusalThatComesAgainAndAgainIsCountedInOneLine)
{
    startProgram();
    const QString url = QStringLiteral("vintrel://again-and-again");
    ASSERT_EQ(launch(QStringList(150, url)), 0);
    ASSERT_EQ(launch({QStringLiteral("vintrel://and-then-another")}), 0);
    ASSERT_TRUE(
        waitFor([&] { return !logLinesWith("vintrel://and-then-another").isEmpty(); }, 10000));
    // One line and its count; a line of the program's own start that comes in between
    // starts a new count.
    const QStringList lines = logLinesWith(url);
    EXPECT_LE(lines.size(), 4) << lines.join('\n').toStdString();
    static const QRegularExpression repeated(QStringLiteral("  Repeated (\\d+) more times: "));
    int told = 0;
    for (const QString &line : lines) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_TRUE(
            line.endsWith("Refused the URL " + url + ": no route is named \"again-and-again\""));
        const auto match = repeated.match(line);
        told += match.hasMatch() ? match.captured(1).toInt() : 1;
    }
    EXPECT_EQ(told, 150);
}

// However many URLs are refused, the log's files stay within their bounds, the oldest going.
TEST_F(CommandLineEndToEndTest, AFloodOfRefusedURLsKeepsTheLogWithinItsBounds)
{
    startProgram();
    // Each line names the URL and its route, each cut to 300 characters: some 650 bytes a
    // line, 180 lines a launch, 24 MiB in all.
    const QString filler(300, QLatin1Char('x'));
    const int launches = 24 * 1024 * 1024 / (650 * 180) + 1;
    QString last;
    for (int n = 0; n < launches; ++n) {
        QStringList urls;
        for (int i = 0; i < 180; ++i)
            urls << (last = QStringLiteral("vintrel://flood/%1-%2-%3").arg(n).arg(i).arg(filler));
        ASSERT_EQ(launch(urls), 0) << "launch " << n;
    }
    ASSERT_TRUE(waitFor([&] { return !logLinesWith(last.left(40)).isEmpty(); }, 60000))
        << "the last refusal never reached the log";

    const QDir logs(path("state/Vintrel/Logs"));
    qint64 total = 0;
    const QStringList names = logs.entryList({QStringLiteral("vintrel-*.log")}, QDir::Files);
    for (const QString &name : names) {
        const qint64 size = QFileInfo(logs.filePath(name)).size();
        EXPECT_LE(size, qint64(4) << 20) << name.toStdString();
        total += size;
    }
    EXPECT_LE(total, qint64(16) << 20) << names.join(' ').toStdString();
    EXPECT_GT(names.size(), 1) << "the full file was never set aside";
    EXPECT_TRUE(logLinesWith("vintrel://flood/0-0-").isEmpty()) << "the oldest lines stayed";
    EXPECT_EQ(m_first.state(), QProcess::Running);
}

TEST_F(CommandLineEndToEndTest, AFileThatIsNotLoadedLeavesALogLineSayingWhy)
{
    startProgram([](PreferenceStore &store) { store.setBool("autoCopy", false); });
    QDir().mkpath(path("files"));
    const QString text = path("files/notes.png");
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("Shopping: milk, eggs, a new screenshot tool.\n");
    notes.close();
    const QString huge = path("files/huge.png");
    QFile big(huge);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(qint64(65) << 20)); // sparse: past the limit without the bytes
    big.close();

    const struct {
        const char *name;
        QString file;
        QString why;
    } cases[] = {
        {"a text file", text, "not an image Vintrel can read"},
        {"a missing file", path("files/gone.png"), "missing"},
        {"a file too large", huge, "too large"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString url = QStringLiteral("vintrel://load/file?path=%1&then=edit")
                                .arg(QString::fromUtf8(QUrl::toPercentEncoding(c.file, "/")));
        ASSERT_EQ(launch({url}), 0);
        const QString expected = QStringLiteral("Did not load %1: %2").arg(c.file, c.why);
        EXPECT_TRUE(waitFor([&] { return logLinesWith(expected).size() == 1; }, 10000))
            << logLinesWith(c.file).join('\n').toStdString();
    }
    // Nothing was opened for them.
    EXPECT_TRUE(logLinesWith("Captured").isEmpty())
        << logLinesWith("Captured").join('\n').toStdString();
}
