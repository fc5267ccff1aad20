// Parameter rows as the data store numbers them, mapped back to application
// rows.
#include "ODBC/ParameterSets.h"

#include <gtest/gtest.h>

#include <vector>

using Tavro::ODBC::ParameterSets;

namespace {

constexpr uint16_t IGNORE = 1;

std::vector<uint64_t> Flatten(const ParameterSets& in_sets)
{
    std::vector<uint64_t> flat;
    for (const ParameterSets::ParamSetChunk& chunk : in_sets.GetChunks())
    {
        flat.insert(flat.end(), {chunk.StartOffset, chunk.Length, chunk.DSIIStartOffset});
    }
    return flat;
}

TEST(ParameterSetsTest, IgnoredRowsSplitTheArrayIntoRuns)
{
    // Ten rows with the third, fourth and tenth ignored; 5 is no ignore.
    const uint16_t operations[10] = {0, 5, IGNORE, IGNORE, 0, 0, 0, 0, 0, IGNORE};
    const ParameterSets sets(10, operations, true);
    EXPECT_EQ(std::vector<uint64_t>({0, 2, 0, 4, 5, 2}), Flatten(sets));
    EXPECT_EQ(10u, sets.GetTotalNumParameterSets());
    EXPECT_EQ(7u, sets.GetNumParameterSets());

    const std::vector<std::pair<int64_t, int64_t>> mapped{{1, 1}, {2, 2}, {3, 5}, {7, 9}, {5, 7}, {1, 1},
                                                          {8, -2}, {0, 0}, {-1, -1}, {-2, -2}};
    for (const auto& m : mapped)
    {
        EXPECT_EQ(m.second, sets.MapDSIIParameterSetToApplicationParameterSet(m.first)) << m.first;
    }

    // A copy maps alike.
    const ParameterSets copy(sets);
    EXPECT_EQ(9, copy.MapDSIIParameterSetToApplicationParameterSet(7));
}

TEST(ParameterSetsTest, WithoutParametersOrIgnoredRowsOrRows)
{
    const ParameterSets none(25, nullptr, false);
    EXPECT_EQ(std::vector<uint64_t>({0, 1, 0}), Flatten(none));
    EXPECT_EQ(1u, none.GetTotalNumParameterSets());
    EXPECT_EQ(1u, none.GetNumParameterSets());

    const ParameterSets all(4, nullptr, true);
    EXPECT_EQ(std::vector<uint64_t>({0, 4, 0}), Flatten(all));
    EXPECT_EQ(4, all.MapDSIIParameterSetToApplicationParameterSet(4));

    const ParameterSets empty(0, nullptr, true);
    EXPECT_TRUE(empty.GetChunks().empty());
    EXPECT_EQ(0u, empty.GetNumParameterSets());
    EXPECT_EQ(-2, empty.MapDSIIParameterSetToApplicationParameterSet(1));

    const uint16_t allIgnored[3] = {IGNORE, IGNORE, IGNORE};
    const ParameterSets ignored(3, allIgnored, true);
    EXPECT_EQ(3u, ignored.GetTotalNumParameterSets());
    EXPECT_EQ(0u, ignored.GetNumParameterSets());
}

} // namespace
