/*
 * Runs scheduled tasks on a virtual clock that moves only in advance. Tasks fire one at a time,
 * earliest due first and, on equal due times, in scheduling order, until none is due by the
 * target.
 */
#include "support/ManualScheduler.h"

#include <algorithm>
#include <cmath>

namespace vintrel::testing {

void ManualScheduler::schedule(std::shared_ptr<vintrel::detail::ScheduledTaskState> task,
                               double delay)
{
    m_entries.push_back({m_now + delay, m_nextOrder++, std::move(task)});
}

void ManualScheduler::advance(double seconds)
{
    const double target = m_now + (std::isfinite(seconds) && seconds > 0 ? seconds : 0);
    for (;;) {
        // Purged on every pass, because work run in the previous pass may have stopped other tasks
        // from firing.
        std::erase_if(m_entries, [](const Entry &entry) { return !entry.task->canFire(); });
        const auto next = std::min_element(
            m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
        if (next == m_entries.end() || next->due > target)
            break;
        const Entry entry = *next;
        m_entries.erase(next);
        m_now = std::max(m_now, entry.due);
        // Repeating tasks are requeued from their due time, not from now. With interval 1,
        // advancing 3.5 from 0 fires at 1, 2 and 3, then stops at 4.
        if (entry.task->interval > 0) {
            m_entries.push_back({entry.due + entry.task->interval, m_nextOrder++, entry.task});
            entry.task->work();
        } else {
            entry.task->cancelled = true; // fired: no longer pending
            const auto work = std::move(entry.task->work);
            work();
        }
    }
    m_now = target;
}

int ManualScheduler::pendingCount() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(),
                             [](const Entry &entry) { return entry.task->canFire(); }));
}

} // namespace vintrel::testing
