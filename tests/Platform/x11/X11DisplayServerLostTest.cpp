/*
 * Starts a private Xvfb server, connects an X11DisplayServer to it, kills the server, and checks
 * twice in a row that access and grabArea both report the lost connection. The display number is
 * taken from the process id in the range 700..899 and moves past any number whose lock file
 * exists.
 */
#include "Platform/X11DisplayServer.h"
#include "Platform/XcbConnection.h"
#include "support/ScopedEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

using namespace vintrel;

// An X server of the test's own that goes away while the program still talks to it.
TEST(X11DisplayServerLost, SaysTheConnectionWasLost)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    int number = 700 + int(QCoreApplication::applicationPid() % 200);
    // An X server creates /tmp/.X<n>-lock for display n, so a number whose lock file exists is
    // already in use.
    while (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
        ++number;
    const QByteArray display = ":" + QByteArray::number(number);
    QProcess server;
    // -noreset stops the server from resetting when its last client disconnects, such as the probe
    // connections below. -nolisten tcp keeps it local.
    server.start(xvfb,
                 {QString::fromLatin1(display), QStringLiteral("-screen"), QStringLiteral("0"),
                  QStringLiteral("320x240x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                  QStringLiteral("-noreset")});
    ASSERT_TRUE(server.waitForStarted(10000));
    const ScopedEnvironment environment("DISPLAY", display);
    QElapsedTimer waited;
    waited.start();
    QString why;
    // Connection attempts repeat for up to 10 seconds. The assert on access below catches a server
    // that never came up.
    while (!XcbConnection::open(&why) && waited.elapsed() < 10000)
        QThread::msleep(20); // polls for the server to accept connections, not a delay
    X11DisplayServer displayServer;
    const ScreenAccess before = displayServer.access();
    ASSERT_TRUE(before.granted) << before.reason.toStdString();

    server.kill();
    ASSERT_TRUE(server.waitForFinished(10000));
    // The second round checks that the lost connection is reported again, not only the first time
    // it is noticed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const ScreenAccess access = displayServer.access();
        EXPECT_FALSE(access.granted);
        EXPECT_TRUE(access.reason.contains(QLatin1String("connection to the X server was lost")))
            << access.reason.toStdString();
        const auto grabbed = displayServer.grabArea(Rect(0, 0, 10, 10), false);
        ASSERT_FALSE(grabbed);
        EXPECT_TRUE(grabbed.error().message().contains(QLatin1String("was lost")))
            << grabbed.error().message().toStdString();
        EXPECT_EQ(grabbed.error().kind, PlatformError::Kind::noConnection);
    }
}
