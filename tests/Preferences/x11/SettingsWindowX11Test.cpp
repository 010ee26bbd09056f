#include "App/CapturePreferences.h"
#include "Design/Controls/PeltoButton.h"
#include "Design/SettingsKit/PeltoSettingsRow.h"
#include "Design/SettingsKit/PeltoSettingsSection.h"
#include "Platform/X11GlobalHotkeys.h"
#include "Preferences/CaptureSettingsPane.h"
#include "Preferences/GeneralSettings.h"
#include "Preferences/PermissionCoachOverlayController.h"
#include "Preferences/PreferencesView.h"
#include "Preferences/SettingsControls.h"
#include "Preferences/SettingsTabBar.h"
#include "Preferences/ShortcutRecorder.h"
#include "Preferences/ShortcutSettings.h"

#include "SetupFixture.h"
#include "support/StillScreen.h"
#include "support/WaitFor.h"
#include "support/X11Input.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>

#include <X11/keysym.h>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

// Asks the window manager to move or resize a window, as a user's drag would.
bool windowManager(const QString &command, const QWidget *window, int a, int b)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), {command, QString::number(window->winId()),
                                              QString::number(a), QString::number(b)});
    return process.waitForFinished(10000) && process.exitCode() == 0;
}

class SettingsWindowX11Test : public SettingsFixture {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
        QString failure;
        m_x = XcbConnection::open(&failure);
        if (!m_x)
            GTEST_SKIP() << failure.toStdString();
        m_input = std::make_unique<X11Input>(*m_x);
    }

    // A click of the user's mouse in the middle of `widget`.
    void clickAt(const QWidget *widget)
    {
        const QPoint at = widget->mapToGlobal(widget->rect().center());
        m_input->click(at.x(), at.y());
    }

    // The window on screen and active on `tab`.
    PreferencesView &open(const QString &tab)
    {
        m_settings->show(tab);
        EXPECT_TRUE(waitFor([&] { return m_settings->window()->isActiveWindow(); }));
        return *m_settings->view();
    }

    // Whether the X server shows the window `id`: mapped and viewable; a destroyed one is not.
    bool viewable(uint32_t id)
    {
        xcb_connection_t *c = m_x->get();
        const auto attributes = xcbAsk<xcb_get_window_attributes_reply_t>(
            c, xcb_get_window_attributes_reply, xcb_get_window_attributes(c, id));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }
    // Asks the window manager to close `window`, as its title bar's close button does.
    void closeByWindowManager(const QWidget *window)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = xcb_window_t(window->winId());
        message.type = m_x->atom("_NET_CLOSE_WINDOW");
        message.data.data32[1] = 2; // asked for by the user, through a pager or a button
        xcb_send_event(m_x->get(), 0, m_x->root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(m_x->get());
    }
    // Clicks the permission row's button of the page on screen and waits for the guide card;
    // its X window, 0 when it never shows.
    uint32_t startGuideFrom(PermissionTrailing *row)
    {
        if (!row)
            return 0;
        clickAt(row->button());
        if (!waitFor([&] { return m_coach->coaching().has_value(); }))
            return 0;
        // The card comes on the coach's first tick.
        m_scheduler->advance(PermissionCoach::tickSeconds);
        PermissionCoachOverlayController *overlay = m_coach->overlay();
        if (!overlay || !overlay->panel())
            return 0;
        const auto card = uint32_t(overlay->panel()->winId());
        return waitFor([&] { return viewable(card); }) ? card : 0;
    }

    // The child of the root that holds `window` (its frame, or itself without one), and where
    // the X server shows it.
    QRect shownFrame(uint32_t window)
    {
        xcb_connection_t *c = m_x->get();
        for (int depth = 0; depth < 16; ++depth) {
            const auto tree =
                xcbAsk<xcb_query_tree_reply_t>(c, xcb_query_tree_reply, xcb_query_tree(c, window));
            if (!tree || tree->parent == m_x->root() || tree->parent == XCB_NONE)
                break;
            window = tree->parent;
        }
        const auto geometry = xcbAsk<xcb_get_geometry_reply_t>(c, xcb_get_geometry_reply,
                                                               xcb_get_geometry(c, window));
        if (!geometry)
            return {};
        const int border = geometry->border_width;
        return QRect(geometry->x, geometry->y, geometry->width + 2 * border,
                     geometry->height + 2 * border);
    }

    // Where the X server shows the client area of `window`: the root point of its corner.
    QPoint clientCorner(uint32_t window)
    {
        xcb_connection_t *c = m_x->get();
        const auto place = xcbAsk<xcb_translate_coordinates_reply_t>(
            c, xcb_translate_coordinates_reply,
            xcb_translate_coordinates(c, window, m_x->root(), 0, 0));
        return place ? QPoint(place->dst_x, place->dst_y) : QPoint(-1, -1);
    }

    // The real X grabs: this process is one client, `other` another.
    ScopedShared<GlobalHotkeys, X11GlobalHotkeys> m_xHotkeys;
    std::unique_ptr<XcbConnection> m_x;
    std::unique_ptr<X11Input> m_input;
};

