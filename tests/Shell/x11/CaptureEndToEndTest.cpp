// Captures through the real program, as a user takes them: by URL, hotkey, a drag on the area
// picker, a click on a window; then the file, the clipboard and the windows that follow.

#include "EndToEndFixture.h"
#include "Intelligence/Recognition/OCRService.h"
#include "support/BadFiles.h"
#include "support/Sanitizers.h"
#include "support/ServiceProcess.h"
#include "support/TestHttpServer.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QSet>

#include <algorithm>
#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vintrel;

namespace {

namespace sanitizers = vintrel::testing::sanitizers;

// A folder nobody may write into while this lives: immutable for root, who writes through any
// mode, read-only by its mode for anyone else.
class UnwritableFolder {
public:
    explicit UnwritableFolder(QString folder) : m_folder(std::move(folder)) { lock(true); }
    ~UnwritableFolder() { lock(false); }
    UnwritableFolder(const UnwritableFolder &) = delete;
    UnwritableFolder &operator=(const UnwritableFolder &) = delete;

    // Whether a file really cannot be made in it (a file system without attributes cannot lock
    // it for root).
    bool holds() const
    {
        const QByteArray probe = QFile::encodeName(QDir(m_folder).filePath("probe"));
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return true;
        ::close(fd);
        ::unlink(probe.constData());
        return false;
    }

private:
    void lock(bool on) const
    {
        if (::geteuid() == 0)
            QProcess::execute(QStringLiteral("chattr"),
                              {on ? QStringLiteral("+i") : QStringLiteral("-i"), m_folder});
        else
            ::chmod(QFile::encodeName(m_folder).constData(), on ? 0555 : 0755);
    }

    QString m_folder;
};

class CaptureEndToEndTest : public vintrel::testing::EndToEndTest {
protected:
    // Started by each test with the settings it needs.
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
    }
    void TearDown() override
    {
        EndToEndTest::TearDown();
        if (m_page.state() != QProcess::NotRunning) {
            m_page.kill();
            m_page.waitForFinished(5000);
        }
    }

    // Nothing reaches the clipboard unless the test asks for it.
    void startQuietly(const std::function<void(PreferenceStore &)> &more = {})
    {
        startProgram([&](PreferenceStore &store) {
            store.setBool(QStringLiteral("autoCopy"), false);
            // Exports of the plain capture, so sizes compare with the screen's.
            store.setBool(QStringLiteral("applyFrameOnExport"), false);
            if (more)
                more(store);
        });
    }

    // Another program's window of black text on white, in front and drawn on the screen:
    // large, unless a face and a size in pixels are given.
    void showPage(const QRect &frame, const QString &text, const QString &family = {},
                  int pixels = 0)
    {
        // The program shows its own window as it starts, over whatever is there by then: the
        // page comes after it, so that it stays in front.
        ASSERT_TRUE(waitFor([] { return windowTitled(QStringLiteral("Vintrel")); },
                            sanitizers::hangBound(10000)))
            << "the program's window never showed";
        QStringList arguments{QString::number(frame.x()), QString::number(frame.y()),
                              QString::number(frame.width()), QString::number(frame.height()),
                              text};
        if (!family.isEmpty())
            arguments << family << QString::number(pixels);
        m_page.start(testPaths::textPage(), arguments);
        ASSERT_TRUE(m_page.waitForStarted());
        ASSERT_TRUE(waitFor([&] { return m_page.canReadLine(); }, 10000));
        QString id;
        ASSERT_TRUE(waitFor(
            [&] {
                const QStringList ids = visibleWindows("--name", "^text page$");
                return !ids.isEmpty() && (id = ids.front(), true);
            },
            10000));
        // In front, as after a click on it, so the program's tracker sees it become active.
        ASSERT_TRUE(activate(id));
        m_pageWindow = id;
        // A window is drawn some time after it is mapped, and until then the screen shows what
        // lay under it there: a picker that froze the screen before would read no page.
        ASSERT_TRUE(waitFor([&] { return pageDrawnOver(frame.adjusted(20, 20, -20, -20)); },
                            sanitizers::hangBound(10000)))
            << "the page was never drawn on the screen";
    }

    // Whether the screen shows a page over `area`: white paper for the most part, with some
    // ink on it.
    static bool pageDrawnOver(const QRect &area)
    {
        const QImage seen = QGuiApplication::primaryScreen()
                                ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
        qsizetype paper = 0;
        qsizetype ink = 0;
        for (int y = 0; y < seen.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(seen.constScanLine(y));
            for (int x = 0; x < seen.width(); ++x) {
                if ((line[x] & 0xffffff) == 0xffffff)
                    ++paper;
                else if (qGray(line[x]) < 96)
                    ++ink;
            }
        }
        return !seen.isNull() && paper * 2 >= qsizetype(seen.width()) * seen.height() && ink > 0;
    }

    // Asks for an area by URL and drags over it once the picker covers the screen.
    void pickArea(const QString &url, const QRect &area)
    {
        ASSERT_EQ(launch({url}), 0);
        ASSERT_TRUE(waitFor(overlayShown, 10000)) << "the area picker never showed";
        drag(area.topLeft(), area.topLeft() + QPoint(area.width(), area.height()));
    }

    // Asks the window manager until it has taken the window in: a window just mapped may not
    // be managed yet.
    static bool activate(const QString &id)
    {
        return waitFor(
            [&] {
                xdotool({"windowactivate", id});
                return xdotool({"getactivewindow"}) == id;
            },
            10000);
    }

