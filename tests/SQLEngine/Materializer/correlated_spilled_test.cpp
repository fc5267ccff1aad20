// The keyed correlated shapes over a table that cannot find its rows again,
// of 8,000 rows, under the swap tests' 1 MiB budget: the copy each outer
// row jumps into holds no more than the budget, spills past it, and still
// gives SQLite's rows, leaving no swap file behind.
#include "correlated_testing.h"
#include "swap_testing.h"

#include "DSI/MemoryManager.h"
#include "DSI/SwapFile.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>

using namespace FerrowTest;

namespace {

const uint64_t SPILLED_CORRELATED_ROWS = 8000;

class SpilledCorrelatedTest : public CorrelatedFixture
{
protected:
    // SQLite seeks the key instead of scanning the table for each outer row.
    SpilledCorrelatedTest() : CorrelatedFixture(SPILLED_CORRELATED_ROWS, false)
    {
        sqlite3_exec(m_sqlite.GetDatabase(), "CREATE INDEX b_k ON b (k)", nullptr, nullptr, nullptr);
    }
};

TEST_F(SpilledCorrelatedTest, AJumpedCopyLargerThanTheBudgetSpillsAndGivesSqlitesRows)
{
    Tavro::DSI::MemoryManager& memory = *Tavro::DSI::MemoryManager::GetInstance();
    ASSERT_GE(uint64_t(1) << 20, memory.GetMaximumMemorySize());
    for (const CorrelatedShape& shape : CorrelatedShapes())
    {
        if (!shape.m_isKeyed)
        {
            continue;
        }
        const std::string sql = OverTable(shape.m_sql, "b");
        const uint64_t writtenBefore = Tavro::Support::SwapFile::GetBytesWritten();
        EXPECT_EQ("", DifferenceFromSqlite(sql, {}, OverTable(shape.m_sqliteSql, "b"))) << sql;
        if (memory.CanSwap())
        {
            EXPECT_LT(writtenBefore, Tavro::Support::SwapFile::GetBytesWritten()) << sql;
        }
        EXPECT_TRUE(std::filesystem::is_empty(SwapEnvironment::SwapDirectory())) << sql;
    }
}

} // namespace
