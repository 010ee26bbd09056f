/*
 * Keeps one process-wide sink behind a mutex. report drops subjects already seen, queues the
 * message while no listener is set, and otherwise calls the listener outside the lock. listen
 * installs a listener and replays the queue to it.
 */
#include "Foundation/FileNotices.h"

#include <QMutex>
#include <QSet>
#include <QStringList>

namespace vintrel::fileNotices {

namespace {

struct Sink {
    QMutex mutex;
    std::function<void(const QString &)> listener;
    QStringList waiting;
    // A subject is recorded even when its message only waits, so it is still delivered once.
    QSet<QString> reported;
};

Sink &sink()
{
    static Sink instance;
    return instance;
}

} // namespace

void report(const QString &subject, const QString &message)
{
    Sink &s = sink();
    std::function<void(const QString &)> listener;
    {
        QMutexLocker lock(&s.mutex);
        if (s.reported.contains(subject))
            return;
        s.reported.insert(subject);
        if (!s.listener) {
            s.waiting.append(message);
            return;
        }
        listener = s.listener;
    }
    // Called unlocked, so a listener may report in turn.
    listener(message);
}

void listen(std::function<void(const QString &message)> listener)
{
    Sink &s = sink();
    QStringList waiting;
    {
        QMutexLocker lock(&s.mutex);
        s.listener = listener;
        // Clearing the listener leaves the queue intact for the next one.
        if (listener)
            waiting = std::exchange(s.waiting, {});
    }
    for (const QString &message : waiting)
        listener(message);
}

void resetForTesting()
{
    Sink &s = sink();
    QMutexLocker lock(&s.mutex);
    s.listener = nullptr;
    s.waiting.clear();
    s.reported.clear();
}

} // namespace vintrel::fileNotices
