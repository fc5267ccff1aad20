// The fetch-capability flags under concurrent result sets: readers see a
// flag go from true to false once and never back, while setters run.
#include "driver/Core/DruneSettings.h"

#include "Support/CriticalSection.h"

#include "ds_testing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using Tavro::Drune::DruneSettings;
using Tavro::Support::CriticalSection;

// Four readers poll the flags while two setters clear them again and again. Readers only count
// violations in an atomic, and the main thread asserts once everything has been joined.
TEST(DruneSettingsThreadsTest, SettersRacingReaders)
{
    CriticalSection fetch;
    CriticalSection emulation;
    CriticalSection cloudFetch;
    DruneSettings settings(&fetch, &emulation, &cloudFetch);
    FerrowTest::RecordingLogger log(Tavro::Support::LOG_OFF);
    // Threads spin on this gate until all six exist. Without it the first ones could finish before
    // the last had started, and little would overlap.
    std::atomic<bool> start{false};
    std::atomic<int> backToTrue{0};

    std::vector<std::thread> threads;
    for (int reader = 0; reader < 4; ++reader)
    {
        threads.emplace_back([&] {
            while (!start.load())
            {
            }
            // Private to each reader, because the rule is about the order one thread observes:
            // once it has read false, it must not read true later.
            bool seenFalse[3] = {false, false, false};
            for (int round = 0; round < 20000; ++round)
            {
                // The flags are read by three separate calls, so they are no joint snapshot. Each
                // index is therefore judged only against its own history.
                const bool flags[3] = {settings.IsServerSupportsFetchPrior(), settings.IsServerSupportsFetchFirst(),
                                       settings.IsServerReportsCorrectStartRowOffset()};
                for (int i = 0; i < 3; ++i)
                {
                    // Reads of true, false, true count one violation, on the third round; true,
                    // true, false count none.
                    if (flags[i] && seenFalse[i])
                    {
                        ++backToTrue;
                    }
                    seenFalse[i] = seenFalse[i] || !flags[i];
                }
            }
        });
    }
    for (int setter = 0; setter < 2; ++setter)
    {
        threads.emplace_back([&] {
            while (!start.load())
            {
            }
            // Only the first call of each setter can change a flag. The remaining rounds check
            // that repeated clearing never lets true show through.
            for (int round = 0; round < 200; ++round)
            {
                settings.SetServerNotSupportsFetchPrior(log);
                settings.SetServerNotSupportsFetchFirst(log);
                settings.SetServerReportsIncorrectStartRowOffset(log);
            }
        });
    }
    start = true;
    // The lambdas hold references to locals of this test, so every thread must end before the test
    // returns. Joining also makes the setters' writes visible to the final checks.
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(0, backToTrue.load());
    EXPECT_FALSE(settings.IsServerSupportsFetchPrior());
    EXPECT_FALSE(settings.IsServerSupportsFetchFirst());
    EXPECT_FALSE(settings.IsServerReportsCorrectStartRowOffset());
}
