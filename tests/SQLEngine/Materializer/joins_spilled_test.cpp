// Each join type through the hash join and the nested block join once more,
// over 20,000 rows under the swap tests' 1 MiB budget (set up with the
// ordering queries of this program): each join gets its minimum and a share
// of a third of what is left, far less than its inputs. SQLite's rows all
// the same, and no swap file left behind by any query.
#include "joins_testing.h"
#include "swap_testing.h"

#include "DSI/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

using namespace FerrowTest;

namespace {

const uint64_t SPILLED_JOIN_ROWS = 20000;

class SpilledJoinQueriesTest : public JoinQueriesFixture, public ::testing::WithParamInterface<size_t>
{
protected:
    SpilledJoinQueriesTest() : JoinQueriesFixture(SPILLED_JOIN_ROWS) {}
};

TEST_P(SpilledJoinQueriesTest, TheJoinGivesSqlitesRowsAndLeavesNoSwapFile)
{
    ASSERT_GE(uint64_t(1) << 20, Tavro::DSI::MemoryManager::GetInstance()->GetMaximumMemorySize());
    ASSERT_TRUE(std::filesystem::is_empty(SwapEnvironment::SwapDirectory()));
    const JoinCase query = JoinTypeCases().at(GetParam());
    EXPECT_EQ("", DifferenceFromSqlite(query.m_engineSql, {}, query.m_sqliteSql)) << query.m_engineSql;
    EXPECT_TRUE(std::filesystem::is_empty(SwapEnvironment::SwapDirectory())) << query.m_engineSql;
}

INSTANTIATE_TEST_SUITE_P(EveryJoin, SpilledJoinQueriesTest, ::testing::Range(size_t(0), JoinTypeCases().size()));

} // namespace

namespace {

const uint64_t SPILLED_TEXT_KEY_JOIN_ROWS = 100000;

class SpilledTextKeyJoinQueriesTest : public TextKeyJoinFixture, public ::testing::WithParamInterface<size_t>
{
protected:
    SpilledTextKeyJoinQueriesTest() : TextKeyJoinFixture(SPILLED_TEXT_KEY_JOIN_ROWS) {}
};

// The text key joins over 100,000 rows, far more than the budget holds.
TEST_P(SpilledTextKeyJoinQueriesTest, TheJoinGivesSqlitesRowsAndLeavesNoSwapFile)
{
    ASSERT_GE(uint64_t(1) << 20, Tavro::DSI::MemoryManager::GetInstance()->GetMaximumMemorySize());
    ASSERT_TRUE(std::filesystem::is_empty(SwapEnvironment::SwapDirectory()));
    const JoinCase query = TextKeyJoinCases().at(GetParam());
    EXPECT_EQ("", DifferenceFromSqlite(query.m_engineSql, {}, query.m_sqliteSql)) << query.m_engineSql;
    EXPECT_TRUE(std::filesystem::is_empty(SwapEnvironment::SwapDirectory())) << query.m_engineSql;
}

INSTANTIATE_TEST_SUITE_P(EveryTextKeyJoin, SpilledTextKeyJoinQueriesTest,
                         ::testing::Range(size_t(0), TextKeyJoinCases().size()));

} // namespace
