#pragma once

#include <QCoreApplication>
#include <QEventLoop>

namespace vintrel::testing {

// Runs the event loop for whatever is already posted, so a test can check that something
// late changed nothing.
inline void drainEvents(int rounds = 20)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace vintrel::testing