// An X server of the test's own with one screen of the size asked for and openbox managing it,
// for a case that must meet a real screen of that size; ended with the object.
class OwnScreen {
public:
    explicit OwnScreen(const QString &size)
    {
        m_server.start(QStringLiteral("Xvfb"),
                       {"-displayfd", "1", "-screen", "0", size + QStringLiteral("x24"),
                        "-nolisten", "tcp", "-noreset"});
        // The server writes its display number once it accepts connections.
        if (!m_server.waitForStarted() || !waitFor([&] { return m_server.canReadLine(); }, 20000))
            return;
        const QString display =
            QStringLiteral(":") + QString::fromLatin1(m_server.readLine()).trimmed();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        m_windowManager.setProcessEnvironment(environment);
        m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!m_windowManager.waitForStarted())
            return;
        // A window manager announces itself through this root property once it manages.
        const bool managed = waitFor(
            [&] {
                QProcess xprop;
                xprop.start(QStringLiteral("xprop"),
                            {"-display", display, "-root", "_NET_SUPPORTING_WM_CHECK"});
                return xprop.waitForFinished(10000) &&
                       xprop.readAllStandardOutput().contains("window id");
            },
            20000);
        if (managed)
            m_display = display;
    }
    ~OwnScreen()
    {
        for (QProcess *process : {&m_windowManager, &m_server}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(10000)) {
                process->kill();
                process->waitForFinished();
            }
        }
        if (const QString number = m_display.mid(1); !number.isEmpty()) {
            // A killed server leaves its lock and socket behind.
            QFile::remove(QStringLiteral("/tmp/.X%1-lock").arg(number));
            QFile::remove(QStringLiteral("/tmp/.X11-unix/X%1").arg(number));
        }
    }
    OwnScreen(const OwnScreen &) = delete;
    OwnScreen &operator=(const OwnScreen &) = delete;

    // ":12"; empty when the server or openbox never came up.
    QString display() const { return m_display; }

private:
    QProcess m_server;
    QProcess m_windowManager;
    QString m_display;
};

// Set in the copy of this program that runs a case on a screen of its own.
constexpr char onOwnScreen[] = "VINTREL_TEST_ON_OWN_SCREEN";

// Runs the test that calls it again, alone, in a copy of this program on `screen`; its output,
// and whether it passed.
std::pair<bool, QString> runAgainOn(const OwnScreen &screen)
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), screen.display());
    environment.insert(QString::fromLatin1(onOwnScreen), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name()))});
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    // Passed, not skipped.
    return {child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                output.contains(QLatin1String("[  PASSED  ] 1 test")),
            output};
}

