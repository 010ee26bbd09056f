#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace vintrel {

// Polls a condition, letting Qt process its events, for at most `ms` milliseconds. For work
// that ends on its own time (another thread, the X server); never for a specified delay. The
// default only tells a hang, on a busy machine too.
inline bool waitFor(const std::function<bool()> &condition, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    return true;
}

} // namespace vintrel
