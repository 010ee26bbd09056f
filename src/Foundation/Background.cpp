#include "Foundation/Background.h"

#include "Foundation/SerialQueue.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace vintrel {

namespace {

// The worker pool, and the signal every piece of work sees when the application goes.
struct Runtime {
    QThreadPool pool;
    std::stop_source quitting;

    Runtime()
    {
        pool.setObjectName(QStringLiteral("background"));
        qAddPostRoutine(&atQuit);
    }

    // Called from the application object's destructor, before anything else is torn down:
    // nothing started from here on could deliver its result.
    static void atQuit();
};

Runtime &runtime()
{
    static Runtime instance;
    return instance;
}

void Runtime::atQuit()
{
    Runtime &r = runtime();
    r.quitting.request_stop();
    r.pool.clear();
    r.pool.waitForDone();
}

} // namespace

namespace detail {

// Carries a finished job to its context's thread. A queued signal is the one road Qt keeps
// safe while the receiver may be destroyed on its own thread at the same time.
class BackgroundRelay : public QObject {
    Q_OBJECT
signals:
    void finished(const std::shared_ptr<vintrel::detail::BackgroundJob> &job);
};

BackgroundJob::BackgroundJob() = default;
BackgroundJob::~BackgroundJob() = default;

void BackgroundJob::start(QObject *context, SerialQueue *queue)
{
    Q_ASSERT(context);
    m_context = context;
    auto relay = std::make_unique<BackgroundRelay>();
    // Emitted from workers and destroyed wherever the last reference goes, so it belongs to
    // no thread.
    relay->moveToThread(nullptr);
    QObject::connect(
        relay.get(), &BackgroundRelay::finished, context,
        [](const std::shared_ptr<BackgroundJob> &job) { job->deliver(); }, Qt::QueuedConnection);
    QObject::connect(
        context, &QObject::destroyed, relay.get(),
        [control = m_control] {
            control->dropped = true;
            control->stop.request_stop();
        },
        Qt::DirectConnection);
    m_relay = std::move(relay);
    m_stopAtQuit.emplace(runtime().quitting.get_token(),
                         [stop = m_control->stop]() mutable { stop.request_stop(); });

    auto job = shared_from_this();
    if (queue)
        queue->async([job] { job->execute(); });
    else
        runtime().pool.start([job] { job->execute(); });
}

void BackgroundJob::execute()
{
    if (m_control->dropped) {
        m_finished = true;
        return;
    }
    runWork(m_control->stop.get_token());
    if (m_control->dropped) {
        m_finished = true;
        return;
    }
    emit static_cast<BackgroundRelay *>(m_relay.get())->finished(shared_from_this());
}

void BackgroundJob::deliver()
{
    if (m_finished.exchange(true) || m_control->dropped)
        return;
    runContinuation();
}

void BackgroundJob::cancel()
{
    m_control->dropped = true;
    m_control->stop.request_stop();
}

bool BackgroundJob::isPending() const
{
    return !m_finished && !m_control->dropped && m_context;
}

} // namespace detail

void BackgroundTask::cancel()
{
    if (m_job)
        m_job->cancel();
}

bool BackgroundTask::isPending() const
{
    return m_job && m_job->isPending();
}

namespace background {

void parallelFor(int count, int minimumSlice, const std::function<void(int, int)> &work)
{
    if (count <= 0)
        return;
    const int hardware = std::max(1, QThread::idealThreadCount());
    const int slices = std::clamp(count / std::max(1, minimumSlice), 1, std::min(hardware, 8));
    if (slices == 1) {
        work(0, count);
        return;
    }
    // Every participant takes the next slice until none is left. A pool task that starts late
    // finds nothing to do and never touches `work`, which may be gone by then.
    struct Share {
        std::atomic<int> next{0};
        int slices = 0;
        int step = 0;
        int count = 0;
        const std::function<void(int, int)> *work = nullptr;
        std::mutex mutex;
        std::condition_variable allDone;
        int done = 0;

        void takeSlices()
        {
            for (int slice = next++; slice < slices; slice = next++) {
                const int begin = slice * step;
                (*work)(begin, std::min(count, begin + step));
                const std::lock_guard lock(mutex);
                if (++done == slices)
                    allDone.notify_all();
            }
        }
    };
    auto share = std::make_shared<Share>();
    share->slices = slices;
    share->step = (count + slices - 1) / slices;
    share->count = count;
    share->work = &work;
    for (int helper = 1; helper < slices; ++helper)
        runtime().pool.start([share] { share->takeSlices(); });
    share->takeSlices();
    std::unique_lock lock(share->mutex);
    share->allDone.wait(lock, [&] { return share->done == share->slices; });
}

bool stopForQuit(int waitMs)
{
    Runtime &r = runtime();
    r.quitting.request_stop();
    r.pool.clear();
    return r.pool.waitForDone(waitMs);
}

bool isGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool runOnGuiThreadAndWait(const std::function<void()> &fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    if (QThread::currentThread() == app->thread()) {
        fn();
        return true;
    }
    const std::stop_token quitting = runtime().quitting.get_token();
    if (quitting.stop_requested())
        return false;
    // The caller stops waiting when the application goes; a call that runs after that finds
    // itself abandoned, as `fn` belongs to a caller that has returned.
    struct Call {
        std::mutex mutex;
        std::condition_variable_any ran;
        const std::function<void()> *fn = nullptr;
        bool done = false;
        bool abandoned = false;
    };
    auto call = std::make_shared<Call>();
    call->fn = &fn;
    QMetaObject::invokeMethod(
        app,
        [call] {
            const std::lock_guard lock(call->mutex);
            if (call->abandoned)
                return;
            (*call->fn)();
            call->done = true;
            call->ran.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(call->mutex);
    call->ran.wait(lock, quitting, [&] { return call->done; });
    if (!call->done)
        call->abandoned = true;
    return call->done;
}

} // namespace background

} // namespace vintrel

#include "Background.moc"
