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

} // namespace