// What of `pane` the user works, as the X server shows it: its buttons, switches, pop-ups and
// fields, and the value or badge that ends each row, each cut to what its scrolling view shows.
std::vector<QRect> controlsShown(const QWidget &pane)
{
    std::vector<QRect> controls;
    std::vector<const QWidget *> widgets;
    for (const QWidget *widget : pane.findChildren<QWidget *>())
        if (const auto *row = dynamic_cast<const PeltoSettingsRow *>(widget))
            widgets.push_back(row->trailing());
    for (const QWidget *widget : pane.findChildren<QWidget *>())
        if (qobject_cast<const QAbstractButton *>(widget) ||
            qobject_cast<const QComboBox *>(widget) || qobject_cast<const QLineEdit *>(widget) ||
            qobject_cast<const QAbstractSpinBox *>(widget) ||
            qobject_cast<const QAbstractSlider *>(widget))
            widgets.push_back(widget);
    for (const QWidget *widget : widgets) {
        if (!widget || !widget->isVisible())
            continue;
        const QRect shown = widget->visibleRegion().boundingRect();
        if (!shown.isEmpty())
            controls.emplace_back(widget->mapToGlobal(shown.topLeft()), shown.size());
    }
    return controls;
}

} // namespace

TEST_F(SettingsWindowX11Test, OpensOnEachTabCentredOnceAndNeverBelowItsMinimum)
{
    for (const PreferenceTab tab : allCases<PreferenceTab>()) {
        PreferencesView &view = open(preferenceTabs::id(tab));
        EXPECT_EQ(view.tab(), tab);
        m_settings->window()->close();
        EXPECT_FALSE(m_coordinator->isRegular());
    }
    QWidget *window = m_settings->window();
    m_settings->show(std::nullopt);
    ASSERT_TRUE(waitFor([&] { return window->isActiveWindow(); }));
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_LE(std::abs(window->frameGeometry().center().x() - screen.center().x()), 40);

    // The window manager's resize is held at the minimum size.
    ASSERT_TRUE(windowManager(QStringLiteral("windowsize"), window, 300, 200));
    waitFor([] { return false; }, 300);
    EXPECT_GE(window->width(), 620);
    EXPECT_GE(window->height(), 520);

    // Moved by the user, the window stays there when it opens again.
    ASSERT_TRUE(windowManager(QStringLiteral("windowmove"), window, 40, 30));
    ASSERT_TRUE(waitFor([&] { return window->geometry().topLeft() != QPoint(); }));
    const QPoint moved = window->pos();
    window->close();
    m_settings->show(QStringLiteral("about"));
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); }));
    waitFor([] { return false; }, 200);
    EXPECT_EQ(window->pos(), moved);
}

TEST_F(SettingsWindowX11Test, TabButtonsSlideToTheirPages)
{
    PreferencesView &view = open(QStringLiteral("general"));
    for (const PreferenceTab tab : {PreferenceTab::about, PreferenceTab::capture,
                                    PreferenceTab::shortcuts, PreferenceTab::general}) {
        clickAt(
            view.tabBar()->findChild<QWidget *>(QStringLiteral("tab.") + preferenceTabs::id(tab)));
        ASSERT_TRUE(waitFor([&] { return view.tab() == tab && !view.isSliding(); }));
        EXPECT_EQ(view.page()->x(), 0);
    }
}

