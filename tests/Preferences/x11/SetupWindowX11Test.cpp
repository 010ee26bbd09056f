/*
 * Drives the setup window with real X11 input: each test shows the window through the fixture,
 * then clicks widgets at their screen centres or sends Return, and waits on what it can observe
 * (current page, visibility, an autostart file, a stored preference) instead of sleeping. The
 * fixture supplies m_setup, grant, m_scheduler, drainEvents and activate. Widgets are looked up by
 * object name inside the current page widget only, so a lookup sees just the page now shown. Tests
 * skip rather than fail when Qt is not on xcb or no X connection opens.
 */
#include "AIContract/LocalModelServerSettings.h"
#include "Design/Confetti/ConfettiBurst.h"
#include "Design/Controls/DesignText.h"
#include "Design/Controls/PeltoGlassToggleCard.h"
#include "Design/Controls/PeltoSwitch.h"
#include "Intelligence/Model/LocalModelServerStatus.h"
#include "Platform/LaunchAtLogin.h"
#include "Preferences/SetupView.h"
#include "Preferences/ShortcutSetupPage.h"
#include "Update/UpdateService.h"

#include "SetupFixture.h"
#include "support/TestHttpServer.h"
#include "support/WaitFor.h"
#include "support/X11Input.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <X11/keysym.h>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

class SetupWindowX11Test : public SetupFixture {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
        QString failure;
        // open reports why it failed through the out-parameter, which becomes the skip message.
        m_x = XcbConnection::open(&failure);
        if (!m_x)
            GTEST_SKIP() << failure.toStdString();
        // The injector is built on the connection; m_input is declared after m_x, so it is
        // destroyed first and never outlives the connection.
        m_input = std::make_unique<X11Input>(*m_x);
    }
    void TearDown() override
    {
        // The null check covers a test that never got as far as creating the window.
        if (m_setup->window())
            m_setup->window()->close();
    }

    void clickAt(const QWidget *widget)
    {
        // The click lands in global screen coordinates, so the widget must be mapped and
        // unobscured for the event to reach it.
        const QPoint at = widget->mapToGlobal(widget->rect().center());
        m_input->click(at.x(), at.y());
    }
    void pressReturn() { m_input->chord({XK_Return}); }
    SetupView &view() { return *m_setup->view(); }
    // Returns null when the current page has no child of that name and type, so callers must be on
    // the right page first.
    template <typename T = QAbstractButton> T *find(const char *name)
    {
        return view().pageWidget()->findChild<T *>(QString::fromLatin1(name));
    }
    bool onPage(SetupPage page)
    {
        // Requiring the page widget to be visible too keeps the next click or keystroke from being
        // sent before the new page is on screen.
        return waitFor([&] { return view().page() == page && view().pageWidget()->isVisible(); });
    }

    std::unique_ptr<XcbConnection> m_x;
    std::unique_ptr<X11Input> m_input;
    // The test compares generation() before and after finishing setup to count bursts.
    ScopedShared<ConfettiBurst> m_confetti{std::make_shared<ConfettiBurst>([] { return false; })};
};

} // namespace

