#include "App/CapturePreferences.h"
#include "Platform/X11GlobalHotkeys.h"
#include "Preferences/PreferencesView.h"
#include "Preferences/SettingsTabBar.h"
#include "Preferences/ShortcutRecorder.h"
#include "Preferences/ShortcutSettings.h"

#include "SettingsFixture.h"
#include "support/WaitFor.h"
#include "support/X11Input.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>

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

    // The real X grabs: this process is one client, `other` another.
    ScopedShared<GlobalHotkeys, X11GlobalHotkeys> m_xHotkeys;
    std::unique_ptr<XcbConnection> m_x;
    std::unique_ptr<X11Input> m_input;
};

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
