/*
 * Tests SerialQueue, which runs submitted work one item at a time off the calling thread, and
 * Completion, a callback that forwards at most one answer across its copies. The queue tests check
 * submission order, that destruction runs pending and delayed work, and nested sync. The
 * Completion tests check single delivery and the nullopt answer when the last copy dies uncalled.
 */
#include "Foundation/SerialQueue.h"
#include "Foundation/Completion.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace vintrel;

TEST(SerialQueueTest, RunsWorkOneAtATimeInSubmissionOrderOffTheCaller)
{
    SerialQueue queue(QStringLiteral("test.queue"));
    std::vector<int> order; // touched only on the queue
    std::atomic<int> running{0};
    bool overlapped = false;
    bool onCaller = false;
    const auto caller = std::this_thread::get_id();
    for (int i = 0; i < 200; ++i) {
        queue.async([&, i] {
            // running counts work in flight; above 1 would mean two items overlapped.
            overlapped |= ++running > 1;
            onCaller |= std::this_thread::get_id() == caller;
            order.push_back(i);
            --running;
        });
    }
    // drain waits for all 200, so reading order here cannot race the queue.
    queue.drain();
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[size_t(i)], i);
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(onCaller);
}

TEST(SerialQueueTest, DestructionRunsPendingWorkInsteadOfDroppingIt)
{
    std::atomic<int> done{0};
    {
        SerialQueue queue(QStringLiteral("test.drain"));
        // The sleep keeps the 50 increments pending when the queue leaves scope, so the count
        // shows destruction runs them.
        queue.async([] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
        for (int i = 0; i < 50; ++i)
            queue.async([&] { ++done; });
    }
    EXPECT_EQ(done, 50);
}

TEST(SerialQueueTest, SyncWaitsForEarlierWorkAndNestsWithoutDeadlock)
{
    SerialQueue queue(QStringLiteral("test.sync"));
    std::vector<QString> steps;
    queue.async([&] { steps.push_back("async"); });
    // sync runs only after the earlier async work.
    queue.sync([&] {
        steps.push_back("sync");
        queue.sync([&] { steps.push_back("nested"); }); // runs inline on the queue
    });
    EXPECT_EQ(steps, (std::vector<QString>{"async", "sync", "nested"}));
}

TEST(CompletionTest, ForwardsExactlyOnceAcrossCopies)
{
    std::vector<std::optional<int>> calls;
    Completion<int> completion([&](std::optional<int> value) { calls.push_back(value); });
    const Completion<int> copy = completion;
    EXPECT_TRUE(copy.isPending());
    // The first call wins: the 8 is ignored, and cancel after an answer changes nothing.
    copy(7);
    completion(8);
    completion.cancel();
    EXPECT_EQ(calls, (std::vector<std::optional<int>>{7}));
    EXPECT_FALSE(completion.isPending());
}

TEST(CompletionTest, AnswersNothingWhenTheLastCopyGoesUncalled)
{
    std::vector<std::optional<QString>> calls;
    {
        Completion<QString> completion(
            [&](std::optional<QString> value) { calls.push_back(value); });
        auto held = std::make_unique<Completion<QString>>(completion);
        // A replaced request: the holder drops it without calling.
        held.reset();
        EXPECT_TRUE(calls.empty()); // another copy is still alive
    }
    // Destroying the last uncalled copy answers nullopt exactly once.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls.front(), std::nullopt);
}

TEST(SerialQueueTest, LaterWorkRunsWhenDueBehindWhatIsQueuedAndIsNotDroppedAtTheEnd)
{
    std::vector<QString> steps; // touched only on the queue
    std::atomic<bool> ranLate{false};
    {
        SerialQueue queue(QStringLiteral("test.later"));
        // Due in 0.05 s, so "now", submitted after it, runs first.
        queue.asyncAfter(0.05, [&] {
            steps.push_back("due");
            ranLate = true;
        });
        queue.async([&] { steps.push_back("now"); });
        ASSERT_TRUE(waitFor([&] { return ranLate.load(); }, 10000));
        // Due in an hour; when the queue is destroyed, it runs after "after" instead of being
        // dropped.
        queue.asyncAfter(3600, [&] { steps.push_back("at the end"); });
        queue.async([&] { steps.push_back("after"); });
    }
    EXPECT_EQ(steps, (std::vector<QString>{"now", "due", "after", "at the end"}));
}
