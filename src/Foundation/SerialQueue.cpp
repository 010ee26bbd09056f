/*
 * Runs submitted functions one at a time on a single named worker thread. async and asyncAfter add
 * work under the mutex and wake the worker. run moves due delayed work from the time-ordered map
 * into the FIFO deque, runs the front item outside the lock, and sleeps until the next due time or
 * a wake. sync waits on a local flag. The destructor sets the stop flag, after which run moves all
 * delayed work in at once and returns only when nothing is left.
 */
#include "Foundation/SerialQueue.h"

#include <algorithm>

#include <pthread.h>

namespace vintrel {

SerialQueue::SerialQueue(QString label) : m_label(std::move(label))
{
    // m_worker is declared last, so the mutex, queues and flag exist before the thread starts
    // using them.
    m_worker = std::thread([this] { run(); });
    // Thread names are limited to 15 bytes; the end of a dotted label says the most.
    pthread_setname_np(m_worker.native_handle(), m_label.right(15).toUtf8().constData());
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(m_mutex);
        // Setting the flag under the lock keeps the worker from missing it between its check and
        // its wait.
        m_stopping = true;
    }
    m_wake.notify_one();
    m_worker.join();
}

void SerialQueue::async(std::function<void()> work)
{
    {
        std::lock_guard lock(m_mutex);
        m_work.push_back(std::move(work));
    }
    m_wake.notify_one();
}

void SerialQueue::asyncAfter(double seconds, std::function<void()> work)
{
    // Negative delays clamp to zero, and the due time is fixed at the moment of the call.
    const auto due = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(std::max(0.0, seconds)));
    {
        std::lock_guard lock(m_mutex);
        // The multimap keeps entries with equal due times in insertion order.
        m_later.emplace(due, std::move(work));
    }
    m_wake.notify_one();
}

void SerialQueue::sync(const std::function<void()> &work)
{
    // Waiting for itself on the worker thread would never return.
    if (isCurrentThread()) {
        work();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    // The locals captured by reference stay alive because this call waits until done is set.
    async([&] {
        work();
        std::lock_guard lock(doneMutex);
        done = true;
        doneSignal.notify_one();
    });
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
}

void SerialQueue::run()
{
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(m_mutex);
            for (;;) {
                // What has come due joins the queue; at the end, whatever still waits does.
                const auto now = std::chrono::steady_clock::now();
                // Once stopping, delayed work is taken at once, whatever its due time.
                while (!m_later.empty() && (m_stopping || m_later.begin()->first <= now)) {
                    m_work.push_back(std::move(m_later.begin()->second));
                    m_later.erase(m_later.begin());
                }
                if (!m_work.empty())
                    break;
                if (m_stopping)
                    return; // everything queued has run
                if (m_later.empty())
                    m_wake.wait(lock);
                else
                    m_wake.wait_until(lock, m_later.begin()->first);
            }
            work = std::move(m_work.front());
            m_work.pop_front();
        }
        // Runs outside the lock, so the work may queue more work.
        work();
    }
}

} // namespace vintrel
