// What the command line tells a user: the launcher's own answers to --help, --version and an
// option nobody takes, and the log lines for requests the running program turns down.

#include "BuildInfo.h"
#include "EndToEndFixture.h"
#include "Foundation/InstanceProtocol.h"
#include "Platform/SingleInstance.h"
#include "support/Sanitizers.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

#include <sys/stat.h>
#include <zlib.h>

using namespace vintrel;

namespace {

// Writes a valid grey PNG of `width` x `height` pixels, all black, without ever holding its
// pixels: rows of zeros are deflated as they go, so even a picture of a gigabyte costs a few
// kilobytes of memory and of disk.
bool writeBlankPng(const QString &path, quint32 width, quint32 height)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const auto bigEndian = [](quint32 value) {
        const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
        return QByteArray(bytes, 4);
    };
    const auto chunk = [&](const char *type, const QByteArray &data) {
        const QByteArray typed = QByteArray(type, 4) + data;
        const uLong crc =
            crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()));
        file.write(bigEndian(quint32(data.size())) + typed + bigEndian(quint32(crc)));
    };
    file.write("\x89PNG\r\n\x1a\n", 8);
    chunk("IHDR", bigEndian(width) + bigEndian(height) + QByteArray("\x08\x00\x00\x00\x00", 5));
    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK)
        return false;
    const QByteArray row(qsizetype(width) + 1, '\0'); // filter "none", then the pixels
    QByteArray out(1 << 16, Qt::Uninitialized);
    for (quint32 y = 0; y <= height; ++y) {
        const bool last = y == height;
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
        stream.avail_in = last ? 0 : uInt(row.size());
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out.data());
            stream.avail_out = uInt(out.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            const qsizetype made = out.size() - qsizetype(stream.avail_out);
            if (made > 0)
                chunk("IDAT", out.first(made));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    chunk("IEND", {});
    return file.error() == QFileDevice::NoError;
}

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
        {"a report file without the self-test",
         {"--selftest-out", "report.json"},
         2,
         {},
         {"vintrel: --selftest-out is only taken with --selftest\n", "Usage: vintrel"}},
        {"an unknown option before a report file without the self-test",
         {"--frobnicate", "--selftest-out", "report.json"},
         2,
         {},
         {"vintrel: unknown option --frobnicate\n"}},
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
        {"a file load with a NUL in its path",
         "vintrel://load/file?path=/tmp/one.png%00.png",
         {"Refused the URL vintrel://load/file?path=/tmp/one.png%00.png",
          "path \"/tmp/one.png\\0.png\" contains a NUL character"}},
        {"a file load without a path",
         "vintrel://load/file?then=edit",
         {"Refused the URL vintrel://load/file?then=edit", "names no file"}},
        {"an action that is none",
         "vintrel://settings?then=saveas",
         {"Ignored in the URL vintrel://settings?then=saveas",
          "\"saveas\" is no after-capture action"}},
        {"an action named with a terminal's escapes",
         "vintrel://settings?then=%1B%5B2Jcopy%07",
         {"Ignored in the URL vintrel://settings?then=%1B",
          "\"\\u001b[2Jcopy\\u0007\" is no after-capture action"}},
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
        QString told;
        EXPECT_TRUE(waitFor(
            [&] {
                for (const QString &line : logLinesWith(c.line.front())) {
                    if (std::all_of(c.line.begin(), c.line.end(),
                                    [&](const QString &text) { return line.contains(text); })) {
                        told = line;
                        return true;
                    }
                }
                return false;
            },
            10000))
            << logLinesWith(c.url).join('\n').toStdString();
        // What came from outside is shown, control characters and all, never passed on raw.
        EXPECT_FALSE(std::any_of(told.begin(), told.end(), [](QChar ch) {
            return ch.category() == QChar::Other_Control;
        })) << told.toStdString();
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

