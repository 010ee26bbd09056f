// The real program quits cleanly from whatever it is doing: a logout's SIGTERM or the tray's
// Quit (Ctrl+Q, as its row shows), with windows up, a recording running, a picker open or a
// save under way. Each row starts the program with a fresh profile, takes one capture, brings
// the program into the row's state by URL and synthetic input, and quits it.

#include "EndToEndFixture.h"
#include "support/TestHttpServer.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <csignal>
#include <iostream>
#include <memory>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

enum class State {
    idle,
    thumbnailPanel,
    settings,
    editorDrawing,
    pin,
    translationPanel,
    recording,
    delayedCountdown,
    regionPicker,
    scrollingCapture,
    updateWindow,
    setupWindow,
    framedSave,
    afterSelftest,
};

enum class Route { sigterm, quitCommand };

struct Row {
    State state;
    Route route;
};

const char *nameOf(State state)
{
    switch (state) {
    case State::idle:
        return "Idle";
    case State::thumbnailPanel:
        return "ThumbnailPanel";
    case State::settings:
        return "Settings";
    case State::editorDrawing:
        return "EditorDrawing";
    case State::pin:
        return "Pin";
    case State::translationPanel:
        return "TranslationPanel";
    case State::recording:
        return "Recording";
    case State::delayedCountdown:
        return "DelayedCountdown";
    case State::regionPicker:
        return "RegionPicker";
    case State::scrollingCapture:
        return "ScrollingCapture";
    case State::updateWindow:
        return "UpdateWindow";
    case State::setupWindow:
        return "SetupWindow";
    case State::framedSave:
        return "FramedSave";
    case State::afterSelftest:
        return "AfterSelftest";
    }
    return "?";
}

std::string nameOf(const Row &row)
{
    return std::string(nameOf(row.state)) +
           (row.route == Route::sigterm ? "_Sigterm" : "_QuitCommand");
}

void PrintTo(const Row &row, std::ostream *out)
{
    *out << nameOf(row);
}

// Longest a quit may take on a busy machine; the quit's own speed is the benchmark's.
constexpr int quitBoundMs = 15000;

// Keys for a display without XTEST: each goes as an event sent to the window that holds the
// keyboard, which is where a key typed now would go. (xdotool's --window turns to XTEST
// exactly when the window it is given holds the keyboard, and the key is lost then.)
class SentKeys {
public:
    explicit SentKeys(const QString &display)
        : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr), &xcb_disconnect)
    {
        if (xcb_connection_has_error(m_connection.get()) == 0)
            m_symbols.reset(xcb_key_symbols_alloc(m_connection.get()));
    }

    // The window that holds the keyboard; empty when none does or the display is gone.
    QString focus() const
    {
        if (!m_symbols)
            return {};
        xcb_connection_t *c = m_connection.get();
        const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
            xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
        return reply && reply->focus > XCB_INPUT_FOCUS_POINTER_ROOT ? QString::number(reply->focus)
                                                                    : QString();
    }

    // Ctrl and `key`, pressed and let go again, to `window`.
    void controlChord(const QString &window, xcb_keysym_t key)
    {
        const xcb_window_t target = window.toUInt();
        const uint8_t control = keycode(XK_Control_L);
        const uint8_t other = keycode(key);
        send(target, XCB_KEY_PRESS, control, 0);
        send(target, XCB_KEY_PRESS, other, XCB_MOD_MASK_CONTROL);
        send(target, XCB_KEY_RELEASE, other, XCB_MOD_MASK_CONTROL);
        send(target, XCB_KEY_RELEASE, control, XCB_MOD_MASK_CONTROL);
        free(xcb_get_input_focus_reply(m_connection.get(), xcb_get_input_focus(m_connection.get()),
                                       nullptr));
    }

