// The set operations over long values once more over enough rows to spill
// under the swap tests' 1 MiB budget, so that alike values meet across
// sorted runs merged from swap files: SQLite's rows all the same, and no
// swap file left behind.
#include "long_values_testing.h"
#include "swap_testing.h"

#include "DSI/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

using namespace FerrowTest;

namespace {

class SpilledLongValuesTest : public LongValuesFixture, public ::testing::WithParamInterface<size_t>
{
protected:
    // 3,200 rows of up to 1,006 bytes: several times the budget.
    SpilledLongValuesTest() : LongValuesFixture(200) {}
};

TEST_P(SpilledLongValuesTest, TheQueryGivesSqlitesRowsAndLeavesNoSwapFile)
{
    ASSERT_GE(uint64_t(1) << 20, Tavro::DSI::MemoryManager::GetInstance()->GetMaximumMemorySize());
    const std::string sql = LongValuesQueries().at(GetParam());
    EXPECT_EQ("", DifferenceFromSqlite(sql)) << sql;
    EXPECT_TRUE(std::filesystem::is_empty(SwapEnvironment::SwapDirectory())) << sql;
}

INSTANTIATE_TEST_SUITE_P(EveryQuery, SpilledLongValuesTest, ::testing::Range(size_t(0), LongValuesQueries().size()));

// MIN and MAX of the same values under the same budget.
class SpilledLongExtremesTest : public SpilledLongValuesTest
{
};

TEST_P(SpilledLongExtremesTest, TheQueryGivesSqlitesRowsAndLeavesNoSwapFile)
{
    ASSERT_GE(uint64_t(1) << 20, Tavro::DSI::MemoryManager::GetInstance()->GetMaximumMemorySize());
    const std::string sql = LongValuesExtremeQueries().at(GetParam());
    EXPECT_EQ("", DifferenceFromSqlite(sql)) << sql;
    EXPECT_TRUE(std::filesystem::is_empty(SwapEnvironment::SwapDirectory())) << sql;
}

INSTANTIATE_TEST_SUITE_P(EveryQuery, SpilledLongExtremesTest,
                         ::testing::Range(size_t(0), LongValuesExtremeQueries().size()));

// COUNT(DISTINCT) over mixed text types under the same budget.
class SpilledMixedTextTest : public SpilledLongValuesTest
{
};

TEST_P(SpilledMixedTextTest, TheQueryGivesSqlitesRowsAndLeavesNoSwapFile)
{
    ASSERT_GE(uint64_t(1) << 20, Tavro::DSI::MemoryManager::GetInstance()->GetMaximumMemorySize());
    const std::string sql = MixedTextDistinctQueries().at(GetParam());
    EXPECT_EQ("", DifferenceFromSqlite(sql)) << sql;
    EXPECT_TRUE(std::filesystem::is_empty(SwapEnvironment::SwapDirectory())) << sql;
}

INSTANTIATE_TEST_SUITE_P(EveryQuery, SpilledMixedTextTest,
                         ::testing::Range(size_t(0), MixedTextDistinctQueries().size()));

// The values whose blanks run past the kept bytes under the same budget.
class SpilledBlankRunsTest : public SpilledLongValuesTest
{
};

TEST_P(SpilledBlankRunsTest, TheQueryGivesSqlitesRowsAndLeavesNoSwapFile)
{
    ASSERT_GE(uint64_t(1) << 20, Tavro::DSI::MemoryManager::GetInstance()->GetMaximumMemorySize());
    const std::pair<std::string, bool> query = BlankRunQueries().at(GetParam());
    EXPECT_EQ("", DifferenceFromSqlite(query.first, {}, "", query.second)) << query.first;
    EXPECT_TRUE(std::filesystem::is_empty(SwapEnvironment::SwapDirectory())) << query.first;
}

INSTANTIATE_TEST_SUITE_P(EveryQuery, SpilledBlankRunsTest, ::testing::Range(size_t(0), BlankRunQueries().size()));

// STRING and VARCHAR values of 20 and 300 characters over 20,000 rows each,
// and the long values above as STRING, several times the budget: grouped,
// made distinct, sorted and joined as SQLite does, through swap files.
class SpilledStringValuesTest : public StringValuesFixture, public ::testing::WithParamInterface<size_t>
{
protected:
    SpilledStringValuesTest() : StringValuesFixture(50, 20000) {}
};

TEST_P(SpilledStringValuesTest, TheQueryGivesSqlitesRowsAndLeavesNoSwapFile)
{
    ASSERT_GE(uint64_t(1) << 20, Tavro::DSI::MemoryManager::GetInstance()->GetMaximumMemorySize());
    const auto query = StringValuesQueries().at(GetParam());
    EXPECT_EQ("", DifferenceFromSqlite(query.first, {}, "", query.second)) << query.first;
    EXPECT_TRUE(std::filesystem::is_empty(SwapEnvironment::SwapDirectory())) << query.first;
}

INSTANTIATE_TEST_SUITE_P(EveryQuery, SpilledStringValuesTest,
                         ::testing::Range(size_t(0), StringValuesQueries().size()));

} // namespace
