#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace vintrel::testing {

// Runs the event loop until `condition` holds or `ms` milliseconds have passed; the condition
// is checked whenever a slice of the loop ends. For results that arrive as events from
// workers, sockets and child processes.
inline bool waitUntil(const std::function<bool()> &condition, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QEventLoop slice;
        QTimer::singleShot(5, &slice, &QEventLoop::quit);
        slice.exec();
    }
    return true;
}

} // namespace vintrel::testing