TEST_F(SettingsWindowX11Test, AShortcutAnotherClientHoldsIsMarkedAndRecordedKeysAreStored)
{
    X11GlobalHotkeys other;
    // Ctrl+Alt+Shift+5, the window capture's default, at X key 14.
    ASSERT_TRUE(other.grab(7, 14, GlobalHotkeys::ctrl | GlobalHotkeys::alt | GlobalHotkeys::shift));
    m_hotkeyCenter->install();
    PreferencesView &view = open(QStringLiteral("shortcuts"));
    auto *page = qobject_cast<ShortcutSettings *>(view.page());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->recorder(HotkeyAction::window)->isConflicted());
    EXPECT_FALSE(page->recorder(HotkeyAction::region)->isConflicted());

    // The user records Ctrl+Alt+N for the text command.
    ShortcutRecorder *ocr = page->recorder(HotkeyAction::ocr);
    clickAt(ocr);
    ASSERT_TRUE(waitFor([&] { return ocr->isRecording(); }));
    m_input->chord({XK_Control_L, XK_Alt_L, XK_n});
    ASSERT_TRUE(waitFor([&] { return !ocr->isRecording(); }));
    EXPECT_EQ(CapturePreferences::hotkey(QStringLiteral("ocr")),
              (KeyCombo{45, KeyCombo::commandBit | KeyCombo::optionBit}));
    EXPECT_EQ(ocr->text(), QStringLiteral("Ctrl+Alt+N"));

    // Backspace on the marked row switches it off and the mark goes.
    ShortcutRecorder *window = page->recorder(HotkeyAction::window);
    clickAt(window);
    ASSERT_TRUE(waitFor([&] { return window->isRecording(); }));
    m_input->chord({XK_BackSpace});
    ASSERT_TRUE(waitFor([&] { return !window->isRecording(); }));
    EXPECT_TRUE(CapturePreferences::isHotkeyDisabled(QStringLiteral("window")));
    EXPECT_FALSE(window->isConflicted());

    // Esc leaves the row as it was.
    clickAt(ocr);
    ASSERT_TRUE(waitFor([&] { return ocr->isRecording(); }));
    m_input->chord({XK_Escape});
    ASSERT_TRUE(waitFor([&] { return !ocr->isRecording(); }));
    EXPECT_EQ(ocr->text(), QStringLiteral("Ctrl+Alt+N"));

    // Restore defaults brings the held default back, marked again.
    clickAt(page->restoreButton());
    ASSERT_TRUE(waitFor([&] { return window->isConflicted(); }));
    m_settings->window()->close();
}

// The guide card belongs to the pane that started it and to the Settings window: changing the
// pane takes it away, Esc closes it as its close button does, and it never floats on alone
// once Settings is closed.
TEST_F(SettingsWindowX11Test, TheGuideCardGoesWithItsPaneAndItsWindowAndWithEsc)
{
    PreferencesView &view = open(QStringLiteral("general"));
    const auto row = [&]() -> PermissionTrailing * {
        auto *general = qobject_cast<GeneralSettings *>(view.page());
        return general ? general->screenRecording() : nullptr;
    };

    // Another pane.
    uint32_t card = startGuideFrom(row());
    ASSERT_NE(card, 0u) << "no guide card";
    clickAt(view.tabBar()->findChild<QWidget *>(QStringLiteral("tab.capture")));
    ASSERT_TRUE(waitFor([&] { return view.tab() == PreferenceTab::capture; }));
    EXPECT_TRUE(waitFor([&] { return !viewable(card); })) << "the card outlived its pane";
    EXPECT_FALSE(m_coach->coaching());

    // Esc, while the window's own controls have the keyboard.
    clickAt(view.tabBar()->findChild<QWidget *>(QStringLiteral("tab.general")));
    ASSERT_TRUE(waitFor([&] { return view.tab() == PreferenceTab::general && !view.isSliding(); }));
    card = startGuideFrom(row());
    ASSERT_NE(card, 0u) << "no guide card the second time";
    ASSERT_TRUE(waitFor([&] { return m_settings->window()->isActiveWindow(); }));
    m_input->chord({XK_Escape});
    EXPECT_TRUE(waitFor([&] { return !viewable(card); })) << "Esc left the card";
    EXPECT_TRUE(m_coach->userDismissed());
    EXPECT_TRUE(m_settings->window()->isVisible()) << "Esc closed Settings with the card";

    // A grab hides our windows for a moment, Settings among them: that closes nothing.
    card = startGuideFrom(row());
    ASSERT_NE(card, 0u) << "no guide card the third time";
    QWindow *settings = m_settings->window()->windowHandle();
    settings->hide();
    ASSERT_TRUE(waitFor([&] { return !viewable(uint32_t(settings->winId())); }));
    settings->show();
    ASSERT_TRUE(waitFor([&] { return viewable(uint32_t(settings->winId())); }));
    EXPECT_TRUE(m_coach->coaching());
    EXPECT_TRUE(viewable(card));

    // Settings closed by the window manager, as its close button does.
    closeByWindowManager(m_settings->window());
    ASSERT_TRUE(waitFor([&] { return !m_settings->window()->isVisible(); }));
    EXPECT_TRUE(waitFor([&] { return !viewable(card); })) << "the card floats on alone";
    EXPECT_FALSE(m_coach->coaching());
}