    // The program's open network sockets (TCP or UDP, IPv4 or IPv6), by inode.
    QSet<QString> networkSockets() const
    {
        QSet<QString> network;
        for (const char *table : {"tcp", "tcp6", "udp", "udp6"}) {
            QFile file(QStringLiteral("/proc/net/") + QLatin1String(table));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> lines = file.readAll().split('\n');
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QList<QByteArray> fields = lines[i].simplified().split(' ');
                if (fields.size() > 9)
                    network.insert(QString::fromLatin1(fields[9]));
            }
        }
        QSet<QString> open;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(m_first.processId()));
        for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
            const QString target = fd.symLinkTarget().section(u'/', -1);
            if (target.startsWith(QLatin1String("socket:[")))
                open.insert(target.mid(8).chopped(1));
        }
        return open & network;
    }

    static QString clipboardText()
    {
        return QString::fromUtf8(clipboard(QStringLiteral("UTF8_STRING"))).simplified();
    }

    // Puts `text` on the clipboard as another program would, and waits until it reads back:
    // xclip leaves a child to hold it, which may claim the clipboard only after xclip has
    // ended, and then over what the program puts there meanwhile.
    static void markClipboard(const QString &text)
    {
        QProcess mark;
        mark.start(QStringLiteral("xclip"), {QStringLiteral("-selection"),
                                             QStringLiteral("clipboard"), QStringLiteral("-i")});
        mark.write(text.toUtf8());
        mark.closeWriteChannel();
        ASSERT_TRUE(mark.waitForFinished(sanitizers::hangBound(10000)));
        ASSERT_TRUE(waitFor([&] { return clipboardText() == text; }, sanitizers::hangBound(10000)))
            << "xclip never took the clipboard";
    }

    // "Save to folder" on, into `folder`, which the save cannot write: after a full-screen
    // capture by URL the log names the folder and `reason`, and the thumbnail panel says the
    // save failed and why, as after its own Save, read off the screen a second and five seconds
    // after the failure, and still there once its usual six seconds have passed. Its note keeps
    // the end of the reason in two lines, and the whole text shows on hover.
    void expectAutomaticSaveFailureShown(const QString &folder, const QStringList &reasons)
    {
        startQuietly([&](PreferenceStore &store) {
            store.setBool(QStringLiteral("autoSave"), true);
            store.setString(QStringLiteral("screenshotsFolder"), folder);
        });
        // Words on the screen where the panel shows its preview of it, under the note.
        showPage(QRect(560, 290, 800, 500), QStringLiteral("Receipt 42 Total 19.99"));
        ASSERT_EQ(launch({QStringLiteral("vintrel://grab/fullscreen")}), 0);
        const QString popover = windowTitledId(QStringLiteral("Capture"));
        ASSERT_FALSE(popover.isEmpty()) << "no thumbnail panel after the capture";
        const auto failureLines = [&] {
            return logLinesWith(QStringLiteral("Automatic save into %1 failed: ").arg(folder));
        };
        ASSERT_TRUE(waitFor([&] { return !failureLines().isEmpty(); }, 15000))
            << "no log line names the folder";
        QElapsedTimer sinceFailure;
        sinceFailure.start();
        const QString line = failureLines().front();
        const auto namesAReason = [&](const QString &text) {
            return std::any_of(reasons.begin(), reasons.end(),
                               [&](const QString &reason) { return text.contains(reason); });
        };
        EXPECT_TRUE(namesAReason(line)) << line.toStdString();

        const QRect frame = frameOf(popover);
        // The note stands at the foot of the preview, above the 44-point row of actions; only
        // its band is read, so the capture's own pixels above it mislead no reading.
        const int noteBottom = frame.bottom() + 1 - 44;
        const QRect note(frame.left(), noteBottom - 60, frame.width(), 60);
        for (const int second : {1, 5}) {
            SCOPED_TRACE(::testing::Message() << second << " s after the failure");
            waitFor([] { return false; },
                    int(std::max<qint64>(0, second * 1000 - sinceFailure.elapsed())));
            ASSERT_TRUE(windowTitled(QStringLiteral("Capture"))) << "the panel left";
            // The note's words are red; the capture shows faintly through its capsule.
            const QString read = screenText(note, [](const QColor &c) {
                // How much redder than grey: the note's words full, the capsule and the
                // capture under it none.
                return (c.red() - std::max(c.green(), c.blue()) - 30) * 2;
            });
            EXPECT_TRUE(read.contains(QStringLiteral("Save failed"))) << read.toStdString();
            EXPECT_TRUE(namesAReason(read)) << read.toStdString();
        }
        // Past the six seconds after which a panel without a failure leaves.
        waitFor([] { return false; }, int(std::max<qint64>(0, 7000 - sinceFailure.elapsed())));
        EXPECT_TRUE(windowTitled(QStringLiteral("Capture"))) << "the panel left with its failure";

        // The whole text, the folder's full path included, on hover over the note.
        const QStringList before = visibleWindows(QStringLiteral("--classname"), "^vintrel$");
        xdotool(
            {"mousemove", QString::number(frame.center().x()), QString::number(noteBottom - 12)});
        QString tip;
        ASSERT_TRUE(waitFor(
            [&] {
                for (const QString &id : visibleWindows(QStringLiteral("--classname"), "^vintrel$"))
                    if (!before.contains(id))
                        return (tip = id, true);
                return false;
            },
            10000))
            << "no text showed on hover";
        const QString whole = screenText(frameOf(tip));
        EXPECT_TRUE(whole.contains(QFileInfo(folder).fileName())) << whole.toStdString();
        EXPECT_TRUE(namesAReason(whole)) << whole.toStdString();
        EXPECT_TRUE(QDir(shotsFolder()).entryList({"*.png"}, QDir::Files).isEmpty());
    }

    QProcess m_page;
    QString m_pageWindow;
};

} // namespace

