// The cancel flag is set by the thread that cancels a statement while the
// thread running it reads the flag through the context.
#include "execution_context_testing.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Tavro::Drune;

namespace
{

TEST(CancelFlagThreads, TheRunningThreadSeesTheFlagAnotherThreadSets)
{
    std::atomic<bool> cancelled(false);
    DriverTest::TestExecutionContext context(nullptr, cancelled, false, nullptr, nullptr);
    std::atomic<bool> seenUnset(false);

    std::thread runner([&] {
        seenUnset = !context.m_cancelFlag->load();
        while (!context.m_cancelFlag->load())
        {
            std::this_thread::yield();
        }
    });
    std::thread canceller([&] { cancelled.store(true); });
    canceller.join();
    runner.join();

    EXPECT_TRUE(context.m_cancelFlag->load());
    EXPECT_EQ(&cancelled, context.m_cancelFlag);
}

} // namespace
