#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace vintrel {

// One worker thread that runs submitted work one item at a time, in submission order.
// Destruction runs everything still queued before the thread ends, work that waits for its
// time included (at once): work is never dropped.
class SerialQueue {
public:
    explicit SerialQueue(QString label);
    ~SerialQueue();
    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    const QString &label() const { return m_label; }

    // Queues `work` and returns at once; callable from any thread.
    void async(std::function<void()> work);
    // Queues `work` once `seconds` have passed (on the steady clock), behind what is queued by
    // then; returns at once. drain() does not wait for it.
    void asyncAfter(double seconds, std::function<void()> work);
    // Runs `work` on the queue after everything queued before it, and waits for it. Called
    // from the queue's own work it runs at once instead of waiting for itself.
    void sync(const std::function<void()> &work);
    // Waits until everything queued so far has run.
    void drain()
    {
        sync([] {});
    }

    bool isCurrentThread() const { return std::this_thread::get_id() == m_worker.get_id(); }

private:
    void run();

    const QString m_label;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_work;
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> m_later;
    bool m_stopping = false;
    std::thread m_worker;
};

} // namespace vintrel