TEST_F(CaptureEndToEndTest, AFullScreenURLSavesAndCopiesTheScreenAndATerminationKeepsItsHistory)
{
    startQuietly();
    ASSERT_EQ(launch({QStringLiteral("vintrel://grab/fullscreen?then=copy,save")}), 0);
    const QImage saved = savedPicture();
    ASSERT_FALSE(saved.isNull()) << "no PNG was saved";
    EXPECT_EQ(saved.size(), QSize(1920, 1080));
    QImage copied;
    EXPECT_TRUE(waitFor(
        [&] { return copied.loadFromData(clipboard(QStringLiteral("image/png")), "PNG"); }, 10000));
    EXPECT_EQ(copied.size(), QSize(1920, 1080));

    // Ended right after the capture, it still keeps the capture's history entry.
    ::kill(pid_t(m_first.processId()), SIGTERM);
    ASSERT_TRUE(m_first.waitForFinished(10000));
    EXPECT_EQ(m_first.exitCode(), 0);
    QFile index(path("data/Vintrel/History/index.json"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    EXPECT_EQ(index.readAll().count("\"createdAt\""), 1);
}

TEST_F(CaptureEndToEndTest, WithALocalModelServerACaptureIsNamedInItsHistory)
{
    using Response = vintrel::testing::TestHttpServer::Response;
    vintrel::testing::TestHttpServer server;
    server.respond("/v1/models",
                   Response::withBody(R"({"object":"list","data":[{"id":"qwen2.5vl:3b"}]})"));
    server.respond("/v1/chat/completions",
                   Response::withBody(R"({"choices":[{"message":{"role":"assistant","content":)"
                                      R"("{\"title\":\"Quarterly report\",\"summary\":)"
                                      R"(\"Sales by region.\"}"}}]})"));
    startQuietly([&](PreferenceStore &store) {
        store.setString(QStringLiteral("pelto.localModel.endpoint"),
                        server.url(QStringLiteral("/v1")).toString());
    });
    // The program asks the server at start; a capture taken before the answer is left unnamed.
    ASSERT_TRUE(waitFor([&] { return server.requestCount("/v1/models") > 0; }, 10000));
    QByteArray index;
    bool named = false;
    for (int attempt = 0; attempt < 3 && !named; ++attempt) {
        ASSERT_EQ(launch({QStringLiteral("vintrel://grab/fullscreen?then=save")}), 0);
        named = waitFor(
            [&] {
                QFile file(path("data/Vintrel/History/index.json"));
                index = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
                return index.contains("Quarterly report");
            },
            10000);
    }
    ASSERT_TRUE(named) << index.toStdString();
    EXPECT_TRUE(index.contains("Sales by region."));
    EXPECT_TRUE(server.requests().back().body.contains("data:image/jpeg;base64,"));
    // The program's service would wait a minute for clients after the program ends.
    vintrel::testing::endServiceListeningOn(path("run/vintrel/ai-service.sock"));
}

TEST_F(CaptureEndToEndTest, AModelServerAnsweringNestedWithoutEndLeavesTheProgramTakingCaptures)
{
    // 6 MB each, within what the program and its service read of a reply.
    using Response = vintrel::testing::TestHttpServer::Response;
    const QByteArray deep = vintrel::testing::deeplyNested(3'000'000);
    vintrel::testing::TestHttpServer server;
    server.respond("/v1/models", Response::withBody("{\"data\":" + deep + "}"));
    server.respond("/v1/chat/completions", Response::withBody("{\"choices\":" + deep + "}"));
    startQuietly([&](PreferenceStore &store) {
        store.setString(QStringLiteral("pelto.localModel.endpoint"),
                        server.url(QStringLiteral("/v1")).toString());
    });
    ASSERT_TRUE(waitFor([&] { return server.requestCount("/v1/models") > 0; }, 10000));

    // The program read the list at start; it keeps answering URLs and taking captures for a
    // minute, well past the half minute after which the list is asked for again.
    const auto pictures = [&] { return QDir(shotsFolder()).entryList({"*.png"}, QDir::Files); };
    QElapsedTimer soak;
    soak.start();
    int captures = 0;
    while (soak.elapsed() < 60000) {
        SCOPED_TRACE(captures);
        ASSERT_EQ(launch({QStringLiteral("vintrel://grab/fullscreen?then=save")}), 0);
        ASSERT_TRUE(waitFor([&] { return pictures().size() == captures + 1; }, 15000))
            << "the capture never came";
        ++captures;
    }
    EXPECT_GE(captures, 2);
    EXPECT_GE(server.requestCount("/v1/models"), 2) << "the list was not asked for again";
    EXPECT_EQ(m_first.state(), QProcess::Running);
    if (QFileInfo::exists(path("run/vintrel/ai-service.sock")))
        vintrel::testing::endServiceListeningOn(path("run/vintrel/ai-service.sock"));
}

