#pragma once

#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

class QObject;

namespace vintrel {

namespace detail {
// What a task handle shares with the scheduler that runs the task.
struct ScheduledTaskState {
    std::function<void()> work;
    QPointer<QObject> context;
    bool hasContext = false;
    double interval = 0; // 0 for a one-shot task
    std::atomic<bool> cancelled{false};
    std::function<void()> onCancel; // lets a scheduler release its timer at once

    bool canFire() const { return !cancelled && (!hasContext || context); }
};
} // namespace detail

// A handle on delayed work. Copies name the same task; dropping a handle leaves the task
// scheduled. Hold a `ScopedTask` where the task should end with its owner.
class ScheduledTask {
public:
    ScheduledTask() = default;
    explicit ScheduledTask(std::shared_ptr<detail::ScheduledTaskState> state)
        : m_state(std::move(state))
    {
    }

    // The work will not run (again). Call it on the thread that scheduled the task.
    void cancel();
    // Scheduled, not cancelled, and its context (if any) is still alive.
    bool isPending() const;

private:
    std::shared_ptr<detail::ScheduledTaskState> m_state;
};

// Owns one task: replacing or destroying it cancels the task it held, which suits debounced
// work ("replaced by each new request").
class ScopedTask {
public:
    ScopedTask() = default;
    ScopedTask(ScheduledTask task) : m_task(std::move(task)) {}
    ScopedTask(const ScopedTask &) = delete;
    ScopedTask &operator=(const ScopedTask &) = delete;
    ScopedTask(ScopedTask &&other) noexcept : m_task(std::exchange(other.m_task, {})) {}
    ScopedTask &operator=(ScopedTask &&other) noexcept;
    ~ScopedTask() { m_task.cancel(); }

    void cancel() { m_task.cancel(); }
    bool isPending() const { return m_task.isPending(); }

private:
    ScheduledTask m_task;
};

// Delays and timers. Work runs on the thread of its context object (production) or inside
// `ManualScheduler::advance` (tests); work whose context was destroyed never runs.
class Scheduler {
public:
    virtual ~Scheduler() = default;

    // Monotonic time in seconds; only differences are meaningful.
    virtual double now() const = 0;

    // Runs `work` once, `seconds` from now. A null context means the work has no owner.
    ScheduledTask after(double seconds, QObject *context, std::function<void()> work);
    // Runs `work` every `interval` seconds until cancelled or the context is destroyed.
    ScheduledTask every(double interval, QObject *context, std::function<void()> work);

    // The process-wide scheduler: Qt timers unless a test put its own in place.
    static Scheduler &shared();
    // Replaces the shared scheduler; null restores the Qt one.
    static void setSharedForTesting(std::shared_ptr<Scheduler> scheduler);

protected:
    virtual void schedule(std::shared_ptr<detail::ScheduledTaskState> task, double delay) = 0;

    // Delays that are negative or not numbers run as soon as possible; intervals are at
    // least a millisecond so a repeating task can never spin.
    static double sanitizedDelay(double seconds);
    static double sanitizedInterval(double seconds);

private:
    ScheduledTask start(double delay, double interval, QObject *context,
                        std::function<void()> work);
};

} // namespace vintrel
