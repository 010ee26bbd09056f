#pragma once

#include "support/TestPaths.h"
#include "support/WaitFor.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

namespace vintrel::testing {

// A private session bus (its own dbus-daemon) with the desktop portal's settings on it, as a
// desktop offers them: the colour scheme starts light or dark, and setDark() switches it the way
// a desktop does, by the portal's SettingChanged signal. Both processes end with the object.
class FakePortal {
public:
    // Whether the machine can run one; a test skips itself otherwise.
    static bool available()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty() &&
               !testPaths::fakePortal().isEmpty();
    }

    explicit FakePortal(bool dark)
    {
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"),
                     QStringLiteral("--print-address=1")});
        if (!m_bus.waitForStarted() || !waitForLine(m_bus))
            return;
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        m_portal.setProcessEnvironment(environment);
        m_portal.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_portal.start(testPaths::fakePortal(),
                       {dark ? QStringLiteral("dark") : QStringLiteral("light")});
        m_ready = m_portal.waitForStarted() && waitForLine(m_portal) &&
                  m_portal.readLine().trimmed() == "ready";
    }

    ~FakePortal()
    {
        for (QProcess *process : {&m_portal, &m_bus}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(5000);
        }
    }

    FakePortal(const FakePortal &) = delete;
    FakePortal &operator=(const FakePortal &) = delete;

    // The portal answers on the bus.
    bool ready() const { return m_ready; }
    // The bus's address, as DBUS_SESSION_BUS_ADDRESS names it.
    QString address() const { return m_address; }

    // Switches the desktop's scheme; true once the portal has announced it.
    bool setDark(bool dark)
    {
        m_portal.write(dark ? "dark\n" : "light\n");
        return waitForLine(m_portal) && m_portal.readLine().trimmed() == "changed";
    }

private:
    static bool waitForLine(QProcess &process)
    {
        return waitFor([&process] { return process.canReadLine(); }, 10000);
    }

    QProcess m_bus;
    QProcess m_portal;
    QString m_address;
    bool m_ready = false;
};

} // namespace vintrel::testing