// Each window's title, as the X server hands it to the window manager and the taskbar, is the
// program's own text: nothing is appended to it.
TEST_F(CaptureEndToEndTest, EveryWindowIsTitledWithItsOwnTextOnTheXServer)
{
    using Response = vintrel::testing::TestHttpServer::Response;
    vintrel::testing::TestHttpServer server;
    server.respond("/v1/models",
                   Response::withBody(R"({"object":"list","data":[{"id":"qwen2.5vl:3b"}]})"));
    server.respond("/v1/chat/completions",
                   Response::withBody(R"({"choices":[{"message":{"role":"assistant","content":)"
                                      R"("{\"title\":\"Invoice\",\"summary\":\"\"}"}}]})"));
    startQuietly([&](PreferenceStore &store) {
        store.setString(QStringLiteral("pelto.localModel.endpoint"),
                        server.url(QStringLiteral("/v1")).toString());
    });
    ASSERT_TRUE(waitFor([&] { return server.requestCount("/v1/models") > 0; }, 10000));
    // The titles of the program's windows on screen, read from the X server.
    auto titles = [] {
        QStringList names;
        for (const QString &id : visibleWindows(QStringLiteral("--classname"), "^vintrel$")) {
            const QString line = run(QStringLiteral("xprop"), {"-id", id, "_NET_WM_NAME"});
            const qsizetype quote = line.indexOf(u'"');
            if (quote >= 0 && line.endsWith(u'"'))
                names << line.mid(quote + 1).chopped(1);
        }
        names.sort();
        return names;
    };

    // The panel window (no tray under openbox alone), the capture's popover, the settings.
    ASSERT_EQ(launch({QStringLiteral("vintrel://grab/fullscreen?then=thumbnail")}), 0);
    ASSERT_EQ(launch({QStringLiteral("vintrel://settings")}), 0);
    const QStringList first{"Capture", "Settings", "Vintrel"};
    EXPECT_TRUE(waitFor([&] { return titles() == first; }, 10000))
        << titles().join(" | ").toStdString();

    // The editor, titled by the model's name for its capture.
    bool named = false;
    for (int attempt = 0; attempt < 3 && !named; ++attempt) {
        ASSERT_EQ(launch({QStringLiteral("vintrel://grab/fullscreen?then=edit")}), 0);
        named = waitFor([&] { return titles().contains(QStringLiteral("Invoice")); }, 10000);
    }
    EXPECT_TRUE(named) << titles().join(" | ").toStdString();
    for (const QString &title : titles())
        EXPECT_FALSE(title.endsWith(QStringLiteral(" — Vintrel"))) << title.toStdString();
    vintrel::testing::endServiceListeningOn(path("run/vintrel/ai-service.sock"));
}

TEST_F(CaptureEndToEndTest, XdgOpenReachesTheRunningProgram)
{
    startQuietly();
    // The program installs its desktop entry at its start; the generic xdg-open finds it.
    ASSERT_TRUE(
        waitFor([&] { return QFile::exists(path("data/applications/vintrel.desktop")); }, 10000));
    QProcess open;
    open.setProcessEnvironment(m_env);
    open.start(QStringLiteral("xdg-open"), {QStringLiteral("vintrel://grab/fullscreen?then=save")});
    ASSERT_TRUE(open.waitForFinished(20000));
    EXPECT_EQ(open.exitCode(), 0);
    EXPECT_EQ(savedPicture().size(), QSize(1920, 1080));
}

TEST_F(CaptureEndToEndTest, TheAreaURLSavesTheDraggedArea)
{
    startQuietly();
    pickArea(QStringLiteral("vintrel://grab/area?then=save"), QRect(300, 200, 400, 250));
    EXPECT_EQ(savedPicture().size(), QSize(400, 250));
}

TEST_F(CaptureEndToEndTest, TheScreenHotkeyWithAutoSaveSavesTheScreen)
{
    startQuietly([](PreferenceStore &store) { store.setBool(QStringLiteral("autoSave"), true); });
    // The hotkeys are grabbed once the program runs; a press before that would reach no one.
    ASSERT_TRUE(waitFor([] { return windowTitled(QStringLiteral("Vintrel")); }, 10000));
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+shift+3")});
    EXPECT_EQ(savedPicture().size(), QSize(1920, 1080));
}

TEST_F(CaptureEndToEndTest, TheFrontWindowIsTheLastOtherProgramsAndAPickedWindowIsTheClickedOne)
{
    startQuietly();
    const QRect page(200, 150, 640, 240);
    showPage(page, QStringLiteral("front page"));
    ASSERT_FALSE(HasFatalFailure());
    // The user opens the program's own window first, as from the panel: the capture still
    // takes the page, the last other program in front.
    // The window appears shortly after start-up; a slow machine may still be drawing it.
    QString own;
    const auto ownShown = [&] {
        for (const QString &id : visibleWindows("--name", "^Vintrel$"))
            if (frameOf(id).width() >= 250)
                own = id;
        return !own.isEmpty();
    };
    ASSERT_TRUE(waitFor(ownShown, 10000)) << "the program's window is not shown";
    ASSERT_TRUE(activate(own));
    ASSERT_EQ(launch({QStringLiteral("vintrel://window/front?then=save")}), 0);
    const QRect frame = frameOf(m_pageWindow);
    const QImage front = savedPicture();
    ASSERT_FALSE(front.isNull()) << "no PNG was saved";
    // The window with or without the window manager's frame, never the program's own window.
    EXPECT_GE(front.width(), frame.width());
    EXPECT_LE(front.width(), frame.width() + 20);
    EXPECT_GE(front.height(), frame.height());
    EXPECT_LE(front.height(), frame.height() + 40);
    EXPECT_EQ(front.pixelColor(front.width() / 2, front.height() - 12), QColor(Qt::white));

    for (const QString &name : QDir(shotsFolder()).entryList({"*.png"}, QDir::Files))
        QFile::remove(QDir(shotsFolder()).filePath(name));
    ASSERT_EQ(launch({QStringLiteral("vintrel://grab/window?then=save")}), 0);
    ASSERT_TRUE(waitFor(overlayShown, 10000)) << "the window picker never showed";
    xdotool({"mousemove", QString::number(page.center().x()), QString::number(page.center().y())});
    xdotool({"click", "1"});
    EXPECT_EQ(savedPicture().size(), front.size());
}

