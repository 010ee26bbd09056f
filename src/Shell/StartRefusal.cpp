/*
 * Reports why a launch gives up. tell writes the reason to standard error and to the diagnostic
 * log, and waits until the log is on disk. Only when a screen is reachable and standard error is
 * not a terminal does it then show showNotice's panel, centred on the primary screen, until it is
 * dismissed or the timeout ends. It always returns 1.
 */
#include "Shell/StartRefusal.h"

#include "Design/Tokens/FailureNotice.h"
#include "Foundation/DiagnosticLogger.h"
#include "MenuBar/FailureNoticePanel.h"

#include <QApplication>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace vintrel::startRefusal {

namespace {

// Shows `reason` in a notice amid the primary screen and waits until it goes.
void showNotice(const QString &reason)
{
    // Holds an application object only when this function made one; it is destroyed on return,
    // after the notice has gone.
    std::unique_ptr<QApplication> started;
    if (!QCoreApplication::instance()) {
        // Static because QApplication keeps referring to argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "vintrel";
        static char *argv[] = {name, nullptr};
        started = std::make_unique<QApplication>(argc, argv);
    }
    QEventLoop loop;
    FailureNoticePanel notice(reason);
    notice.onDismiss = [&loop] { loop.quit(); };
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        notice.move(area.x() + (area.width() - notice.width()) / 2,
                    area.y() + (area.height() - notice.height()) / 2);
    }
    notice.show();
    notice.raise();
    // The timer and a dismissal both quit the same loop, so whichever comes first ends the wait.
    QTimer::singleShot(int(failureNotice::seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int tell(const QString &reason, Screen screen)
{
    std::fprintf(stderr, "vintrel: %s\n", reason.toLocal8Bit().constData());
    DiagnosticLogger::log(QStringLiteral("Launch ended: %1").arg(reason));
    // Done before any notice, so the line is written before the launch waits on the user.
    DiagnosticLogger::shared().waitUntilWritten();
    if (screen == Screen::reachable && !::isatty(STDERR_FILENO))
        showNotice(reason);
    return 1;
}

} // namespace vintrel::startRefusal
