/*
 * Tests ManualScheduler, a clock that moves only when advanced, and the shared Scheduler that
 * fires on the Qt event loop. Tasks are given a delay or interval and an optional context QObject;
 * ScheduledTask and ScopedTask handles cancel them. The manual tests check run order, what now()
 * shows inside a task, each way a task is dropped, repeats, and odd delays. The last test checks
 * the same rules on the real event loop.
 */
#include "Foundation/Scheduler.h"
#include "support/ManualScheduler.h"

#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace vintrel;
using vintrel::testing::ManualScheduler;

TEST(ManualSchedulerTest, RunsDueTasksInTimeThenSchedulingOrder)
{
    ManualScheduler scheduler;
    QObject context;
    QStringList ran;
    // The task captures name by value, so each task logs its own name even after note has
    // returned.
    const auto note = [&](const QString &name) { return [&, name] { ran << name; }; };
    scheduler.after(2.0, &context, note("b"));
    scheduler.after(1.0, &context, note("a"));
    scheduler.after(2.0, &context, note("c")); // same time as b: after it
    scheduler.after(5.0, &context, note("late"));

    // Only a, due at 1.0, is reached; b and c at 2.0 run on the next advance, in the order they
    // were scheduled.
    scheduler.advance(1.5);
    EXPECT_EQ(ran, QStringList{"a"});
    EXPECT_DOUBLE_EQ(scheduler.now(), 1.5);
    scheduler.advance(0.5);
    EXPECT_EQ(ran, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(scheduler.pendingCount(), 1);
}

TEST(ManualSchedulerTest, ClockShowsEachTaskItsOwnDueTime)
{
    ManualScheduler scheduler;
    QList<double> seen;
    // Inside the task now() is its due time 1.0, not the advance target 10, and the task added at
    // 1.5 runs in this same advance.
    scheduler.after(1.0, nullptr, [&] {
        seen << scheduler.now();
        // Work scheduled from inside a task runs in the same step when it falls due.
        scheduler.after(0.5, nullptr, [&] { seen << scheduler.now(); });
    });
    scheduler.advance(10);
    EXPECT_EQ(seen, (QList<double>{1.0, 1.5}));
    EXPECT_DOUBLE_EQ(scheduler.now(), 10);
}

TEST(ManualSchedulerTest, CancelledOrOrphanedTasksNeverRun)
{
    ManualScheduler scheduler;
    int runs = 0;
    // Four ways a task is dropped: cancel(), its context destroyed, a ScopedTask leaving scope,
    // and a ScopedTask reassigned.
    auto cancelled = scheduler.after(1, nullptr, [&] { ++runs; });
    auto context = std::make_unique<QObject>();
    auto orphaned = scheduler.after(1, context.get(), [&] { ++runs; });
    {
        ScopedTask scoped = scheduler.after(1, nullptr, [&] { ++runs; });
    }
    ScopedTask replaced = scheduler.after(1, nullptr, [&] { ++runs; });
    // Assigning cancels the task held before, so only the +10 counts.
    replaced = scheduler.after(1, nullptr, [&] { runs += 10; });

    cancelled.cancel();
    context.reset();
    EXPECT_FALSE(cancelled.isPending());
    EXPECT_FALSE(orphaned.isPending());
    scheduler.advance(2);
    EXPECT_EQ(runs, 10); // only the replacement
    EXPECT_FALSE(replaced.isPending());
}

TEST(ManualSchedulerTest, RepeatingTaskRunsEachIntervalUntilCancelled)
{
    ManualScheduler scheduler;
    int ticks = 0;
    ScheduledTask task = scheduler.every(0.25, nullptr, [&] { ++ticks; });
    // Due times 0.25 to 1.0 fall inside 1.1; 1.25 does not.
    scheduler.advance(1.1); // 0.25, 0.5, 0.75, 1.0
    EXPECT_EQ(ticks, 4);
    task.cancel();
    scheduler.advance(1.0);
    EXPECT_EQ(ticks, 4);
}

TEST(ManualSchedulerTest, BadDelaysRunAtOnceAndZeroIntervalsCannotSpin)
{
    ManualScheduler scheduler;
    int runs = 0;
    // Negative and NaN delays count as due now, so advance(0) runs both.
    scheduler.after(-3, nullptr, [&] { ++runs; });
    scheduler.after(std::nan(""), nullptr, [&] { ++runs; });
    scheduler.advance(0);
    EXPECT_EQ(runs, 2);
    int ticks = 0;
    scheduler.every(0, nullptr, [&] { ++ticks; });
    // A zero interval acts as one millisecond: 0.0105 s holds ticks at 1 to 10 ms.
    scheduler.advance(0.0105);
    EXPECT_EQ(ticks, 10); // one per millisecond at most
}

namespace {
// Runs the event loop until `done` or a generous safety limit.
void spinUntil(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer limit;
    limit.start(5000);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Each pass waits at most 50 ms, so done() is checked again even when no event arrives.
    while (!done() && limit.isActive())
        loop.processEvents(QEventLoop::WaitForMoreEvents, 50);
}
} // namespace

TEST(TimerSchedulerTest, FiresOnTheEventLoopUnlessCancelledOrContextGone)
{
    // Clears any installed scheduler so shared() gives the default one.
    Scheduler::setSharedForTesting(nullptr);
    Scheduler &scheduler = Scheduler::shared();
    const double start = scheduler.now();
    QStringList ran;
    QObject context;
    auto doomed = std::make_unique<QObject>();
    scheduler.after(0, doomed.get(), [&] { ran << "doomed"; });
    auto cancelled = scheduler.after(0, &context, [&] { ran << "cancelled"; });
    scheduler.after(0, &context, [&] { ran << "kept"; });
    // The context goes before the event loop runs, so the zero-delay task tied to it must never
    // fire.
    doomed.reset();
    cancelled.cancel();
    int ticks = 0;
    ScopedTask repeating = scheduler.every(0.001, &context, [&] { ++ticks; });

    // Waits for the kept task and at least three ticks of the 1 ms repeat.
    spinUntil([&] { return !ran.isEmpty() && ticks >= 3; });
    EXPECT_EQ(ran, QStringList{"kept"});
    EXPECT_GE(ticks, 3);
    EXPECT_GE(scheduler.now(), start);
}
