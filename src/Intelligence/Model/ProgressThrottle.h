#pragma once

#include <atomic>
#include <chrono>

namespace vintrel {

// Decides, on a worker thread, when a progress report is worth posting to the GUI thread: at
// most one waits in the queue, and a new one goes at most every `interval`, so a fast transfer
// cannot keep the GUI thread busy with reports nobody can see. The report itself reads the
// latest value when it runs and calls `delivered()` first, so only updates held back by the
// interval wait for the next one.
class ProgressThrottle {
public:
    explicit ProgressThrottle(std::chrono::milliseconds interval = std::chrono::milliseconds(33))
        : m_interval(interval)
    {
    }

    // Worker side: whether to post a report now.
    bool shouldPost()
    {
        const auto now = std::chrono::steady_clock::now();
        if (m_queued.load() || now - m_last < m_interval)
            return false;
        m_last = now;
        m_queued.store(true);
        return true;
    }
    // GUI side: the posted report is running.
    void delivered() { m_queued.store(false); }
    // Worker side: the next report goes at once (the first of a new file, say).
    void restart() { m_last = {}; }

private:
    const std::chrono::milliseconds m_interval;
    std::atomic<bool> m_queued{false};
    std::chrono::steady_clock::time_point m_last{}; // worker side only
};

} // namespace vintrel
