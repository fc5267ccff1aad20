// Straggler detection over a clock the test moves: the quantile that starts
// the checks, the median as the norm, the threshold, and downloads too quick
// to time.
#include "driver/HiveClient/DruneStragglerManager.h"

#include "result_files_testing.h"

#include <gtest/gtest.h>

using namespace Tavro::Drune;
using FerrowTest::DownloadExecution;
using FerrowTest::ManualDownloadClock;

namespace {

class StragglerManagerTest : public ::testing::Test
{
protected:
    StragglerManagerTest() : m_manager(m_execution.settings, m_execution.log) {}

    // A download of in_bytes that took in_ms, finished now.
    void Complete(uint64_t in_bytes, uint64_t in_ms)
    {
        m_manager.DownloadCompleted("File x: ", m_clock.m_monotonicMs - in_ms, in_bytes);
    }

    // Whether a download that began in_ms ago expecting in_bytes straggles.
    bool Straggles(uint64_t in_ms, int64_t in_bytes)
    {
        return m_manager.CheckIfStraggler("File y: ", m_clock.m_monotonicMs - in_ms, in_bytes);
    }

    ManualDownloadClock m_clock;
    DownloadExecution m_execution;
    DruneStragglerManager m_manager;
};

// 1 MB/s completions; a download expecting 1 MB takes 1 s at the norm, so
// with the defaults its threshold is 5 + 1 x 1.5 = 6.5 s.
TEST_F(StragglerManagerTest, ChecksStartOnceTheQuantileOfTheBatchCompleted)
{
    struct Case
    {
        double quantile;
        int completionsBeforeActive;
    };
    for (const Case& c : {Case{0.0, 1}, Case{0.6, 3}, Case{1.0, 5}})
    {
        SCOPED_TRACE(c.quantile);
        m_execution.settings.m_stragglerDownloadQuantile = c.quantile;
        m_manager.ResetStragglerMitigation();
        m_manager.SetNumUrlsInBatch(5);
        for (int done = 0; done < 5; ++done)
        {
            EXPECT_EQ(done >= c.completionsBeforeActive, Straggles(60000, 1000000)) << done;
            Complete(1000000, 1000);
        }
        EXPECT_TRUE(Straggles(6501, 1000000));
        EXPECT_FALSE(Straggles(6500, 1000000));
    }
}

TEST_F(StragglerManagerTest, TheNormIsTheMedianOfTheCompletedDownloads)
{
    m_execution.settings.m_stragglerDownloadQuantile = 0;
    m_execution.settings.m_stragglerDownloadPadding = 0;
    m_execution.settings.m_stragglerDownloadMultiplier = 1;
    // Throughputs 2, 8, 4, 6 bytes/s: median 5, so 10 bytes take 2 s.
    for (uint64_t bytes : {2, 8, 4, 6})
    {
        Complete(bytes, 1000);
    }
    EXPECT_FALSE(Straggles(2000, 10));
    EXPECT_TRUE(Straggles(2001, 10));
    // Odd count 2, 4, 9 after a reset: median 4, so 10 bytes take 2.5 s.
    m_manager.ResetStragglerMitigation();
    for (uint64_t bytes : {9, 2, 4})
    {
        Complete(bytes, 1000);
    }
    EXPECT_FALSE(Straggles(2500, 10));
    EXPECT_TRUE(Straggles(2501, 10));
}

// The defaults' example: a median of 10 MB/s and 20 MB expected give
// 5 + 2 x 1.5 = 8 s.
TEST_F(StragglerManagerTest, TheEightSecondExampleAndAnUnknownSize)
{
    m_manager.SetNumUrlsInBatch(1);
    Complete(10000000, 1000);
    EXPECT_FALSE(Straggles(8000, 20000000));
    EXPECT_TRUE(Straggles(8001, 20000000));
    // Nothing known of the size: the padding alone.
    EXPECT_FALSE(Straggles(5000, 0));
    EXPECT_TRUE(Straggles(5001, 0));
}

// A download that took no measurable time has no throughput: it counts as
// completed but gives no sample, so the norm stays finite and the samples
// stay ordered (an infinite or NaN sample would not).
TEST_F(StragglerManagerTest, DownloadsTooQuickToTimeGiveNoSample)
{
    m_execution.settings.m_stragglerDownloadQuantile = 0;
    Complete(0, 0);
    Complete(5000000, 0);
    // Active, but without a norm no download is a straggler.
    EXPECT_FALSE(Straggles(3600000, 1000000));
    Complete(1000000, 1000);
    EXPECT_TRUE(Straggles(6501, 1000000));
    EXPECT_FALSE(Straggles(6500, 1000000));
    EXPECT_TRUE(m_execution.Logged("Calculated elapsed 0 milliseconds; no throughput recorded."));
}

TEST_F(StragglerManagerTest, AResetStopsTheChecksUntilTheQuantileIsReachedAgain)
{
    m_execution.settings.m_stragglerDownloadQuantile = 0.5;
    m_manager.SetNumUrlsInBatch(2);
    Complete(1000000, 1000);
    EXPECT_TRUE(Straggles(60000, 1000000));
    m_manager.ResetStragglerMitigation();
    m_manager.SetNumUrlsInBatch(4);
    Complete(1000000, 1000);
    EXPECT_FALSE(Straggles(60000, 1000000));
    Complete(1000000, 1000);
    EXPECT_TRUE(Straggles(60000, 1000000));
}

} // namespace