TEST_F(SetupWindowX11Test, WalksThePagesWithTheKeyboardAndTheMouse)
{
    // With the first grant flag false, Next starts disabled on the permissions page.
    grant(false, true);
    m_setup->showIfNeeded();
    ASSERT_TRUE(waitFor([&] { return m_setup->window()->isActiveWindow(); }));

    // Next is off while a check fails: Return does nothing.
    EXPECT_FALSE(find("next")->isEnabled());
    pressReturn();
    // Processing the pending key event first makes the unchanged page a real result, not a race.
    drainEvents();
    EXPECT_EQ(view().page(), SetupPage::permissions);
    grant(true, true);
    // Advancing the fake scheduler by half a second lets the new grants be noticed; only then does
    // Next turn on.
    m_scheduler->advance(0.5);
    ASSERT_TRUE(find("next")->isEnabled());
    pressReturn();
    ASSERT_TRUE(onPage(SetupPage::localAI));

    // Back, then forward again by the mouse; the local AI page offers to skip.
    clickAt(find("back"));
    ASSERT_TRUE(onPage(SetupPage::permissions));
    clickAt(find("next"));
    ASSERT_TRUE(onPage(SetupPage::localAI));
    // No server offers the model here: the page says how to connect one and offers to skip.
    EXPECT_TRUE(find<QWidget>("serverForm")->isVisible());
    EXPECT_FALSE(find("startDownload")->isVisible());
    EXPECT_TRUE(find("skipDownload")->isVisible());
    pressReturn(); // Skip for now
    ASSERT_TRUE(onPage(SetupPage::almostReady));

    // The switches take effect at once: the autostart entry and the update preference.
    auto *launch = find<PeltoGlassToggleCard>("launchAtLogin");
    auto *updates = find<PeltoGlassToggleCard>("autoUpdates");
    ASSERT_FALSE(launch->isOn());
    clickAt(launch->toggle());
    // The toggle writes the autostart file; the wait polls until it exists.
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(LaunchAtLogin::autostartPath()); }));
    EXPECT_TRUE(launch->isOn());
    ASSERT_TRUE(updates->isOn());
    clickAt(updates->toggle());
    // Auto updates starts on, so one click must turn the stored preference off.
    ASSERT_TRUE(waitFor([] { return !UpdateService::autoCheck(); }));
    pressReturn();
    ASSERT_TRUE(onPage(SetupPage::shortcuts));

    auto *shortcuts = qobject_cast<ShortcutSetupPage *>(view().pageWidget());
    EXPECT_EQ(shortcuts->keycaps(), (QStringList{QStringLiteral("Ctrl"), QStringLiteral("Alt"),
                                                 QStringLiteral("Shift"), QStringLiteral("4")}));
    EXPECT_TRUE(
        shortcuts->sentence().startsWith(QStringLiteral("You’ll capture with Ctrl+Alt+Shift+4.")));
    // Reading the counter just before finishing lets the check below require exactly one burst.
    const quint64 bursts = m_confetti->generation();
    pressReturn(); // I’m ready
    ASSERT_TRUE(waitFor([&] { return !m_setup->window()->isVisible(); }));
    EXPECT_EQ(m_confetti->generation(), bursts + 1);
    EXPECT_FALSE(m_coordinator->isRegular());
}

TEST_F(SetupWindowX11Test, WithALocalModelServerTheLocalAIPageMovesOnWithNext)
{
    TestHttpServer server;
    // The server lists one model under /v1/models, and the endpoint is its /v1 base.
    server.respond("/v1/models", TestHttpServer::Response::withBody(
                                     R"({"object":"list","data":[{"id":"qwen2.5vl:3b"}]})"));
    localModelServerKeys::endpoint.set(server.url("/v1").toString());
    ScopedShared<LocalModelServerStatus> status{std::make_shared<LocalModelServerStatus>()};
    // Next starts disabled and is only enabled once the grants change after the window is active.
    grant(true, false);
    m_setup->showIfNeeded();
    ASSERT_TRUE(waitFor([&] { return m_setup->window()->isActiveWindow(); }));
    grant(true, true);
    m_scheduler->advance(0.5);
    ASSERT_TRUE(waitFor([&] { return find("next")->isEnabled(); }));
    pressReturn();
    ASSERT_TRUE(onPage(SetupPage::localAI));

    // The server check completes asynchronously; once the model is found, Next replaces the skip
    // button.
    ASSERT_TRUE(waitFor([&] { return find("next")->isVisible(); }));
    EXPECT_FALSE(find("skipDownload")->isVisible());
    EXPECT_EQ(find<DesignText>("serverStatus")->text(), "Ready: the server offers “qwen2.5vl:3b”.");
    pressReturn(); // Next
    ASSERT_TRUE(onPage(SetupPage::almostReady));
}

TEST_F(SetupWindowX11Test, LaterClosesTheSetupForTheRestOfTheRun)
{
    grant(true, false);
    m_setup->showIfNeeded();
    ASSERT_TRUE(waitFor([&] { return m_setup->window()->isActiveWindow(); }));
    EXPECT_FALSE(find("next")->isEnabled());
    clickAt(find("later"));
    ASSERT_TRUE(waitFor([&] { return !m_setup->window()->isVisible(); }));
    activate();
    m_setup->showIfNeeded();
    // Pending events are drained so any reopening would already show before visibility is checked.
    drainEvents();
    EXPECT_FALSE(m_setup->window()->isVisible());
}