// With no desktop settings program to point into, the guide card keeps Settings in sight: it
// stands beside the window where the screen has room for it, else where it covers nothing the
// window shows. Settings opens centred on a 1920x1080 screen and on a 1280x800 one; the places
// are those the X server shows the windows at.
TEST_F(SettingsWindowX11Test, TheGuideCardStandsBesideSettingsOrWhereItCoversNothingItShows)
{
    struct Case {
        QSize screen;
        bool roomBeside;
    };
    for (const Case &c : {Case{{1920, 1080}, true}, Case{{1280, 800}, false}}) {
        SCOPED_TRACE(c.screen.width());
        const QSize server = QGuiApplication::primaryScreen()->size();
        if (server.width() < c.screen.width() || server.height() < c.screen.height()) {
            ADD_FAILURE() << "the X server's screen is smaller than the case's";
            continue;
        }
        // The program's screen, and Settings centred on it as it opens there.
        m_display->screenList = {screen(1, Rect(0, 0, c.screen.width(), c.screen.height()), true)};
        PreferencesView &view = open(QStringLiteral("general"));
        QWidget *window = m_settings->window();
        QRect centred(QPoint(), window->frameGeometry().size());
        centred.moveCenter(QRect(QPoint(), c.screen).center());
        const QPoint target(std::max(centred.x(), 0), std::max(centred.y(), 0));
        window->move(target);
        const uint32_t settingsId = uint32_t(window->winId());
        // Moved as the server shows it, and as the program knows it, down to where its
        // controls are: a click aimed by a stale place would miss the button.
        ASSERT_TRUE(waitFor([&] {
            return shownFrame(settingsId).topLeft() == target &&
                   window->frameGeometry().topLeft() == target &&
                   window->mapToGlobal(QPoint()) == clientCorner(settingsId);
        })) << "Settings never moved to "
            << target.x() << "," << target.y() << ": shown at " << shownFrame(settingsId).x() << ","
            << shownFrame(settingsId).y() << ", known at " << window->frameGeometry().x() << ","
            << window->frameGeometry().y();
        ASSERT_TRUE(waitFor([&] { return window->isActiveWindow() && !view.isSliding(); }));

        auto *general = qobject_cast<GeneralSettings *>(view.page());
        const uint32_t card = startGuideFrom(general ? general->screenRecording() : nullptr);
        ASSERT_NE(card, 0u) << "no guide card";
        const QRect settings = shownFrame(settingsId);
        const QRect shown = shownFrame(card);
        if (const QByteArray dir = qgetenv("VINTREL_TEST_SHOTS"); !dir.isEmpty())
            stillScreenArea(QRect(QPoint(), c.screen))
                .save(QString::fromLocal8Bit(dir) +
                      QStringLiteral("/guide-%1.png").arg(c.screen.width()));
        EXPECT_TRUE(QRect(QPoint(), c.screen).contains(shown))
            << "the card leaves the screen at " << shown.x() << "," << shown.y();
        if (c.roomBeside) {
            EXPECT_FALSE(shown.intersects(settings))
                << "the card stands " << shown.intersected(settings).height() << " high over "
                << "Settings";
        }
        // What Settings shows: its tabs and its sections, their titles and rows.
        for (const QWidget *part : window->findChildren<QWidget *>()) {
            if (!part->isVisible() || !(dynamic_cast<const SettingsTabBar *>(part) ||
                                        dynamic_cast<const PeltoSettingsSection *>(part)))
                continue;
            const QRect area(part->mapToGlobal(QPoint()), part->size());
            EXPECT_FALSE(shown.intersects(area))
                << "the card covers Settings at " << area.x() << "," << area.y() << " "
                << area.width() << "x" << area.height();
        }
        m_coach->stop();
        window->close();
        drainEvents();
    }
}

