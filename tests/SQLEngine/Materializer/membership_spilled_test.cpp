// The set-read shapes of IN, NOT IN, EXISTS and NOT EXISTS over 20,000 rows
// under the swap tests' 1 MiB budget (set up with the ordering queries of
// this program): SQLite's rows, and no swap file left behind.
#include "membership_testing.h"
#include "swap_testing.h"

#include "DSI/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

using namespace FerrowTest;

namespace {

const uint64_t SPILLED_MEMBERSHIP_ROWS = 20000;

class SpilledMembershipTest : public MembershipFixture, public ::testing::WithParamInterface<size_t>
{
protected:
    SpilledMembershipTest() : MembershipFixture(SPILLED_MEMBERSHIP_ROWS) {}
};

TEST_P(SpilledMembershipTest, TheQueryGivesSqlitesRowsAndLeavesNoSwapFile)
{
    ASSERT_GE(uint64_t(1) << 20, Tavro::DSI::MemoryManager::GetInstance()->GetMaximumMemorySize());
    ASSERT_TRUE(std::filesystem::is_empty(SwapEnvironment::SwapDirectory()));
    const MembershipCase query = SetMembershipCases().at(GetParam());
    EXPECT_EQ("", DifferenceFromSqlite(query.m_sql, query.m_parameters)) << query.m_sql;
    EXPECT_TRUE(std::filesystem::is_empty(SwapEnvironment::SwapDirectory())) << query.m_sql;
}

INSTANTIATE_TEST_SUITE_P(EveryShape, SpilledMembershipTest,
                         ::testing::Range(size_t(0), SetMembershipCases().size()));

} // namespace