private:
    uint8_t keycode(xcb_keysym_t symbol) const
    {
        const std::unique_ptr<xcb_keycode_t, decltype(&std::free)> codes(
            xcb_key_symbols_get_keycode(m_symbols.get(), symbol), &std::free);
        return codes ? codes.get()[0] : 0;
    }
    void send(xcb_window_t window, uint8_t type, uint8_t code, uint16_t state)
    {
        xcb_connection_t *c = m_connection.get();
        xcb_key_press_event_t event{};
        event.response_type = type;
        event.detail = code;
        event.time = XCB_CURRENT_TIME;
        event.root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        event.event = window;
        event.child = XCB_WINDOW_NONE;
        event.state = state;
        event.same_screen = 1;
        xcb_send_event(c, 1, window,
                       type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS
                                             : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char *>(&event));
    }

    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> m_connection;
    std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> m_symbols{
        nullptr, &xcb_key_symbols_free};
};

class QuitTableEndToEndTest : public EndToEndTest, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        m_channels = QProcess::SeparateChannels;
    }
    void TearDown() override
    {
        // A drag the row left held must not reach the next test.
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        EndToEndTest::TearDown();
        for (QProcess *other : {&m_page, &m_server}) {
            if (other->state() != QProcess::NotRunning) {
                other->kill();
                other->waitForFinished(5000);
            }
        }
        if (!m_ownDisplay.isEmpty()) {
            // A killed server leaves its lock and socket behind.
            QFile::remove(QStringLiteral("/tmp/.X%1-lock").arg(m_ownDisplay.mid(1)));
            QFile::remove(QStringLiteral("/tmp/.X11-unix/X%1").arg(m_ownDisplay.mid(1)));
        }
    }

    // An X server of the program's own without the XTEST extension, so the program lacks a
    // permission it needs and its setup window opens at the start.
    void startServerWithoutXTest()
    {
        m_server.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1920x1080x24",
                                                "-nolisten", "tcp", "-extension", "XTEST"});
        ASSERT_TRUE(m_server.waitForStarted(5000)) << "Xvfb is not installed";
        QByteArray number;
        ASSERT_TRUE(waitFor(
            [&] {
                number += m_server.readAllStandardOutput();
                return number.contains('\n');
            },
            10000))
            << "Xvfb never named its display";
        m_ownDisplay = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        m_environment.insert(QStringLiteral("DISPLAY"), m_ownDisplay);
    }

    // xdotool on the program's display.
    QString xdo(const QStringList &arguments) const { return xdotoolOn(m_ownDisplay, arguments); }

    QStringList ourWindows() const { return ourWindowsOn(m_ownDisplay); }
    // A window of ours that was not there before.
    QString newWindow(const QStringList &before, int ms = 15000) const
    {
        return newWindowOn(m_ownDisplay, before, ms);
    }

    QStringList pictures() const
    {
        return QDir(shotsFolder()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Time);
    }
    QStringList recordings() const
    {
        return QDir(recordingsFolder()).entryList({QStringLiteral("pelto-*.mp4")}, QDir::Files);
    }
    // Another program's window: a page of text, or a page that scrolls.
    void showOtherProgram(const QString &program, const QStringList &arguments)
    {
        m_page.start(program, arguments);
        ASSERT_TRUE(m_page.waitForStarted());
        const QString pid = QString::number(m_page.processId());
        ASSERT_TRUE(
            waitFor([&] { return !visibleWindows(QStringLiteral("--pid"), pid).isEmpty(); }, 10000))
            << "the other program never showed its window";
    }

    // Brings the running program into `state`; false (with a failure) when it never got there.
    void reach(State state)
    {
        const QStringList before = ourWindows();
        const auto opensWindow = [&](const QString &url) {
            ASSERT_EQ(launch({url}), 0);
            m_stateWindow = newWindow(before);
            ASSERT_FALSE(m_stateWindow.isEmpty()) << url.toStdString() << " showed nothing";
        };
        switch (state) {
        case State::idle:
            return;
        case State::thumbnailPanel:
            return opensWindow(QStringLiteral("vintrel://grab/fullscreen?then=thumbnail"));
        case State::settings:
            return opensWindow(QStringLiteral("vintrel://settings"));
        case State::pin:
            return opensWindow(QStringLiteral("vintrel://grab/fullscreen?then=pin"));
        case State::setupWindow:
            // Beside the panel, the setup window: the program's display lacks XTEST.
            ASSERT_TRUE(waitFor([&] { return ourWindows().size() >= 2; }, 15000))
                << "the setup window never opened";
            return;
        case State::updateWindow:
            // Beside the panel, the launch check of a fresh profile finds the newer build and
            // offers it.
            ASSERT_TRUE(waitFor([&] { return ourWindows().size() >= 2; }, 15000))
                << "the update window never opened: " << log().toStdString();
            return;
        case State::editorDrawing: {
            ASSERT_EQ(launch({QStringLiteral("vintrel://grab/fullscreen?then=edit")}), 0);
            const QString editor = newWindow(before);
            ASSERT_FALSE(editor.isEmpty()) << "the editor never opened";
            // The button stays down: the draft is still being drawn when the quit comes.
            const QPoint centre = frameOf(editor).center();
            xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y()),
                     "mousedown", "1"});
            for (int step = 1; step <= 4; ++step)
                xdotool({"mousemove", QString::number(centre.x() + step * 30),
                         QString::number(centre.y() + step * 20)});
            return;
        }
        case State::translationPanel: {
            showOtherProgram(testPaths::textPage(),
                             {"200", "200", "900", "200", QStringLiteral("Hola mundo")});
            ASSERT_EQ(launch({QStringLiteral("vintrel://translate")}), 0);
            ASSERT_TRUE(waitFor(overlayShown, 10000)) << "the area picker never showed";
            drag(QPoint(220, 220), QPoint(1080, 380));
            ASSERT_TRUE(waitFor([] { return !overlayShown(); }, 10000));
            ASSERT_FALSE(newWindow(before).isEmpty()) << "the translation panel never opened";
            return;
        }
        case State::recording:
            ASSERT_EQ(launch({QStringLiteral("vintrel://record/demo")}), 0);
            ASSERT_TRUE(waitFor([&] { return !recordings().isEmpty(); }, 20000))
                << "no recording was started";
            // Under way: the panel's title counts its seconds.
            ASSERT_TRUE(waitFor(
                [] {
                    return !visibleWindows(QStringLiteral("--name"),
                                           QStringLiteral("^Recording 0:0[1-9]"))
                                .isEmpty();
                },
                20000))
                << "the recording never got under way";
            return;
        case State::delayedCountdown:
            return opensWindow(QStringLiteral("vintrel://grab/delayed?seconds=60"));
        case State::regionPicker:
            ASSERT_EQ(launch({QStringLiteral("vintrel://grab/area")}), 0);
            ASSERT_TRUE(waitFor(overlayShown, 10000)) << "the area picker never showed";
            return;
        case State::scrollingCapture: {
            // A long page of stripes at (100, 150), 600 × 400, scrolled 40 rows a click, left
            // of where the panel stands: the panel the quit's launch brings forward must
            // neither come between the pointer and the page (the capture would end) nor stand
            // over the area (each page would hide it for its grab, and a key sent then is lost).
            showOtherProgram(testPaths::stripePage(), {"600", "400", "400", "40", "100", "150"});
            ASSERT_EQ(launch({QStringLiteral("vintrel://grab/scrolling")}), 0);
            ASSERT_TRUE(waitFor(overlayShown, 10000)) << "the area picker never showed";
            drag(QPoint(150, 200), QPoint(650, 500));
            // The pointer rests on the page, so the capture goes on scrolling it, page after
            // page, for some seconds: its panel shows while it runs.
            ASSERT_TRUE(waitFor(
                [&] {
                    const QStringList panel = visibleWindows(QStringLiteral("--name"),
                                                             QStringLiteral("^Scrolling capture$"));
                    m_stateWindow = panel.value(0);
                    return !panel.isEmpty();
                },
                15000))
                << "the scrolling capture never started";
            m_holds = [this] { return log().count("Captured") == 1; };
            return;
        }
        case State::afterSelftest:
            // The self-test's editing and exports ran inside the program and put its capture
            // back.
            ASSERT_EQ(launch({QStringLiteral("vintrel://selftest")}), 0);
            ASSERT_TRUE(waitFor(
                [&] { return QFileInfo::exists(path("state/Vintrel/Logs/selftest.json")); }, 30000))
                << "the self-test wrote no report";
            return;
        case State::framedSave:
            // Quit as soon as the capture is taken: its framed export is still being made.
            ASSERT_EQ(launch({QStringLiteral("vintrel://grab/fullscreen?then=save")}), 0);
            ASSERT_TRUE(waitFor([&] { return log().count("Captured") == 2; }, 15000))
                << "the second capture was never taken";
            return;
        }
    }

    void quit(Route route)
    {
        if (route == Route::sigterm) {
            expectStateHolds();
            ::kill(pid_t(m_first.processId()), SIGTERM);
            return;
        }
        // The tray's Quit: a launch brings the panel forward, as a click on the icon does, and
        // its Quit row's Ctrl+Q goes to whichever window of ours has the keyboard.
        ASSERT_EQ(launch({}), 0);
        if (!m_ownDisplay.isEmpty()) {
            // No window manager there: the program gives the keyboard to its panel itself.
            SentKeys keys(m_ownDisplay);
            QString focus;
            ASSERT_TRUE(waitFor([&] { return ourWindows().contains(focus = keys.focus()); }, 10000))
                << "no window of ours took the keyboard; it is with " << focus.toStdString();
            expectStateHolds();
            keys.controlChord(focus, XK_q);
            return;
        }
        QString active;
        ASSERT_TRUE(waitFor(
            [&] {
                return ourWindows().contains(active = xdo({QStringLiteral("getactivewindow")}));
            },
            10000))
            << "the panel the launch brought forward never took the keyboard; active: "
            << xdo({QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")})
                   .toStdString();
        expectStateHolds();
        xdo({QStringLiteral("key"), QStringLiteral("ctrl+q")});
    }

    // The row's state still stands as the quit comes: its window is on screen, and what ends
    // by itself has not ended.
    void expectStateHolds()
    {
        if (!m_stateWindow.isEmpty()) {
            ASSERT_TRUE(ourWindows().contains(m_stateWindow))
                << "the state ended before the quit: " << m_stateWindow.toStdString()
                << " is gone; windows of ours: " << ourWindows().join(u' ').toStdString()
                << "\nlog:\n"
                << log().toStdString();
        }
        if (m_holds) {
            ASSERT_TRUE(m_holds()) << "the state ended before the quit: " << log().toStdString();
        }
    }

    // The program's diagnostic log so far.
    QByteArray log() const
    {
        QByteArray text;
        const QDir logs(path("state/Vintrel/Logs"));
        for (const QString &name : logs.entryList({QStringLiteral("*.log")}, QDir::Files)) {
            QFile file(logs.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                text += file.readAll();
        }
        return text;
    }

    static nlohmann::json readJson(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        return nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    }

    // What a program that does not end is doing: its threads' stacks, its log, and where the
    // keyboard is.
    std::string whereItStands() const
    {
        QProcess gdb;
        gdb.start(QStringLiteral("gdb"), {"-p", QString::number(m_first.processId()), "-batch",
                                          "-ex", "thread apply all bt"});
        if (!gdb.waitForFinished(60000))
            gdb.kill();
        return gdb.readAllStandardOutput().toStdString() + "\nlog:\n" + log().toStdString() +
               "\nwindows of ours: " + ourWindows().join(u' ').toStdString() + "\nactive: " +
               xdo({QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")})
                   .toStdString();
    }

    QProcess m_page;
    QProcess m_server;
    QString m_ownDisplay;          // empty: the test's own display
    QString m_stateWindow;         // the window that shows the row's state, when one does
    std::function<bool()> m_holds; // whether a state that ends by itself still runs
};

} // namespace

TEST_P(QuitTableEndToEndTest, EndsWithStatusZeroNoWarningAndTheHistoryIntact)
{
    const Row row = GetParam();
    TestHttpServer feed;
    if (row.state == State::updateWindow) {
        feed.respond("/version.json",
                     TestHttpServer::Response::withBody(
                         "{\"version\": \"999.0\", \"url\": \"" +
                         feed.url("/Vintrel-999.0.zip").toString().toUtf8() + "\"}"));
        m_environment.insert(QStringLiteral("VINTREL_TEST_UPDATE_FEED"),
                             feed.url("/version.json").toString());
    }
    if (row.state == State::setupWindow) {
        startServerWithoutXTest();
        if (HasFatalFailure())
            return;
    }
    startProgram([&](PreferenceStore &store) {
        // The thumbnail panel stays until the quit rather than leaving after a few seconds.
        if (row.state == State::thumbnailPanel)
            store.setDouble(QStringLiteral("thumbnailTimeout"), 0);
    }); // saves into the test's folder

    // One capture first: the history it makes must come through the quit whole.
    ASSERT_EQ(launch({QStringLiteral("vintrel://grab/fullscreen?then=save")}), 0);
    ASSERT_FALSE(savedPicture().isNull()) << "the first capture was never saved";
    const QString index = path("data/Vintrel/History/index.json");
    ASSERT_TRUE(waitFor([&] { return readJson(index).is_array(); }, 10000));

    reach(row.state);
    if (HasFatalFailure())
        return;
    QElapsedTimer clock;
    clock.start();
    quit(row.route);
    if (HasFatalFailure())
        return;
    const bool ended = m_first.waitForFinished(quitBoundMs);
    if (!ended)
        std::cerr << whereItStands() << std::endl;
    ASSERT_TRUE(ended) << "still running " << quitBoundMs << " ms after the quit";
    EXPECT_EQ(m_first.exitStatus(), QProcess::NormalExit) << "the program crashed";
    EXPECT_EQ(m_first.exitCode(), 0);
    const QByteArray errors = m_first.readAllStandardError();
    for (const char *warning : {"QBasicTimer", "QObject::", "Destroyed while", "QThread"})
        EXPECT_FALSE(errors.contains(warning)) << errors.toStdString();

    // The history index and every capture in it, the last included, are whole.
    const nlohmann::json entries = readJson(index);
    ASSERT_TRUE(entries.is_array() && !entries.empty()) << "the history index was lost";
    for (const auto &entry : entries) {
        const QString id = QString::fromStdString(entry.value("id", std::string()));
        EXPECT_FALSE(QImage(path("data/Vintrel/History/") + id + ".png").isNull())
            << "capture " << id.toStdString() << " of the history is not a whole picture";
    }
    if (row.state == State::scrollingCapture) {
        // What the scrolling had stitched is kept, as a recording is: the first capture and
        // the stitched one, and the log names it.
        EXPECT_EQ(entries.size(), 2u) << log().toStdString();
        static const QRegularExpression kept(QStringLiteral(
            "Quitting ended a scrolling capture; what was stitched \\(\\d+×\\d+\\) is kept in "
            "the history"));
        EXPECT_TRUE(QString::fromUtf8(log()).contains(kept)) << log().toStdString();
    }
    // So is every picture saved, the one the quit caught being made included.
    const int expected = row.state == State::framedSave ? 2 : 1;
    EXPECT_EQ(pictures().size(), expected);
    for (const QString &name : pictures())
        EXPECT_FALSE(QImage(QDir(shotsFolder()).filePath(name)).isNull()) << name.toStdString();

    if (row.state == State::recording &&
        !QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty()) {
        // The recording ended as a stop ends it: a movie in the recordings folder.
        ASSERT_EQ(recordings().size(), 1) << log().toStdString();
        const nlohmann::json probed =
            probeMovie(QDir(recordingsFolder()).filePath(recordings().front()));
        ASSERT_TRUE(probed.is_object()) << "the recording is not a playable movie";
        ASSERT_EQ(probed["streams"].size(), 1u);
        EXPECT_GE(std::stoi(probed["streams"][0].value("nb_read_frames", std::string("0"))), 1);
    }
}

namespace {

std::vector<Row> everyRow()
{
    std::vector<Row> rows;
    for (const State state :
         {State::idle, State::thumbnailPanel, State::settings, State::editorDrawing, State::pin,
          State::translationPanel, State::recording, State::delayedCountdown, State::regionPicker,
          State::scrollingCapture, State::updateWindow, State::setupWindow, State::framedSave,
          State::afterSelftest})
        for (const Route route : {Route::sigterm, Route::quitCommand})
            rows.push_back({state, route});
    return rows;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(EveryState, QuitTableEndToEndTest, ::testing::ValuesIn(everyRow()),
                         [](const ::testing::TestParamInfo<Row> &info) {
                             return nameOf(info.param);
                         });