// The popover after a capture: its keys act on the capture.
TEST_F(CaptureEndToEndTest, ThePopoverCopiesOnCtrlCAndClosesOnEsc)
{
    startQuietly();
    ASSERT_EQ(launch({QStringLiteral("vintrel://grab/fullscreen")}), 0);
    ASSERT_TRUE(waitFor([] { return windowTitled(QStringLiteral("Capture")); }, 10000))
        << "no popover after the capture";
    EXPECT_TRUE(clipboard(QStringLiteral("image/png")).isEmpty());
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+c")});
    QImage copied;
    EXPECT_TRUE(waitFor(
        [&] { return copied.loadFromData(clipboard(QStringLiteral("image/png")), "PNG"); }, 10000));
    EXPECT_EQ(copied.size(), QSize(1920, 1080));

    ASSERT_EQ(launch({QStringLiteral("vintrel://grab/fullscreen")}), 0);
    ASSERT_TRUE(waitFor([] { return windowTitled(QStringLiteral("Capture")); }, 10000));
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(waitFor([] { return !windowTitled(QStringLiteral("Capture")); }, 10000))
        << "Esc left the popover open";
    EXPECT_EQ(m_first.state(), QProcess::Running);
}

// "Save to folder" with a file where the folder should be, so the folder cannot be made.
TEST_F(CaptureEndToEndTest, AnAutomaticSaveIntoAFolderBlockedByAFileShowsItsFailure)
{
    const QString blocker = QDir(shotsFolder()).filePath("Screenshots");
    ASSERT_TRUE(QDir().mkpath(shotsFolder()));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    expectAutomaticSaveFailureShown(blocker, {QStringLiteral("is a file, not a folder")});
    EXPECT_TRUE(QFileInfo(blocker).isFile());
    EXPECT_EQ(QFileInfo(blocker).size(), 0);
}

// A capture sent to the editor has no thumbnail panel: its failed automatic save is told by a
// notice in the panel's place, beside the editor, not only in the log.
TEST_F(CaptureEndToEndTest, AnAutomaticSaveThatFailsBehindTheEditorShowsANotice)
{
    const QString blocker = QDir(shotsFolder()).filePath("Screenshots");
    ASSERT_TRUE(QDir().mkpath(shotsFolder()));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    startQuietly([&](PreferenceStore &store) {
        store.setBool(QStringLiteral("autoSave"), true);
        store.setString(QStringLiteral("screenshotsFolder"), blocker);
    });
    ASSERT_EQ(launch({QStringLiteral("vintrel://grab/fullscreen?then=edit")}), 0);
    ASSERT_TRUE(waitFor(
        [&] {
            return !logLinesWith(QStringLiteral("Automatic save into %1 failed: ").arg(blocker))
                        .isEmpty();
        },
        15000))
        << "no log line names the folder";
    const QString notice = windowTitledId(QStringLiteral("Notice"));
    ASSERT_FALSE(notice.isEmpty()) << "the failed save was told nowhere on screen";
    // The notice may show before it is drawn.
    QString read;
    waitFor([&] { return (read = screenText(frameOf(notice))).contains("Save failed"); }, 10000);
    EXPECT_TRUE(read.contains(QStringLiteral("Save failed"))) << read.toStdString();
    EXPECT_TRUE(read.contains(QStringLiteral("not a folder"))) << read.toStdString();
    EXPECT_FALSE(windowTitled(QStringLiteral("Capture"))) << "then=edit showed the panel";
    EXPECT_TRUE(QFileInfo(blocker).isFile());
}

