/*
 * Checks that nested ScopedShared scopes install a Scheduler as the shared one and restore the
 * previous one when they end. The outer form makes its own ManualScheduler, and the inner takes a
 * given instance.
 */
#include "support/ScopedShared.h"
#include "Foundation/Scheduler.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

using namespace vintrel;
using vintrel::testing::ManualScheduler;
using vintrel::testing::ScopedShared;

TEST(ScopedShared, LeavingAScopeBringsBackWhatWasThereBefore)
{
    {
        const ScopedShared<Scheduler, ManualScheduler> outer;
        EXPECT_EQ(&Scheduler::shared(), outer.get().get());
        {
            const ScopedShared<Scheduler> inner(std::make_shared<ManualScheduler>());
            EXPECT_EQ(&Scheduler::shared(), inner.get().get());
        }
        EXPECT_EQ(&Scheduler::shared(), outer.get().get());
    }
    // The default again, made afresh: not a test's scheduler.
    EXPECT_EQ(dynamic_cast<ManualScheduler *>(&Scheduler::shared()), nullptr);
}
