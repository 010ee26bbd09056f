/*
 * Turns one-shot and repeating requests into shared task state that a scheduler arms, with a
 * Qt-timer scheduler as the process-wide default. after and every clean up their times and go
 * through start, which fills the state, hands it to the virtual schedule and returns a handle on
 * the same state. The timer scheduler gives each task a QTimer parented to the task's context, or
 * to an internal object when there is none. It keeps the state in a list while it can still fire.
 * cancel reaches the timer through the onCancel hook that schedule installs.
 */
#include "Foundation/Scheduler.h"

#include "Foundation/SharedInstance.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cmath>
#include <limits>

namespace vintrel {

void ScheduledTask::cancel()
{
    // The exchange means only the first cancel runs onCancel; an empty handle does nothing.
    if (!m_state || m_state->cancelled.exchange(true))
        return;
    if (m_state->onCancel)
        m_state->onCancel();
}

bool ScheduledTask::isPending() const
{
    // A fired one-shot task has its cancelled flag set and its work moved out, so it no longer
    // counts as pending.
    return m_state && m_state->canFire() && m_state->work;
}

ScopedTask &ScopedTask::operator=(ScopedTask &&other) noexcept
{
    if (this != &other) {
        // The held task is cancelled before the other one is taken, so a new debounced task ends
        // the old one. The self check keeps a task from cancelling itself.
        m_task.cancel();
        m_task = std::exchange(other.m_task, {});
    }
    return *this;
}

ScheduledTask Scheduler::after(double seconds, QObject *context, std::function<void()> work)
{
    return start(sanitizedDelay(seconds), 0, context, std::move(work));
}

ScheduledTask Scheduler::every(double interval, QObject *context, std::function<void()> work)
{
    // every(0), every(-5) and every(NaN) all give 0.001. The interval is never 0, which would mark
    // the task as one-shot.
    const double period = sanitizedInterval(interval);
    return start(period, period, context, std::move(work));
}

ScheduledTask Scheduler::start(double delay, double interval, QObject *context,
                               std::function<void()> work)
{
    auto state = std::make_shared<detail::ScheduledTaskState>();
    state->work = std::move(work);
    state->context = context;
    // This tells a context that is destroyed later (the QPointer turns null) apart from no context
    // at all.
    state->hasContext = context != nullptr;
    state->interval = interval;
    schedule(state, delay);
    return ScheduledTask(state);
}

double Scheduler::sanitizedDelay(double seconds)
{
    // NaN, infinities and negative values become 0, so after(-1) runs on the next timer tick.
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

double Scheduler::sanitizedInterval(double seconds)
{
    return std::isfinite(seconds) ? std::max(seconds, 0.001) : 0.001;
}

namespace {

// Qt timers. Each task gets its own QTimer, a child of the context so that it dies with it.
class TimerScheduler final : public Scheduler {
public:
    TimerScheduler() { m_clock.start(); }

    double now() const override { return double(m_clock.nsecsElapsed()) / 1e9; }

protected:
    void schedule(std::shared_ptr<detail::ScheduledTaskState> task, double delay) override
    {
        QObject *parent = task->context ? task->context.data() : &m_orphans;
        // If the context was destroyed before scheduling, no timer is made and the task is never
        // stored.
        if (task->hasContext && !task->context)
            return;
        QTimer *timer = new QTimer(parent);
        timer->setTimerType(Qt::PreciseTimer);
        // An interval of 0 marks a one-shot task.
        timer->setSingleShot(task->interval == 0);
        QPointer<QTimer> guard(timer);
        // The QPointer covers a timer that is already deleted, either with its context or after
        // firing.
        task->onCancel = [guard] {
            if (guard) {
                guard->stop();
                guard->deleteLater();
            }
        };
        // The lambda holds the state weakly: the timer must not keep a cancelled task alive.
        std::weak_ptr<detail::ScheduledTaskState> weak = task;
        QObject::connect(timer, &QTimer::timeout, timer, [weak, timer] {
            const auto state = weak.lock();
            // When the task was cancelled or its context is gone, the timer removes itself instead
            // of running the work.
            if (!state || !state->canFire()) {
                timer->stop();
                timer->deleteLater();
                return;
            }
            if (timer->isSingleShot()) {
                timer->deleteLater();
                // cancelled is set before the work runs, so work that calls isPending sees false
                // and a cancel from inside it does nothing. Moving the work out releases its
                // captures once it returns.
                state->cancelled = true; // a fired one-shot task is no longer pending
                const auto work = std::move(state->work);
                work();
                return;
            }
            // From the first timeout on, the timer runs at the task's interval, whatever delay it
            // was started with.
            if (timer->interval() != milliseconds(state->interval))
                timer->setInterval(milliseconds(state->interval));
            state->work();
        });
        m_tasks.push_back(task);
        // Cancelled, fired and orphaned states are trimmed each time a task is added.
        pruneFinished();
        timer->start(milliseconds(delay));
    }

private:
    static int milliseconds(double seconds)
    {
        // Rounds to whole milliseconds and clamps at the int limit. For example, 0.0004 s gives 0
        // ms and 3e6 s gives 2147483647 ms.
        const double ms = std::round(seconds * 1000.0);
        return ms >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                             : int(ms);
    }

    // Tasks are kept alive here while their timer may still fire; handles may be dropped.
    void pruneFinished()
    {
        std::erase_if(m_tasks, [](const auto &task) { return !task->canFire(); });
    }

    QElapsedTimer m_clock;
    // Parent of the timers of context-less tasks, so those timers are deleted with the scheduler.
    QObject m_orphans;
    std::vector<std::shared_ptr<detail::ScheduledTaskState>> m_tasks;
};

SharedInstance<Scheduler> &schedulerSlot()
{
    // Made on first use; setSharedForTesting can replace it.
    static SharedInstance<Scheduler> instance([] { return std::make_shared<TimerScheduler>(); });
    return instance;
}

} // namespace

Scheduler &Scheduler::shared()
{
    return schedulerSlot().get();
}

void Scheduler::setSharedForTesting(std::shared_ptr<Scheduler> scheduler)
{
    schedulerSlot().replace(std::move(scheduler));
}

} // namespace vintrel