// "Save to folder" with a folder that is there but cannot be written, as on a read-only mount.
TEST_F(CaptureEndToEndTest, AnAutomaticSaveIntoAFolderThatCannotBeWrittenShowsItsFailure)
{
    const QString folder = QDir(shotsFolder()).filePath("Screenshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    const UnwritableFolder locked(folder);
    if (!locked.holds())
        GTEST_SKIP() << "this file system lets the test's user write into any folder";
    expectAutomaticSaveFailureShown(
        folder, {QStringLiteral("Operation not permitted"), QStringLiteral("Permission denied")});
    EXPECT_TRUE(
        QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        << QDir(folder).entryList(QDir::AllEntries | QDir::Hidden).join(' ').toStdString();
}

// A save that a URL asks for and that cannot write is told as the automatic save's failure is:
// a notice with the reason, and a log line. Nobody, root included, makes a file in /proc/sys,
// which holds only folders: it is the screenshots folder, where the Save As dialog opens and is
// answered with its suggestion.
TEST_F(CaptureEndToEndTest, ASaveAURLAsksForThatCannotWriteShowsANoticeAndALogLine)
{
    const QString folder = QStringLiteral("/proc/sys");
    startQuietly([&](PreferenceStore &store) {
        store.setString(QStringLiteral("screenshotsFolder"), folder);
    });
    const auto answerSaveAs = [] {
        const QString dialog = windowTitledId(QStringLiteral("Save"), 20000);
        ASSERT_FALSE(dialog.isEmpty()) << "no Save dialog";
        ASSERT_TRUE(activate(dialog));
        xdotool({"key", "Return"});
    };
    const struct {
        const char *url;
        QString logged;
        std::function<void()> answer;
    } cases[] = {
        {"vintrel://grab/fullscreen?then=save", QStringLiteral("Save into /proc/sys failed: "), {}},
        {"vintrel://grab/fullscreen?then=saveAs", QStringLiteral("Save As failed: "), answerSaveAs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        ASSERT_EQ(launch({QString::fromLatin1(c.url)}), 0);
        if (c.answer)
            c.answer();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(waitFor([&] { return logLinesWith(c.logged).size() == 1; }, 15000))
            << logLinesWith(QStringLiteral("failed")).join('\n').toStdString();
        // "… “/proc/sys/<name>”: <the system's reason>"
        const QString line = logLinesWith(c.logged).front();
        const QString reason = line.section(QStringLiteral("”: "), -1).trimmed();
        EXPECT_TRUE(line.contains(QStringLiteral("“/proc/sys/"))) << line.toStdString();
        EXPECT_FALSE(reason.isEmpty()) << line.toStdString();

        const QString notice = windowTitledId(QStringLiteral("Notice"));
        ASSERT_FALSE(notice.isEmpty()) << "the failed save was told nowhere on screen";
        const QRect frame = frameOf(notice);
        QString read;
        EXPECT_TRUE(waitFor(
            [&] {
                read = screenText(frame);
                return read.contains(QStringLiteral("Save failed")) && read.contains(reason);
            },
            10000))
            << read.toStdString();
        EXPECT_FALSE(windowTitled(QStringLiteral("Capture"))) << "the URL asked for no panel";
        xdotool({"mousemove", QString::number(frame.center().x()),
                 QString::number(frame.center().y()), "click", "1"});
        EXPECT_TRUE(waitFor([] { return !windowTitled(QStringLiteral("Notice")); }, 10000))
            << "a click left the notice";
    }
    EXPECT_EQ(m_first.state(), QProcess::Running);
}

// One URL asks for two saves, and both fail: the second failure joins the notice of the first,
// which stays on screen to be read, and the log keeps both.
TEST_F(CaptureEndToEndTest, TwoFailuresOfOneURLBothShowOnTheNotice)
{
    startQuietly([](PreferenceStore &store) {
        store.setString(QStringLiteral("screenshotsFolder"), QStringLiteral("/proc/sys"));
    });
    ASSERT_EQ(launch({QStringLiteral("vintrel://grab/fullscreen?then=save,saveAs")}), 0);
    const QString dialog = windowTitledId(QStringLiteral("Save"), 20000);
    ASSERT_FALSE(dialog.isEmpty()) << "no Save dialog";
    ASSERT_TRUE(activate(dialog));
    // A name of its own, so that the two failures do not read the same.
    xdotool({"key", "ctrl+a"});
    xdotool({"type", "--delay", "20", "chosen.png"});
    xdotool({"key", "Return"});
    for (const QString &logged :
         {QStringLiteral("Save into /proc/sys failed: "), QStringLiteral("Save As failed: ")}) {
        EXPECT_TRUE(waitFor([&] { return logLinesWith(logged).size() == 1; }, 15000))
            << logLinesWith(QStringLiteral("failed")).join('\n').toStdString();
    }
    const QString notice = windowTitledId(QStringLiteral("Notice"));
    ASSERT_FALSE(notice.isEmpty()) << "the failed saves were told nowhere on screen";
    QString read;
    EXPECT_TRUE(waitFor(
        [&] {
            read = screenText(frameOf(notice));
            return read.count(QStringLiteral("Save failed")) == 2 &&
                   read.contains(QStringLiteral("chosen.png"));
        },
        10000))
        << read.toStdString();
    const QRect frame = frameOf(notice);
    xdotool({"mousemove", QString::number(frame.center().x()), QString::number(frame.center().y()),
             "click", "1"});
    EXPECT_TRUE(waitFor([] { return !windowTitled(QStringLiteral("Notice")); }, 10000))
        << "a click left the notice";
    EXPECT_EQ(m_first.state(), QProcess::Running);
}

// With no window of another program on the screen, the window commands end without a capture:
// the log says why, and so does a notice where the thumbnail would have shown.
TEST_F(CaptureEndToEndTest, WindowCommandsWithNoOtherProgramsWindowSaySoInTheLogAndANotice)
{
    startQuietly();
    const struct {
        const char *url;
        QString why;
    } cases[] = {
        {"vintrel://grab/window", QStringLiteral("No windows available to capture.")},
        {"vintrel://window/front", QStringLiteral("No window available to capture.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        ASSERT_EQ(launch({QString::fromLatin1(c.url)}), 0);
        const QString line =
            QStringLiteral("No capture for the URL %1: %2").arg(QString::fromLatin1(c.url), c.why);
        EXPECT_TRUE(waitFor([&] { return logLinesWith(line).size() == 1; }, 10000))
            << logLinesWith(QStringLiteral("No capture")).join('\n').toStdString();
        const QString notice = windowTitledId(QStringLiteral("Notice"));
        ASSERT_FALSE(notice.isEmpty()) << "no notice showed";
        const QString read = screenText(frameOf(notice));
        EXPECT_TRUE(read.contains(c.why.chopped(1))) << read.toStdString();
        const QRect frame = frameOf(notice);
        xdotool({"mousemove", QString::number(frame.center().x()),
                 QString::number(frame.center().y()), "click", "1"});
        EXPECT_TRUE(waitFor([] { return !windowTitled(QStringLiteral("Notice")); }, 10000))
            << "a click left the notice";
    }
    EXPECT_TRUE(QDir(shotsFolder()).entryList({"*.png"}, QDir::Files).isEmpty());
    EXPECT_EQ(m_first.state(), QProcess::Running);
}

// Ctrl+P in the popover pins its preview and closes it: the pin of a 1920 × 1080 capture
// opens 420 points wide, centred on the screen.
TEST_F(CaptureEndToEndTest, ThePopoverPinsItsPreviewOnCtrlP)
{
    startQuietly();
    const auto pins = [] {
        QList<QRect> found;
        for (const QRect &frame : windowFrames()) {
            if (frame.size() == QSize(420, 236))
                found << frame;
        }
        return found;
    };
    ASSERT_EQ(launch({QStringLiteral("vintrel://grab/fullscreen?then=thumbnail")}), 0);
    ASSERT_TRUE(waitFor([] { return windowTitled(QStringLiteral("Capture")); }, 10000))
        << "no popover after the capture";
    EXPECT_TRUE(pins().isEmpty());
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+p")});
    QList<QRect> shown;
    EXPECT_TRUE(waitFor([&] { return (shown = pins()).size() == 1; }, 10000))
        << "no pin of the preview";
    EXPECT_TRUE(waitFor([] { return !windowTitled(QStringLiteral("Capture")); }, 10000))
        << "the popover stayed after pinning";
    if (!shown.isEmpty()) {
        EXPECT_LE((shown.front().center() - QPoint(960, 540)).manhattanLength(), 2)
            << "pin at " << shown.front().x() << "," << shown.front().y();
    }
    EXPECT_EQ(m_first.state(), QProcess::Running);
}

TEST_F(CaptureEndToEndTest, CopyTextFromScreenPutsTheDraggedWordsOnTheClipboard)
{
    startQuietly();
    const QRect page(200, 150, 900, 200);
    showPage(page, QStringLiteral("Vintrel reads this line"));
    ASSERT_FALSE(HasFatalFailure());
    pickArea(QStringLiteral("vintrel://ocr"), page.adjusted(20, 20, -20, -20));
    QString text;
    EXPECT_TRUE(waitFor([&] { return !(text = clipboardText()).isEmpty(); }, 20000));
    EXPECT_EQ(text, QStringLiteral("Vintrel reads this line"));
}

// Copy Text from Screen by its URL over a bare stretch of the desktop, with the panel window
// minimised: a notice says "No text found" as the quiet outcome it is, with no red cross of a
// failure; the clipboard keeps what it held and the log says so once.
TEST_F(CaptureEndToEndTest, CopyTextOverAnAreaWithoutTextSaysSoOnANoticeAndLeavesTheClipboard)
{
    startQuietly();
    const QString panel = windowTitledId(QStringLiteral("Vintrel"), sanitizers::hangBound(20000));
    ASSERT_FALSE(panel.isEmpty()) << "no panel window";
    xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), panel});
    ASSERT_TRUE(waitFor([&] { return windowState(panel) == QLatin1String("Iconic"); }))
        << "the window manager did not minimise the panel window";

    const QString kept = QStringLiteral("held before the pick");
    markClipboard(kept);
    ASSERT_FALSE(HasFatalFailure());

    // Nothing but the desktop's one colour there.
    const QRect area(1300, 650, 400, 250);
    const QImage bare = QGuiApplication::primaryScreen()
                            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(bare.isNull());
    for (int y = 0; y < bare.height(); ++y)
        for (int x = 0; x < bare.width(); ++x)
            ASSERT_EQ(bare.pixel(x, y), bare.pixel(0, 0)) << "something shows at " << x << "," << y;

    pickArea(QStringLiteral("vintrel://ocr"), area);
    ASSERT_FALSE(HasFatalFailure());
    const QString notice = windowTitledId(QStringLiteral("Notice"), sanitizers::hangBound(20000));
    ASSERT_FALSE(notice.isEmpty()) << "nothing told the user";
    const QRect frame = frameOf(notice);
    // Read once it is drawn: the window may show before its text does. The recogniser may
    // join the small words.
    QString read;
    EXPECT_TRUE(waitFor(
        [&] {
            read = screenText(frame);
            return QString(read).remove(QLatin1Char(' ')).contains(QStringLiteral("Notextfound"));
        },
        sanitizers::hangBound(10000)))
        << read.toStdString();
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                             .toImage();
    qsizetype red = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            red += c.red() > 150 && c.green() < 110 && c.blue() < 110;
        }
    EXPECT_EQ(red, 0) << "the notice shows a failure's red cross";

    EXPECT_TRUE(waitFor([&] { return !logLinesWith(QStringLiteral("No text found")).isEmpty(); },
                        sanitizers::hangBound(10000)));
    EXPECT_EQ(logLinesWith(QStringLiteral("No text found")).size(), 1)
        << logLinesWith(QStringLiteral("No text found")).join('\n').toStdString();
    EXPECT_EQ(clipboardText(), kept);
}

// Copy Text on a page of short sentences, in the program's two faces at common sizes: each
// capital I reaches the clipboard as an I, never as "|", and a real bar stays a bar. Spaces are
// not compared.
TEST_F(CaptureEndToEndTest, CopyTextPutsACapitalIAsIAndARealBarAsABarOnTheClipboard)
{
    startQuietly();
    const QStringList lines{"I would like a cup of coffee", "Then I said no",
                            "cat notes | grep tea"};
    const auto withoutSpaces = [](QString text) {
        return text.remove(QLatin1Char(' ')).toStdString();
    };
    const struct {
        const char *family;
        int points;
    } cases[] = {{"DejaVu Sans", 26}, {"Inter", 14}};
    const QRect frame(200, 150, 900, 300);
    const QString cleared = QStringLiteral("(cleared)");
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.family << " " << c.points << " pt");
        if (m_page.state() != QProcess::NotRunning) {
            m_page.kill();
            m_page.waitForFinished(5000);
        }
        // A mark of the test's own on the clipboard, so the wait below sees this round's text.
        markClipboard(cleared);
        ASSERT_FALSE(HasFatalFailure());
        showPage(frame, lines.join(QLatin1Char('\n')), QString::fromLatin1(c.family),
                 c.points * 96 / 72);
        ASSERT_FALSE(HasFatalFailure());
        pickArea(QStringLiteral("vintrel://ocr"), frame.adjusted(20, 20, -20, -20));
        QStringList copied;
        EXPECT_TRUE(waitFor(
            [&] {
                const QString text = QString::fromUtf8(clipboard(QStringLiteral("UTF8_STRING")));
                copied = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                return !copied.isEmpty() && text.simplified() != cleared;
            },
            20000));
        ASSERT_EQ(copied.size(), lines.size()) << copied.join('\n').toStdString();
        for (int i = 0; i < lines.size(); ++i)
            EXPECT_EQ(withoutSpaces(copied[i]), withoutSpaces(lines[i])) << copied[i].toStdString();
    }
}

