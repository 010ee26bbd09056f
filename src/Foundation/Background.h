#pragma once

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>

namespace vintrel {

class SerialQueue;

namespace detail {

// One piece of background work and its continuation, shared by the worker that runs the work,
// the event that carries the result back and the caller's handle.
class BackgroundJob : public std::enable_shared_from_this<BackgroundJob> {
public:
    BackgroundJob();
    virtual ~BackgroundJob();
    BackgroundJob(const BackgroundJob &) = delete;
    BackgroundJob &operator=(const BackgroundJob &) = delete;

    // Worker side: runs the work unless the task was cancelled or its context is gone, then
    // posts the continuation to the context's thread.
    void execute();
    // Context side: runs the continuation unless the task was cancelled meanwhile.
    void deliver();

    void cancel();
    bool isPending() const;

    // Ties the job to its context and hands it to `queue`, or to the worker pool when null.
    void start(QObject *context, SerialQueue *queue);

protected:
    virtual void runWork(std::stop_token token) = 0;
    virtual void runContinuation() = 0;

private:
    // What the context's destruction and the application's quit reach, apart from the job.
    struct Control {
        std::stop_source stop;
        std::atomic<bool> dropped{false}; // cancelled, or the context is gone
    };
    const std::shared_ptr<Control> m_control = std::make_shared<Control>();
    std::optional<std::stop_callback<std::function<void()>>> m_stopAtQuit;
    std::atomic<bool> m_finished{false}; // the continuation ran, or never will
    QPointer<QObject> m_context;         // read on the context's thread only
    std::unique_ptr<QObject> m_relay;    // carries the result across threads
};

template <typename Work> decltype(auto) callWork(Work &work, std::stop_token token)
{
    if constexpr (std::is_invocable_v<Work &, std::stop_token>)
        return work(std::move(token));
    else
        return work();
}

template <typename Work>
using WorkResult = std::decay_t<decltype(callWork(std::declval<Work &>(), std::stop_token{}))>;

template <typename Work, typename Continuation>
class BackgroundJobFor final : public BackgroundJob {
public:
    using Value = WorkResult<Work>;

    BackgroundJobFor(Work work, Continuation continuation)
        : m_work(std::move(work)), m_continuation(std::move(continuation))
    {
    }

protected:
    void runWork(std::stop_token token) override
    {
        if constexpr (std::is_void_v<Value>) {
            callWork(m_work, std::move(token));
            m_value = true;
        } else {
            m_value.emplace(callWork(m_work, std::move(token)));
        }
    }
    void runContinuation() override
    {
        if (!m_value)
            return;
        if constexpr (std::is_void_v<Value>)
            m_continuation();
        else
            m_continuation(std::move(*m_value));
    }

private:
    Work m_work;
    Continuation m_continuation;
    std::optional<std::conditional_t<std::is_void_v<Value>, bool, Value>> m_value;
};

} // namespace detail

// A handle on work started by `background::run`. Copies name the same task; dropping every
// handle leaves the task running and its continuation due.
class BackgroundTask {
public:
    BackgroundTask() = default;
    explicit BackgroundTask(std::shared_ptr<detail::BackgroundJob> job) : m_job(std::move(job)) {}

    // The continuation will not run: call it on the context's thread for that promise to be
    // exact (from another thread, a continuation already running finishes). Work that has not
    // started is skipped; running work sees its stop token signalled.
    void cancel();
    // Neither cancelled nor finished: the continuation may still run. Read it on the context's
    // thread.
    bool isPending() const;

private:
    std::shared_ptr<detail::BackgroundJob> m_job;
};

// Work off the GUI thread, with its result posted back to a receiver.
//
// Threads: `work` runs on the worker pool (or on the given SerialQueue); `continuation` runs
// on the thread of `context` (in practice the GUI thread), from its event loop, never inside
// `run`. The context must not be null and its thread must run an event loop.
// Ordering: work on the pool runs in no set order, and each continuation is posted when its
// work ends. Work on one SerialQueue runs in submission order, so continuations to one
// context arrive in that order too.
// Results: `work` returns a value (move-only types such as Result<Image, CaptureError> are
// fine) or nothing; `continuation` receives it by value. Work may take a std::stop_token to
// notice, when long, that nobody waits for it any more. Work must not throw.
// Dropped: when `context` is destroyed the continuation never runs and the stop token is
// signalled; work that had not started is skipped. So a continuation may use its context
// freely. Work that must happen whatever becomes of the receiver goes to SerialQueue::async.
// Quit: at the program's quit (`stopForQuit`), or at the latest when the application object
// is destroyed, every stop token is signalled, work queued on the pool but not started is
// dropped, and running pool work is waited for; long work should watch its token. SerialQueue work
// still runs as its queue drains, with its token signalled.
namespace background {

template <typename Work, typename Continuation>
BackgroundTask run(QObject *context, Work work, Continuation continuation)
{
    auto job = std::make_shared<detail::BackgroundJobFor<Work, Continuation>>(
        std::move(work), std::move(continuation));
    job->start(context, nullptr);
    return BackgroundTask(std::move(job));
}

template <typename Work, typename Continuation>
BackgroundTask run(SerialQueue &queue, QObject *context, Work work, Continuation continuation)
{
    auto job = std::make_shared<detail::BackgroundJobFor<Work, Continuation>>(
        std::move(work), std::move(continuation));
    job->start(context, &queue);
    return BackgroundTask(std::move(job));
}

// Runs `work(begin, end)` over [0, count) in a few contiguous slices of at least
// `minimumSlice` items, on the calling thread and pool workers, and returns when every slice
// is done. Safe to call from pool work: slices no worker took are done by the caller.
void parallelFor(int count, int minimumSlice, const std::function<void(int, int)> &work);

// Signals every stop token, drops pool work not yet started and waits up to `waitMs` for the
// running work to end; whether it ended. Called by the program's quit, before the objects that
// work reports to go. Work started later sees its token signalled at once.
bool stopForQuit(int waitMs);

// Whether the calling thread is the application's GUI thread; false without an application.
bool isGuiThread();

// Runs `fn` on the GUI thread and returns when it has run; on the GUI thread it runs at once.
// Returns false, without running `fn`, when there is no application or it is shutting down.
// The GUI thread must not be waiting for the caller meanwhile.
bool runOnGuiThreadAndWait(const std::function<void()> &fn);

} // namespace background

} // namespace vintrel
