/*
 * Checks the background helpers. run() hands work to the pool or to a SerialQueue and posts its
 * result to a continuation on the context's thread. Cancelling the returned BackgroundTask, or
 * destroying the context, drops the continuation and signals the work's stop token. parallelFor
 * splits an index range into slices. runOnGuiThreadAndWait blocks its caller until the GUI thread
 * has run a function. The tests poll with waitFor and pump posted events with deliverPosted, so
 * continuations reach the test thread.
 */
#include "Foundation/Background.h"

#include "Foundation/Files.h"
#include "Foundation/Result.h"
#include "Foundation/SerialQueue.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

using namespace vintrel;

namespace {

using Boxed = Result<std::unique_ptr<int>, FileError>;

// Long work that ends when its stop token is signalled, or after a generous safety limit.
bool waitForStop(const std::stop_token &token)
{
    QElapsedTimer waited;
    waited.start();
    // Polls every millisecond. The result is false only if no stop came within 5000 ms, which
    // tells a never-signalled token apart from a late one.
    while (!token.stop_requested() && waited.elapsed() < 5000)
        QThread::msleep(1);
    return token.stop_requested();
}

// Lets every continuation that was posted reach its receiver.
void deliverPosted()
{
    // Delivers events already queued for this thread, then processes what they produced, so any
    // posted continuation runs before the checks.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace

TEST(Background, MoveOnlyResultsReachTheContinuationOnTheContextsThread)
{
    QThread other;
    other.start();
    QObject onGui;
    QObject onOther;
    onOther.moveToThread(&other);

    // Runs the same scenario with the context on the GUI thread and on a second thread. The
    // continuation must land on whichever thread owns the context.
    for (QObject *context : {&onGui, &onOther}) {
        SCOPED_TRACE(context == &onGui ? "GUI thread" : "other thread");
        std::atomic<bool> workOnGui{true};
        std::atomic<QThread *> continuationThread{nullptr};
        std::atomic<int> value{0};
        background::run(
            context,
            [&] {
                workOnGui = background::isGuiThread();
                // A Result holding a unique_ptr is move-only, so the result must be moved through
                // to the continuation.
                return Boxed(std::make_unique<int>(7));
            },
            [&](Boxed result) {
                // -1 marks an error result; 7 shows the value itself arrived.
                value = result ? *result.value() : -1;
                continuationThread = QThread::currentThread();
            });
        if (context == &onGui) {
            // A GUI-thread continuation is only posted, so it cannot have run before run()
            // returned.
            EXPECT_EQ(continuationThread, nullptr) << "ran inside run()";
        }
        ASSERT_TRUE(waitFor([&] { return continuationThread != nullptr; }));
        EXPECT_FALSE(workOnGui);
        EXPECT_EQ(continuationThread, context->thread());
        EXPECT_EQ(value, 7);
    }
    other.quit();
    other.wait();
}

TEST(Background, ACancelOrAGoneContextDropsTheContinuationAndStopsTheWork)
{
    enum class Drop { cancel, destroyContext };
    const struct {
        const char *name;
        Drop drop;
        bool whileRunning;
    } cases[] = {
        {"cancelled before it starts", Drop::cancel, false},
        {"context gone before it starts", Drop::destroyContext, false},
        {"cancelled while running", Drop::cancel, true},
        {"context gone while running", Drop::destroyContext, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SerialQueue queue(QStringLiteral("test.background"));
        // Holds the queue, so the work below cannot start before the test lets it.
        std::promise<void> gate;
        // This item occupies the one-at-a-time queue until the gate opens, or for at most five
        // seconds, so the task below waits behind it.
        queue.async(
            [opened = gate.get_future().share()] { opened.wait_for(std::chrono::seconds(5)); });

        auto context = std::make_unique<QObject>();
        std::atomic<bool> started{false};
        std::atomic<bool> sawStop{false};
        bool continued = false;
        BackgroundTask task = background::run(
            queue, context.get(),
            [&](std::stop_token token) {
                started = true;
                sawStop = waitForStop(token);
                return 1;
            },
            [&](int) { continued = true; });
        EXPECT_TRUE(task.isPending());

        if (c.whileRunning) {
            gate.set_value();
            // Waiting for started puts the drop inside waitForStop rather than before the work
            // begins.
            ASSERT_TRUE(waitFor([&] { return started.load(); }));
        }
        if (c.drop == Drop::cancel)
            task.cancel();
        else
            context.reset();
        // Either way of dropping clears the pending state at once, before the queue has run
        // anything.
        EXPECT_FALSE(task.isPending());
        // In the before-start cases the gate opens only after the drop, so the queue reaches work
        // that is already cancelled.
        if (!c.whileRunning)
            gate.set_value();
        // Draining the queue and then delivering posted events means a continuation would have run
        // by now. continued staying false therefore proves it was dropped, not merely late.
        queue.drain();
        deliverPosted();

        EXPECT_EQ(started, c.whileRunning) << "work skipped only when it had not started";
        // Only running work gets to see its stop token signalled; skipped work never calls
        // waitForStop.
        EXPECT_EQ(sawStop, c.whileRunning);
        EXPECT_FALSE(continued);
    }
}

TEST(Background, WorkOnASerialQueueRunsAndReportsInSubmissionOrder)
{
    SerialQueue queue(QStringLiteral("test.ordered"));
    QObject context;
    std::vector<int> worked;
    std::vector<int> reported;
    std::vector<BackgroundTask> tasks;
    for (int i = 0; i < 20; ++i) {
        tasks.push_back(background::run(
            queue, &context,
            [&worked, i] {
                // worked has no lock; it relies on the queue running one item at a time.
                worked.push_back(i); // the queue runs one item at a time
                return i;
            },
            [&reported](int n) { reported.push_back(n); }));
    }
    ASSERT_TRUE(waitFor([&] { return reported.size() == 20; }));
    std::vector<int> expected(20);
    std::iota(expected.begin(), expected.end(), 0);
    // Both lists must equal 0 to 19, so execution and reporting both kept submission order.
    EXPECT_EQ(worked, expected);
    EXPECT_EQ(reported, expected);
    EXPECT_FALSE(tasks.back().isPending());
}

TEST(Background, ParallelForCoversEveryIndexOnceEvenFromBusyPoolWork)
{
    int calls = 0;
    // A count of zero makes no call at all.
    background::parallelFor(0, 1, [&](int, int) { ++calls; });
    EXPECT_EQ(calls, 0);

    std::vector<std::atomic<int>> hits(1000);
    background::parallelFor(1000, 10, [&](int begin, int end) {
        for (int i = begin; i < end; ++i)
            ++hits[size_t(i)];
    });
    // Every counter at exactly 1 means the slices neither overlapped nor skipped an index.
    EXPECT_TRUE(std::all_of(hits.begin(), hits.end(), [](const auto &h) { return h == 1; }));

    // More callers than pool threads, each splitting its own work: slices no worker is free
    // to take are done by the caller instead of being waited for.
    QObject context;
    // Twice the ideal thread count keeps every pool worker busy with a caller. The nested
    // parallelFor calls must therefore finish without a free worker.
    const int callers = 2 * std::max(1, QThread::idealThreadCount());
    std::vector<long> sums;
    for (int n = 0; n < callers; ++n) {
        background::run(
            &context,
            [] {
                // Atomic because the slices may run on several threads at once.
                std::atomic<long> sum{0};
                background::parallelFor(500, 1, [&](int begin, int end) {
                    for (int i = begin; i < end; ++i)
                        sum += i;
                });
                return sum.load();
            },
            [&](long sum) { sums.push_back(sum); });
    }
    ASSERT_TRUE(waitFor([&] { return int(sums.size()) == callers; }, 10000));
    // The sum of 0 through 499 is 499 * 500 / 2 = 124750.
    EXPECT_TRUE(std::all_of(sums.begin(), sums.end(), [](long s) { return s == 499 * 500 / 2; }));
}

TEST(Background, RunOnGuiThreadAndWaitReturnsOnceTheGuiThreadRanIt)
{
    bool ranHere = false;
    // Called from the GUI thread itself, it runs the function before returning true.
    EXPECT_TRUE(background::runOnGuiThreadAndWait([&] { ranHere = background::isGuiThread(); }));
    EXPECT_TRUE(ranHere);

    std::atomic<bool> ranOnGui{false};
    std::atomic<bool> seenOnReturn{false};
    std::atomic<bool> returned{false};
    // From a plain thread the call must block until the GUI thread ran it. seenOnReturn records
    // ranOnGui at the moment of return.
    std::thread worker([&] {
        EXPECT_FALSE(background::isGuiThread());
        const bool ok =
            background::runOnGuiThreadAndWait([&] { ranOnGui = background::isGuiThread(); });
        EXPECT_TRUE(ok);
        seenOnReturn = ranOnGui.load();
        returned = true;
    });
    // The worker returns only once this thread runs its function, so the test waits with waitFor
    // before joining.
    const bool finished = waitFor([&] { return returned.load(); });
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_TRUE(seenOnReturn);
}