TEST_F(CaptureEndToEndTest, TranslateAreaOnThisComputerShowsAndCopiesTheTranslation)
{
    if (!QFile::exists(QStringLiteral("/usr/share/apertium/modes/eng-spa.mode")))
        GTEST_SKIP() << "apertium-eng-spa is not installed";
    startQuietly([](PreferenceStore &store) {
        store.setString(QStringLiteral("translateEngine"), QStringLiteral("apple"));
        store.setString(QStringLiteral("translateTarget"), QStringLiteral("es"));
        store.setBool(QStringLiteral("translateAutoCopy"), true);
    });
    const QRect page(200, 150, 1200, 200);
    showPage(page, QStringLiteral("The cat sleeps in the house"));
    ASSERT_FALSE(HasFatalFailure());
    pickArea(QStringLiteral("vintrel://translate"), page.adjusted(20, 20, -20, -20));
    EXPECT_TRUE(waitFor([] { return windowTitled(QStringLiteral("Translation")); }, 20000))
        << "no translation panel";
    // Reading and translating take their time on a busy machine; Apertium alone is given
    // half a minute.
    QString text;
    EXPECT_TRUE(waitFor([&] { return (text = clipboardText()).contains("casa"); },
                        sanitizers::hangBound(40000)))
        << text.toStdString();
}

