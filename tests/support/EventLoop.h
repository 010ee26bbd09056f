#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace vintrel::testing {

// Lets Qt deliver posted work (results of worker threads and queues) until the condition holds,
// for at most `ms` milliseconds (by default a hang bound that holds on a busy machine); false
// when it never did.
inline bool processEventsUntil(const std::function<bool()> &condition, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

} // namespace vintrel::testing
