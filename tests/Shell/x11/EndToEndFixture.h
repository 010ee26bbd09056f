#pragma once

// The real program under the test's X server, in a private XDG sandbox, driven as a user
// would: launches from a terminal, URLs, keys and pointer through xdotool, the clipboard
// through xclip.

#include "Foundation/PreferenceStore.h"
#include "Intelligence/Recognition/OCRService.h"
#include "support/TestPaths.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>

namespace vintrel::testing {

// How long a quit may take before a test calls it hung, on a busy machine.
inline constexpr int quitHangBoundMs = 15000;

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        startProgram();
    }

    void TearDown() override
    {
        if (m_first.state() != QProcess::NotRunning) {
            m_first.terminate();
            if (!m_first.waitForFinished(10000))
                m_first.kill();
        }
    }

    // Writes the user's settings before the program starts, as a returning user has them.
    void startProgram(const std::function<void(PreferenceStore &)> &settings = {})
    {
        prepareProfile(settings);
        m_first.setProcessEnvironment(m_env);
        m_first.setProcessChannelMode(m_channels);
        m_first.start(testPaths::program(), {});
        ASSERT_TRUE(m_first.waitForStarted());
        ASSERT_TRUE(waitFor([&] { return !socketFiles().isEmpty(); }, 20000))
            << "the program never opened its socket";
    }

    // The sandbox's folders and m_env, with the settings written, and nothing started.
    void prepareProfile(const std::function<void(PreferenceStore &)> &settings = {})
    {
        QDir root(m_sandbox.path());
        m_env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"home", "config", "data", "state", "cache", "run", "shots"})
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
        m_env.insert(m_environment);
        if (settings) {
            PreferenceStore store(root.filePath("config/Vintrel/preferences.json"));
            store.setString(QStringLiteral("screenshotsFolder"), shotsFolder());
            settings(store);
            store.flush();
        }
    }

    QString path(const char *relative) const { return m_sandbox.filePath(relative); }
    QString shotsFolder() const { return m_sandbox.filePath("shots"); }

    // The program's private runtime folder: its socket and temporary files.
    QString runtimeFolder() const { return m_sandbox.filePath("run/vintrel"); }
    // Where recordings and their exports wait for the user.
    QString recordingsFolder() const { return m_sandbox.filePath("cache/Vintrel/Recordings"); }

    // The lines of the program's diagnostic log that contain `text`.
    QStringList logLinesWith(const QString &text) const
    {
        QStringList found;
        QDirIterator logs(path("state/Vintrel/Logs"), {QStringLiteral("*.log")}, QDir::Files);
        while (logs.hasNext()) {
            QFile log(logs.next());
            if (!log.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &line : log.readAll().split('\n')) {
                if (QString::fromUtf8(line).contains(text))
                    found << QString::fromUtf8(line);
            }
        }
        return found;
    }

    QStringList socketFiles() const
    {
        return QDir(runtimeFolder()).entryList({QStringLiteral("instance-*.socket")}, QDir::System);
    }

    // Runs a second launch to its end; its exit status.
    int launch(const QStringList &arguments)
    {
        QProcess second;
        second.setProcessEnvironment(m_env);
        second.start(testPaths::program(), arguments);
        if (!second.waitForFinished(20000)) {
            second.kill();
            return -1;
        }
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }

    // The one picture saved into the screenshots folder, once it is whole; null when none came.
    QImage savedPicture(int ms = 20000) const
    {
        QImage picture;
        waitFor(
            [&] {
                const QStringList names = QDir(shotsFolder()).entryList({"*.png"}, QDir::Files);
                return names.size() == 1 &&
                       picture.load(QDir(shotsFolder()).filePath(names.front()));
            },
            ms);
        return picture;
    }

    static QString run(const QString &program, const QStringList &arguments,
                       QByteArray *bytes = nullptr)
    {
        QProcess tool;
        tool.start(program, arguments);
        if (!tool.waitForFinished(5000))
            tool.kill();
        const QByteArray out = tool.readAllStandardOutput();
        if (bytes)
            *bytes = out;
        return QString::fromUtf8(out).trimmed();
    }
    // What FFmpeg's own prober reads of the movie at `path` (streams with their frames
    // counted, and the format); null when it cannot read it.
    static nlohmann::json probeMovie(const QString &path)
    {
        QProcess ffprobe;
        ffprobe.start(QStringLiteral("ffprobe"),
                      {QStringLiteral("-v"), QStringLiteral("error"),
                       QStringLiteral("-count_frames"), QStringLiteral("-show_streams"),
                       QStringLiteral("-show_format"), QStringLiteral("-of"),
                       QStringLiteral("json"), path});
        if (!ffprobe.waitForFinished(30000) || ffprobe.exitCode() != 0)
            return nullptr;
        return nlohmann::json::parse(ffprobe.readAllStandardOutput().toStdString(), nullptr, false);
    }
    static QString xdotool(const QStringList &arguments) { return xdotoolOn({}, arguments); }
    // xdotool on `display`; empty: the test's own. A search reads the window tree one window
    // at a time, and a window that goes meanwhile (a frame the window manager drops as a window
    // of ours hides for a grab) ends it with an X error and nothing found: it reads again then.
    static QString xdotoolOn(const QString &display, const QStringList &arguments)
    {
        const bool search = arguments.value(0) == QLatin1String("search");
        for (int attempt = 1;; ++attempt) {
            QProcess tool;
            if (!display.isEmpty()) {
                QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                environment.insert(QStringLiteral("DISPLAY"), display);
                tool.setProcessEnvironment(environment);
            }
            tool.start(QStringLiteral("xdotool"), arguments);
            if (!tool.waitForFinished(5000))
                tool.kill();
            if (search && attempt < 10 &&
                tool.readAllStandardError().contains("X Error of failed request"))
                continue;
            return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
        }
    }
    // What another client reads from the clipboard as `type`.
    static QByteArray clipboard(const QString &type)
    {
        QByteArray bytes;
        run(QStringLiteral("xclip"),
            {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), type,
             QStringLiteral("-o")},
            &bytes);
        return bytes;
    }
    // Drags with the left button from `from` to `to` in steps, as a hand would.
    static void drag(QPoint from, QPoint to)
    {
        xdotool(
            {"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"});
        for (int step = 1; step <= 4; ++step) {
            const QPoint at = from + (to - from) * step / 4;
            xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
        }
        xdotool({"mouseup", "1"});
    }

    // Starts an X server of the test's own, Xvfb with one screen of `size` ("1280x800") and
    // `more` arguments, on a display it picks itself; the display's name (":12") once it
    // accepts connections, empty when it never does.
    static QString startXServer(QProcess &server, const QString &size, const QStringList &more = {})
    {
        server.start(QStringLiteral("Xvfb"),
                     QStringList{"-displayfd", "1", "-screen", "0", size + QStringLiteral("x24"),
                                 "-nolisten", "tcp"} +
                         more);
        // The server writes its display number once it accepts connections.
        if (!server.waitForStarted() || !waitFor([&] { return server.canReadLine(); }, 20000))
            return {};
        return QStringLiteral(":") + QString::fromLatin1(server.readLine()).trimmed();
    }
    // The program's visible windows on `display` (empty: the test's own).
    static QStringList ourWindowsOn(const QString &display)
    {
        return xdotoolOn(display, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                   QStringLiteral("--classname"), QStringLiteral("^vintrel$")})
            .split(u'\n', Qt::SkipEmptyParts);
    }
    // A window of ours on `display` that was not among `before`; empty when none shows within
    // `ms`.
    static QString newWindowOn(const QString &display, const QStringList &before, int ms = 15000)
    {
        QString found;
        waitFor(
            [&] {
                for (const QString &id : ourWindowsOn(display))
                    if (!before.contains(id))
                        return found = id, true;
                return false;
            },
            ms);
        return found;
    }

    static QStringList visibleWindows(const QString &how, const QString &pattern)
    {
        return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), how, pattern})
            .split(u'\n', Qt::SkipEmptyParts);
    }
    static bool windowTitled(const QString &title)
    {
        return !visibleWindows(QStringLiteral("--name"), QStringLiteral("^%1$").arg(title))
                    .isEmpty();
    }
    static QRect frameOf(const QString &id)
    {
        QRect frame;
        const QString shell =
            xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
        for (const QString &line : shell.split(u'\n')) {
            const QString value = line.section(u'=', 1);
            if (line.startsWith(QLatin1String("X=")))
                frame.moveLeft(value.toInt());
            else if (line.startsWith(QLatin1String("Y=")))
                frame.moveTop(value.toInt());
            else if (line.startsWith(QLatin1String("WIDTH=")))
                frame.setWidth(value.toInt());
            else if (line.startsWith(QLatin1String("HEIGHT=")))
                frame.setHeight(value.toInt());
        }
        return frame;
    }
    // Where the client area of window `id` lies on the root window, as xwininfo tells it (under
    // a window manager's frame, xdotool tells a place off by the frame's decorations).
    static QRect clientArea(const QString &id)
    {
        QRect area;
        for (const QString &line :
             run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}).split(u'\n')) {
            const QString value = line.section(u':', 1).trimmed();
            if (line.contains(QLatin1String("Absolute upper-left X")))
                area.moveLeft(value.toInt());
            else if (line.contains(QLatin1String("Absolute upper-left Y")))
                area.moveTop(value.toInt());
            else if (line.trimmed().startsWith(QLatin1String("Width:")))
                area.setWidth(value.toInt());
            else if (line.trimmed().startsWith(QLatin1String("Height:")))
                area.setHeight(value.toInt());
        }
        return area;
    }
    // What window `id` takes on the screen, the window manager's decorations around it included
    // (as it announces them in _NET_FRAME_EXTENTS).
    static QRect decoratedArea(const QString &id)
    {
        const QStringList extents = run(QStringLiteral("xprop"), {"-id", id, "_NET_FRAME_EXTENTS"})
                                        .section(u'=', 1)
                                        .split(u',', Qt::SkipEmptyParts);
        const QRect client = clientArea(id);
        if (extents.size() != 4)
            return client;
        // Left, right, top, bottom.
        return client.adjusted(-extents[0].trimmed().toInt(), -extents[2].trimmed().toInt(),
                               extents[1].trimmed().toInt(), extents[3].trimmed().toInt());
    }
    // The state the window manager gives window `id`: "Normal", "Iconic" (minimised), or
    // empty while it does not manage it.
    static QString windowState(const QString &id)
    {
        const QString state = run(QStringLiteral("xprop"), {"-id", id, "WM_STATE"});
        return state.section(QLatin1String("window state:"), 1).section(u'\n', 0, 0).trimmed();
    }
    // Whether the window manager says window `id` shows nothing on screen (_NET_WM_STATE_HIDDEN,
    // as for a minimised window).
    static bool stateHidden(const QString &id)
    {
        return run(QStringLiteral("xprop"), {"-id", id, "_NET_WM_STATE"})
            .contains(QLatin1String("_NET_WM_STATE_HIDDEN"));
    }
    // The on-screen frames of the program's visible windows.
    static QList<QRect> windowFrames()
    {
        QList<QRect> frames;
        for (const QString &id : visibleWindows(QStringLiteral("--classname"), "^vintrel$"))
            frames << frameOf(id);
        return frames;
    }
    // The first visible window of ours titled exactly `title`, once one shows within `ms`;
    // empty when none does.
    static QString windowTitledId(const QString &title, int ms = 10000)
    {
        QString id;
        waitFor(
            [&] {
                const QStringList ids =
                    visibleWindows(QStringLiteral("--name"), QStringLiteral("^%1$").arg(title));
                return !ids.isEmpty() && (id = ids.front(), true);
            },
            ms);
        return id;
    }
    // What `frame` of the screen shows, as the X server has it now: grabbed, enlarged three
    // times for the recogniser, and read as text on one line; empty when nothing is read.
    // With `ink`, each pixel is drawn as dark as `ink` says it is ink (0 none, 255 all), black
    // on white, so that what shows faintly through a translucent note misleads no reading and
    // the glyphs keep their smoothed edges, which a cut at one threshold would thin.
    static QString screenText(const QRect &frame,
                              const std::function<int(const QColor &)> &ink = {})
    {
        QImage grabbed = QGuiApplication::primaryScreen()
                             ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
        if (ink) {
            for (int y = 0; y < grabbed.height(); ++y)
                for (int x = 0; x < grabbed.width(); ++x) {
                    const int paper = 255 - std::clamp(ink(grabbed.pixelColor(x, y)), 0, 255);
                    grabbed.setPixel(x, y, qRgb(paper, paper, paper));
                }
        }
        return recognizedText(
            grabbed.scaled(frame.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    static QString recognizedText(const QImage &picture)
    {
        std::optional<Result<QString, OCRError>> text;
        QObject context;
        OCRService::recognize(Image::fromQImage(picture), &context,
                              [&](Result<QString, OCRError> result) { text = std::move(result); });
        if (!waitFor([&] { return text.has_value(); }, 20000) || !*text)
            return {};
        return text->value().simplified();
    }

    // What a launch that cannot go on tells the user: its exit status and standard error, and
    // the text of the notice it shows, read from the screen until it holds `expected` (the
    // notice may show before it is drawn) before a click takes the notice away; empty when no
    // notice shows. `launch` is started and keeps its channels apart.
    struct Refusal {
        int status = -1;
        QString errors;
        QString notice;
    };
    static Refusal refusalOf(QProcess &launch, const QString &expected)
    {
        Refusal refusal;
        const QString notice = windowTitledId(QStringLiteral("Notice"), 20000);
        if (!notice.isEmpty()) {
            const QRect frame = frameOf(notice);
            waitFor([&] { return (refusal.notice = screenText(frame)).contains(expected); }, 10000);
            xdotool({"mousemove", QString::number(frame.center().x()),
                     QString::number(frame.center().y()), "click", "1"});
        }
        // It may have ended while the notice was looked for.
        if (launch.state() != QProcess::NotRunning && !launch.waitForFinished(quitHangBoundMs)) {
            launch.kill();
            launch.waitForFinished(5000);
            return refusal;
        }
        if (launch.exitStatus() == QProcess::NormalExit)
            refusal.status = launch.exitCode();
        refusal.errors = QString::fromLocal8Bit(launch.readAllStandardError());
        return refusal;
    }

    // The region picker covers the whole screen while it waits for a drag.
    static bool overlayShown()
    {
        for (const QRect &frame : windowFrames())
            if (frame.width() >= 1920 && frame.height() >= 1080)
                return true;
        return false;
    }

    QTemporaryDir m_sandbox;
    // Set before startProgram: what the program's environment has beyond the test's own.
    QProcessEnvironment m_environment;
    QProcessEnvironment m_env;
    QProcess m_first;
    // What becomes of the program's output; a test that reads its errors keeps them apart.
    QProcess::ProcessChannelMode m_channels = QProcess::ForwardedErrorChannel;
};

} // namespace vintrel::testing
