#pragma once

#include "Foundation/Scheduler.h"

#include <cstdint>
#include <vector>

namespace vintrel::testing {

// A scheduler whose clock moves only when told: tests advance time and due work runs at
// once, in the order of its due time (and of scheduling, for equal times), without sleeping.
class ManualScheduler final : public Scheduler {
public:
    double now() const override { return m_now; }

    // Moves the clock forward by `seconds`, running every task that falls due on the way.
    // Work scheduled by a running task also runs when it falls due within the step.
    void advance(double seconds);
    // Tasks that may still run.
    int pendingCount() const;

protected:
    void schedule(std::shared_ptr<vintrel::detail::ScheduledTaskState> task, double delay) override;

private:
    struct Entry {
        double due;
        std::uint64_t order;
        std::shared_ptr<vintrel::detail::ScheduledTaskState> task;
    };

    double m_now = 0;
    std::uint64_t m_nextOrder = 0;
    std::vector<Entry> m_entries;
};

} // namespace vintrel::testing
