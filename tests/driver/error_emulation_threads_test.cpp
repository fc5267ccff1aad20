// Two statements' threads fetch from their own operations through one
// decorator at once: each operation is counted on its own, so each meets
// its emulated error exactly at its own numbered fetch.
#include "fault_emulation_testing.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace FerrowTest;

namespace {

const int FETCHES = 400;
const uint64_t FAILING_FETCH = 250;

} // namespace

TEST(ErrorEmulationThreadsTest, TwoOperationsAreCountedApartUnderTheSharedMap)
{
    EmulationFixture fixture;
    fixture.m_settings.m_fetchErrEmulationInfo[FAILING_FETCH] = {0, true};
    const cli::TOperationHandle operations[] = {fixture.Execute("SELECT 1", "first"),
                                                fixture.Execute("SELECT 2", "second")};
    std::vector<int> failedAt(2, -1);
    std::vector<int> failures(2, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
    {
        threads.emplace_back([&, t] {
            for (int fetch = 0; fetch < FETCHES; ++fetch)
            {
                try
                {
                    fixture.Fetch(operations[t]);
                }
                catch (const Tavro::Support::ErrorException&)
                {
                    failedAt[t] = fetch;
                    ++failures[t];
                }
            }
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    for (int t = 0; t < 2; ++t)
    {
        EXPECT_EQ(1, failures[t]);
        EXPECT_EQ(static_cast<int>(FAILING_FETCH), failedAt[t]);
    }
}