// The guide card started from the Capture pane scrolled to its end (Accessibility, "Show
// guide…") covers none of the controls that pane shows, on this server's screen and on a real
// 1280x800 one where Settings, opened fresh and centred, leaves no room beside it; where the
// screen has room, it stands beside Settings. Scrolled back part of the way, it covers none still.
TEST_F(SettingsWindowX11Test, TheGuideCardCoversNoControlOfThePaneScrolledToItsEnd)
{
    if (!qEnvironmentVariableIsSet(onOwnScreen)) {
        const OwnScreen small(QStringLiteral("1280x800"));
        ASSERT_FALSE(small.display().isEmpty()) << "no X server of 1280x800 with openbox";
        const auto [passed, output] = runAgainOn(small);
        EXPECT_TRUE(passed) << "on a 1280x800 screen:\n" << output.toStdString();
    }
    const QRect onScreen = QGuiApplication::primaryScreen()->geometry();
    SCOPED_TRACE(onScreen.width());
    m_display->screenList = {screen(1, Rect(0, 0, onScreen.width(), onScreen.height()), true)};
    PreferencesView &view = open(QStringLiteral("capture"));
    QWidget *window = m_settings->window();
    const uint32_t settingsId = uint32_t(window->winId());
    // Placed by the window manager, and known so to the program down to its controls.
    ASSERT_TRUE(waitFor([&] {
        return !view.isSliding() && shownFrame(settingsId) == window->frameGeometry() &&
               window->mapToGlobal(QPoint()) == clientCorner(settingsId);
    }));
    auto *pane = qobject_cast<CaptureSettingsPane *>(view.page());
    ASSERT_NE(pane, nullptr);

    // Scrolled to its end by the wheel over the pane.
    QScrollBar *scroll = pane->verticalScrollBar();
    const QPoint middle = pane->mapToGlobal(pane->rect().center());
    for (int click = 0; click < 80 && scroll->value() < scroll->maximum(); ++click) {
        const int before = scroll->value();
        m_input->click(middle.x(), middle.y(), 5);
        waitFor([&] { return scroll->value() != before; }, 2000);
    }
    ASSERT_GT(scroll->maximum(), 0) << "the pane has nothing to scroll";
    ASSERT_EQ(scroll->value(), scroll->maximum());

    const uint32_t card = startGuideFrom(pane->accessibility());
    ASSERT_NE(card, 0u) << "no guide card";
    // Where the card stands after a few of the coach's ticks, as the X server shows it.
    const auto cardAfterTicks = [&] {
        for (int tick = 0; tick < 3; ++tick) {
            m_scheduler->advance(PermissionCoach::tickSeconds);
            drainEvents();
        }
        QRect shown;
        EXPECT_TRUE(waitFor([&] {
            shown = shownFrame(card);
            return shown.topLeft() == m_coach->overlay()->panel()->geometry().topLeft();
        }));
        return shown;
    };
    // At the pane's end, then scrolled back up part of the way by the wheel.
    for (const int wheelUp : {0, 4}) {
        SCOPED_TRACE(wheelUp);
        for (int click = 0; click < wheelUp; ++click) {
            const int before = scroll->value();
            m_input->click(middle.x(), middle.y(), 4);
            waitFor([&] { return scroll->value() != before; }, 2000);
        }
        ASSERT_TRUE(m_coach->coaching());
        const QRect settings = shownFrame(settingsId);
        const QRect shown = cardAfterTicks();
        if (const QByteArray dir = qgetenv("VINTREL_TEST_SHOTS"); !dir.isEmpty() && !wheelUp)
            stillScreenArea(onScreen).save(
                QString::fromLocal8Bit(dir) +
                QStringLiteral("/guide-capture-%1.png").arg(onScreen.width()));

        EXPECT_TRUE(onScreen.contains(shown))
            << "the card leaves the screen at " << shown.x() << "," << shown.y();
        for (const QRect &control : controlsShown(*window)) {
            EXPECT_FALSE(shown.intersects(control))
                << "the card at " << shown.x() << "," << shown.y() << " covers a control at "
                << control.x() << "," << control.y() << " " << control.width() << "x"
                << control.height();
        }
        // Room for it and a gap of 8 beside Settings: it stands there.
        if (onScreen.width() - settings.right() - 1 >= 8 + shown.width() + 8) {
            EXPECT_FALSE(shown.intersects(settings)) << "the card stands over Settings";
        }
    }
    m_coach->stop();
    window->close();
    drainEvents();
}
