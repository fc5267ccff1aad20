// The queries on row order and grouping once more over 200,000 rows under
// the swap tests' 1 MiB budget, so that every sort, distinct and grouping
// spills to swap files: SQLite's rows all the same, and no swap file left
// behind by any query.
#include "ordering_testing.h"
#include "swap_testing.h"

#include "DSI/MemoryManager.h"
#include "DSI/SwapFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

using namespace FerrowTest;

namespace {

// The memory manager reads its budget from the process's driver when first
// used; the fixtures put a driver of their own in its place, so the budget
// is fixed here, before any of them runs.
class SpilledEnvironment : public SwapEnvironment
{
public:
    void SetUp() override
    {
        SwapEnvironment::SetUp();
        Tavro::DSI::MemoryManager::GetInstance();
    }
};

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new SpilledEnvironment());

const uint64_t SPILLED_ROWS = 200000;

// One test per query, so that each stays short under the memory checker.
class SpilledOrderingQueriesTest : public OrderingQueriesFixture, public ::testing::WithParamInterface<size_t>
{
protected:
    SpilledOrderingQueriesTest() : OrderingQueriesFixture(SPILLED_ROWS) {}

    static bool IsSwapDirectoryEmpty() { return std::filesystem::is_empty(SwapEnvironment::SwapDirectory()); }
};

TEST_P(SpilledOrderingQueriesTest, TheQueryGivesSqlitesRowsAndLeavesNoSwapFile)
{
    // Far less than the rows sorted: every sort of t spills.
    ASSERT_GE(uint64_t(1) << 20, Tavro::DSI::MemoryManager::GetInstance()->GetMaximumMemorySize());
    ASSERT_TRUE(IsSwapDirectoryEmpty());
    const OrderingCase query = Cases().at(GetParam());
    EXPECT_EQ("", DifferenceFromSqlite(query.m_engineSql, {}, query.m_sqliteSql, query.m_isOrdered))
        << query.m_engineSql;
    EXPECT_TRUE(IsSwapDirectoryEmpty()) << query.m_engineSql;
}

class SpilledGroupingTest : public OrderingQueriesFixture
{
protected:
    SpilledGroupingTest() : OrderingQueriesFixture(SPILLED_ROWS) {}
};

// Rows that repeat fold before the grouping sort; groups that pass the
// budget still go to the swap files, and give SQLite's rows.
TEST_F(SpilledGroupingTest, AGroupingOfMoreGroupsThanTheBudgetHoldsStillSpills)
{
    const std::string sql = "SELECT e, COUNT(*), MAX(a) FROM t GROUP BY e";
    const uint64_t writtenBefore = Tavro::Support::SwapFile::GetBytesWritten();
    EXPECT_EQ("", DifferenceFromSqlite(sql, {}, "", false));
    EXPECT_LT(writtenBefore, Tavro::Support::SwapFile::GetBytesWritten());
    EXPECT_TRUE(std::filesystem::is_empty(SwapEnvironment::SwapDirectory()));
}

INSTANTIATE_TEST_SUITE_P(EveryQuery, SpilledOrderingQueriesTest,
                         ::testing::Range(size_t(0), OrderingCases(SPILLED_ROWS).size()));

} // namespace
