#pragma once

// The program on an X server of the test's own, with one screen of the size the test asks for
// and openbox managing it. The tools the fixture runs (xdotool, xprop, import) and the program
// use that server; this process's own connection stays with the test's server.

#include "EndToEndFixture.h"

#include <QFile>
#include <QImage>
#include <QProcess>

namespace vintrel::testing {

class PrivateScreenEndToEndTest : public EndToEndTest {
protected:
    // Each test starts the screen it wants, then the program.
    void SetUp() override {}

    // Fails the test when the server or the window manager does not come up.
    void startScreen(const QString &size)
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        m_display = startXServer(m_server, size, {"-noreset"});
        ASSERT_FALSE(m_display.isEmpty()) << "Xvfb never came up";
        m_testDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", m_display.toLocal8Bit());
        m_environment.insert(QStringLiteral("DISPLAY"), m_display);
        m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        ASSERT_TRUE(m_windowManager.waitForStarted()) << "openbox is not installed";
        // A window manager announces itself through this root property once it manages.
        ASSERT_TRUE(waitFor(
            [] {
                return run(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"})
                    .contains(QLatin1String("window id"));
            },
            20000))
            << "openbox never managed the screen";
    }

    void TearDown() override
    {
        EndToEndTest::TearDown();
        for (QProcess *process : {&m_windowManager, &m_server}) {
            process->terminate();
            if (!process->waitForFinished(10000))
                process->kill();
        }
        if (!m_testDisplay.isNull())
            qputenv("DISPLAY", m_testDisplay);
        if (!m_display.isEmpty()) {
            // A killed server leaves its lock and socket behind.
            QFile::remove(QStringLiteral("/tmp/.X%1-lock").arg(m_display.mid(1)));
            QFile::remove(QStringLiteral("/tmp/.X11-unix/X%1").arg(m_display.mid(1)));
        }
    }

    QStringList ourWindows() const { return ourWindowsOn(m_display); }

    // The pixels of this test's screen in `area`, as its X server shows them now.
    static QImage screenPixels(const QRect &area)
    {
        QByteArray png;
        run(QStringLiteral("import"),
            {"-window", "root", "-crop",
             QStringLiteral("%1x%2+%3+%4")
                 .arg(area.width())
                 .arg(area.height())
                 .arg(area.x())
                 .arg(area.y()),
             "png:-"},
            &png);
        return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
    }

    QProcess m_server;
    QProcess m_windowManager;
    QString m_display;
    QByteArray m_testDisplay;
};

} // namespace vintrel::testing
