// The row mapping of an execution's parameter sets read from two threads at
// once: the diagnostics map row numbers of records the data store posts from
// a thread of its own while the execution's thread looks up statuses. Both
// go through the remembered chunk.
#include "ODBC/ParameterSetStatusSet.h"
#include "ODBC/ParameterSets.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <atomic>
#include <thread>
#include <vector>

using Tavro::ODBC::ParameterSetStatusSet;
using Tavro::ODBC::ParameterSets;

namespace {

TEST(ParameterSetsThreadsTest, MappingWhileStatusesAreSetFromAnotherThread)
{
    // Every third row ignored: many chunks, so both threads keep moving the
    // remembered one.
    constexpr uint64_t ROWS = 3000;
    std::vector<uint16_t> operations(ROWS, 0);
    for (uint64_t row = 2; row < ROWS; row += 3)
    {
        operations[row] = SQL_PARAM_IGNORE;
    }
    const ParameterSets sets(ROWS, operations.data(), true);
    const uint64_t count = sets.GetNumParameterSets();
    std::vector<uint16_t> statuses(ROWS, 0);
    ParameterSetStatusSet statusSet(statuses.data(), sets);

    std::atomic<bool> wrong(false);
    std::thread diagnostics([&] {
        for (int round = 0; round < 20; ++round)
        {
            // From the end backwards: always a different chunk than the
            // other thread's.
            for (uint64_t set = count; set >= 1; --set)
            {
                const int64_t row = sets.MapDSIIParameterSetToApplicationParameterSet(static_cast<int64_t>(set));
                // Two rows of every three are kept: set s is row s + (s - 1) / 2.
                if (row != static_cast<int64_t>(set + (set - 1) / 2))
                {
                    wrong = true;
                }
            }
        }
    });
    for (int round = 0; round < 20; ++round)
    {
        for (uint64_t set = 1; set <= count; ++set)
        {
            statusSet.SetStatus(set, (0 == round % 2) ? Tavro::DSI::DSI_PARAMSET_SUCCESS
                                                      : Tavro::DSI::DSI_PARAMSET_UNUSED);
        }
    }
    diagnostics.join();
    EXPECT_FALSE(wrong);
    // The last round reported every set unused again.
    EXPECT_EQ(SQL_PARAM_UNUSED, statuses[0]);
    EXPECT_EQ(1u, statusSet.GetParamsProcessed());
}

} // namespace