// A picture opens as large as the canvas takes it, a side up to 32768 px and 2^28 pixels in
// all, as a capture the user saved (a long scrolling one, say) may be; past that the log and a
// notice where the user looks say why, with the picture's real size.
TEST_F(CommandLineEndToEndTest, AFileAsLargeAsTheCanvasTakesOpensAndALargerOneIsToldWhy)
{
    startProgram([](PreferenceStore &store) {
        store.setBool("autoCopy", false);
        // The saved file is the picture itself, so its size tells what was opened.
        store.setBool("applyFrameOnExport", false);
    });
    QDir().mkpath(path("files"));
    // A hang bound only: a gigabyte of pixels takes a busy machine a minute or more to save.
    constexpr int saveBound = vintrel::testing::sanitizers::hangBound(120000);
    const struct {
        const char *name;
        QSize size;
        QString why; // empty: it opens
    } cases[] = {
        {"as wide as a backdrop may be", {16384, 10}, {}},
        {"one pixel wider", {16385, 10}, {}},
        {"a long wide strip", {20000, 10}, {}},
        {"a tall scrolling capture", {600, 17000}, {}},
        {"as tall as the canvas goes", {10, 32768}, {}},
        {"as many pixels as the canvas holds", {16384, 16384}, {}},
        {"one pixel wider than the canvas goes",
         {32769, 10},
         "too large: 32769 × 10 px, the longest side Vintrel opens is 32768 px"},
        {"far taller than the canvas goes",
         {10, 40000},
         "too large: 10 × 40000 px, the longest side Vintrel opens is 32768 px"},
        {"each side within bounds, but more pixels than the canvas holds",
         {16385, 16384},
         "too large: 16385 × 16384 px, the most pixels Vintrel opens in one picture is "
         "268,435,456"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file =
            path("files/") + QStringLiteral("%1x%2.png").arg(c.size.width()).arg(c.size.height());
        ASSERT_TRUE(writeBlankPng(file, c.size.width(), c.size.height()));
        const QStringList before = QDir(shotsFolder()).entryList({"*.png"}, QDir::Files);
        const QString url = QStringLiteral("vintrel://load/file?path=%1&then=save")
                                .arg(QString::fromUtf8(QUrl::toPercentEncoding(file, "/")));
        ASSERT_EQ(launch({url}), 0);
        if (c.why.isEmpty()) {
            // Saved whole: the new file's header states the picture's own size.
            QString saved;
            ASSERT_TRUE(waitFor(
                [&] {
                    QStringList now = QDir(shotsFolder()).entryList({"*.png"}, QDir::Files);
                    for (const QString &name : before)
                        now.removeOne(name);
                    return now.size() == 1 && (saved = now.front(), true);
                },
                saveBound))
                << logLinesWith(file).join('\n').toStdString();
            ASSERT_TRUE(waitFor(
                [&] { return QImageReader(QDir(shotsFolder()).filePath(saved)).size() == c.size; },
                10000))
                << QImageReader(QDir(shotsFolder()).filePath(saved)).size().width();
            EXPECT_TRUE(logLinesWith(QStringLiteral("Did not load %1").arg(file)).isEmpty());
            continue;
        }
        const QString expected = QStringLiteral("Did not load %1: %2").arg(file, c.why);
        // The refusal comes after the picture before it is saved, 2^28 pixels of it for the
        // first: as long a bound as that saving has.
        EXPECT_TRUE(waitFor([&] { return logLinesWith(expected).size() == 1; }, saveBound))
            << logLinesWith(file).join('\n').toStdString();
        // The notice on the screen names the file and the same reason.
        const QString notice = windowTitledId(QStringLiteral("Notice"));
        ASSERT_FALSE(notice.isEmpty()) << "no notice showed";
        const QString read = screenText(frameOf(notice));
        const QString bound = c.why.section(u' ', -1) == QStringLiteral("px")
                                  ? QStringLiteral("32768")
                                  : QStringLiteral("268,435,456");
        for (const QString &part : {QFileInfo(file).fileName(), QStringLiteral("too large"), bound})
            EXPECT_TRUE(read.contains(part)) << part.toStdString() << " in " << read.toStdString();
        EXPECT_EQ(QDir(shotsFolder()).entryList({"*.png"}, QDir::Files), before);
        // A click on the notice takes it away.
        const QRect frame = frameOf(notice);
        xdotool({"mousemove", QString::number(frame.center().x()),
                 QString::number(frame.center().y()), "click", "1"});
        EXPECT_TRUE(waitFor([] { return !windowTitled(QStringLiteral("Notice")); }, 10000));
    }
    EXPECT_EQ(m_first.state(), QProcess::Running);
}
