#pragma once

// The program's windows on a real X server, in the desktop's light or dark appearance as the
// desktop portal states it on a session bus of the test's own, and as it switches it while they
// are open.

#include "ProgramWindows.h"

#include "Design/Tokens/ApplicationPalette.h"
#include "support/FakePortal.h"
#include "support/StillScreen.h"
#include "support/WaitFor.h"

#include <QDBusConnection>
#include <QScreen>

#include <memory>

namespace vintrel::testing {

class DesktopOnScreen : public ProgramWindows {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        if (!FakePortal::available())
            GTEST_SKIP() << "needs dbus-daemon";
        // The windows place themselves on the screen the X server has.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        ScreenInfo info;
        info.id = 1;
        info.name = QGuiApplication::primaryScreen()->name();
        info.nativeFrame = info.nativeVisibleFrame =
            Rect(screen.x(), screen.y(), screen.width(), screen.height());
        info.primary = true;
        m_display->screenList = {info};
    }

    void TearDown() override
    {
        closeAll();
        m_palette.reset();
        m_appearance.reset();
        QDBusConnection::disconnectFromBus(busName());
        m_portal.reset();
    }

    // The pointer rests where no window of the test opens, so nothing shows hovered.
    static void parkPointer()
    {
        QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight() - QPoint(2, 2));
    }

    // The desktop as the portal states it, read and followed on its own bus as the program reads
    // and follows the session bus, with the application's palette the program keeps for it;
    // once a test, as the program has one desktop. Later calls switch the desktop.
    void startDesktop(ColorScheme scheme)
    {
        if (m_portal) {
            switchDesktop(scheme);
            return;
        }
        m_portal = std::make_unique<FakePortal>(scheme == ColorScheme::dark);
        ASSERT_TRUE(m_portal->ready()) << "the portal did not come up";
        const QDBusConnection bus = QDBusConnection::connectToBus(m_portal->address(), busName());
        ASSERT_TRUE(bus.isConnected());
        m_appearance = std::make_unique<ScopedShared<DesktopAppearance>>(
            std::make_shared<DesktopAppearance>(DesktopAppearance::portalReader(bus), &bus));
        ASSERT_EQ(DesktopAppearance::shared().colorScheme(), scheme);
        m_palette = std::make_unique<ApplicationPalette>();
    }

    // The desktop switches, as a user switches it in the desktop's settings.
    void switchDesktop(ColorScheme scheme)
    {
        ASSERT_TRUE(m_portal->setDark(scheme == ColorScheme::dark));
        ASSERT_TRUE(waitFor([&] { return DesktopAppearance::shared().colorScheme() == scheme; }))
            << "the change never reached the program";
    }

    // The area of the screen `window` covers, once it is on screen and holds still.
    static QImage onScreen(QWidget &window)
    {
        EXPECT_TRUE(
            waitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
        return stillScreenArea(window.geometry());
    }

    static QString busName() { return QStringLiteral("vintrel-appearance-test"); }

    std::unique_ptr<FakePortal> m_portal;
    std::unique_ptr<ScopedShared<DesktopAppearance>> m_appearance;
    std::unique_ptr<ApplicationPalette> m_palette;
};

} // namespace vintrel::testing
