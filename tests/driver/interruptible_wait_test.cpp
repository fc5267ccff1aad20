// The wake-up of a call's waits: a cancel wakes only the call it reached,
// never a later one.
#include "driver/HiveClient/DruneInterruptibleWait.h"

#include <gtest/gtest.h>

#include <poll.h>

namespace {

using Tavro::Drune::DruneInterruptibleWait;

// Whether a wait on the descriptor would end now.
bool IsAwake(const DruneInterruptibleWait& in_wait)
{
    pollfd wake = {in_wait.WakeUpDescriptor(), POLLIN, 0};
    return ::poll(&wake, 1, 0) > 0 && 0 != (wake.revents & POLLIN);
}

TEST(InterruptibleWait, ACancelWakesTheCallItReachedAndNoLaterOne)
{
    DruneInterruptibleWait wait;
    wait.Begin(true);
    ASSERT_LE(0, wait.WakeUpDescriptor());
    EXPECT_FALSE(IsAwake(wait));
    wait.Interrupt();
    EXPECT_TRUE(IsAwake(wait));
    const DruneInterruptibleWait::Outcome cut = wait.End();
    EXPECT_TRUE(cut.isMarked);
    EXPECT_TRUE(cut.isWaitEnded);
    // Calls after it, with no cancel, wait undisturbed, again and again.
    for (int call = 0; call < 3; ++call)
    {
        wait.Begin(true);
        EXPECT_FALSE(IsAwake(wait));
        const DruneInterruptibleWait::Outcome calm = wait.End();
        EXPECT_FALSE(calm.isMarked);
        EXPECT_FALSE(calm.isWaitEnded);
    }
    // A cancel between calls reaches none.
    wait.Interrupt();
    wait.Begin(true);
    EXPECT_FALSE(IsAwake(wait));
    // A second cancel of one call wakes it as the first did, and is gone
    // by the next.
    wait.Interrupt();
    wait.Interrupt();
    EXPECT_TRUE(IsAwake(wait));
    EXPECT_TRUE(wait.End().isWaitEnded);
    wait.Begin(true);
    EXPECT_FALSE(IsAwake(wait));
    wait.End();
}

TEST(InterruptibleWait, ACallThatMustNotBeCutOffIsOnlyMarked)
{
    DruneInterruptibleWait wait;
    wait.Begin(false);
    EXPECT_EQ(-1, wait.WakeUpDescriptor());
    wait.Interrupt();
    const DruneInterruptibleWait::Outcome marked = wait.End();
    EXPECT_TRUE(marked.isMarked);
    EXPECT_FALSE(marked.isWaitEnded);
    wait.Begin(true);
    EXPECT_FALSE(IsAwake(wait));
    wait.End();
}

} // namespace