// A word too short for its language to be told, with Apertium and its pairs installed: the
// panel says that the language was not told, not that Apertium or a pair is missing.
TEST_F(CaptureEndToEndTest, TranslateAreaOnAWordOfNoKnownLanguageSaysSoAndAsksForNoInstall)
{
    if (!QFile::exists(QStringLiteral("/usr/share/apertium/modes/eng-spa.mode")))
        GTEST_SKIP() << "apertium-eng-spa is not installed";
    startQuietly([](PreferenceStore &store) {
        store.setString(QStringLiteral("translateEngine"), QStringLiteral("apple"));
        store.setString(QStringLiteral("translateTarget"), QStringLiteral("es"));
    });
    const QRect page(200, 150, 600, 200);
    showPage(page, QStringLiteral("OK"));
    ASSERT_FALSE(HasFatalFailure());
    pickArea(QStringLiteral("vintrel://translate"), page.adjusted(20, 20, -20, -20));
    ASSERT_FALSE(HasFatalFailure());
    const QString panel =
        windowTitledId(QStringLiteral("Translation"), sanitizers::hangBound(20000));
    ASSERT_FALSE(panel.isEmpty()) << "no translation panel";
    const QRect frame = frameOf(panel);
    // Reading the word and asking Apertium take their time on a busy machine. Recognition of
    // the panel may misread a letter or two ("lanquage"), so most of the words that only this
    // message has must be read, none of which the message asking for an install holds.
    const QStringList ownWords{QStringLiteral("tell"), QStringLiteral("which"),
                               QStringLiteral("Select"), QStringLiteral("more"),
                               QStringLiteral("again")};
    QString read;
    EXPECT_TRUE(waitFor(
        [&] {
            read = screenText(frame);
            const auto found =
                std::count_if(ownWords.begin(), ownWords.end(), [&](const QString &w) {
                    return read.contains(w, Qt::CaseInsensitive);
                });
            return found >= ownWords.size() - 1;
        },
        sanitizers::hangBound(40000)))
        << read.toStdString();
    EXPECT_FALSE(read.contains(QStringLiteral("Install"))) << read.toStdString();
}

// A new user with the default build: nothing chosen, a Spanish page, the shortcut and a drag.
// Apertium translates on this computer and nothing goes over the network.
TEST_F(CaptureEndToEndTest, TranslateAreaOnAFreshProfileTranslatesSpanishIntoEnglishOnThisComputer)
{
    if (!QFile::exists(QStringLiteral("/usr/share/apertium/modes/spa-eng.mode")))
        GTEST_SKIP() << "apertium-eng-spa is not installed";
    m_environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en_US"));
    startQuietly();
    ASSERT_TRUE(waitFor([] { return windowTitled(QStringLiteral("Vintrel")); }, 10000));
    // Long enough for its language to be told with confidence.
    const QRect page(60, 150, 1400, 200);
    showPage(page, QStringLiteral("El gato duerme en la casa de mi hermana"));
    ASSERT_FALSE(HasFatalFailure());

    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+shift+t")});
    ASSERT_TRUE(waitFor(overlayShown, 10000)) << "the area picker never showed";
    const QRect area = page.adjusted(20, 20, -20, -20);
    drag(area.topLeft(), area.topLeft() + QPoint(area.width(), area.height()));

    QStringList panels;
    ASSERT_TRUE(waitFor(
        [&] { return !(panels = visibleWindows("--name", "^Translation$")).isEmpty(); }, 20000))
        << "no translation panel";
    // "Copy Text" sits at the start of the panel's footer; it copies once the text is in.
    const QRect panel = frameOf(panels.front());
    const QPoint copy = panel.bottomLeft() + QPoint(40, -26);
    QSet<QString> sockets;
    QString text;
    EXPECT_TRUE(waitFor(
        [&] {
            sockets.unite(networkSockets());
            xdotool(
                {"mousemove", QString::number(copy.x()), QString::number(copy.y()), "click", "1"});
            return (text = clipboardText()).contains(QLatin1String("cat"));
        },
        sanitizers::hangBound(40000)))
        << text.toStdString();
    EXPECT_EQ(text, QStringLiteral("The cat sleeps in the house of my sister"));
    EXPECT_TRUE(sockets.isEmpty()) << "the program opened a network socket";
}
