#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <functional>

namespace vintrel::testing {

// Runs the event loop until `condition` holds or `limitMs` has passed; whether it holds. Work
// posted from other threads wakes the loop, so this waits for results, not for a delay.
inline bool waitFor(const std::function<bool()> &condition, int limitMs = 10000)
{
    QDeadlineTimer deadline(limitMs);
    QEventLoop loop;
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        loop.processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Runs the event loop for whatever is already posted, so a test can check that something
// late changed nothing.
inline void drainEvents(int rounds = 20)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace vintrel::testing
