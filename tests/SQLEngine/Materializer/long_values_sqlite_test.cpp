// UNION and DISTINCT over a UNION ALL of text values longer than the bytes a
// sorted row keeps of a long value, alike up to a point just before, at and
// after that many bytes and far beyond it: the engine's rows checked against
// SQLite's over the same values. And STRING and VARCHAR values of 20 and 300
// characters, and of the lengths above as STRING, grouped, made distinct,
// sorted and joined as SQLite does. And short STRING values grouped and
// sorted within the memory budget without a swap file, at row counts below
// and above what a sort once held in memory whatever the budget.
#include "long_values_testing.h"

#include "DSI/SwapFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace FerrowTest;

namespace {

class LongValuesTest : public LongValuesFixture
{
protected:
    LongValuesTest() : LongValuesFixture(3) {}
};

TEST_F(LongValuesTest, SetOperationsTellValuesApartByTheirWholeText)
{
    for (const std::string& sql : LongValuesQueries())
    {
        EXPECT_EQ("", DifferenceFromSqlite(sql)) << sql;
    }
}

TEST_F(LongValuesTest, CountDistinctOverMixedTextTypesTellsValuesApartByTheirWholeText)
{
    for (const std::string& sql : MixedTextDistinctQueries())
    {
        EXPECT_EQ("", DifferenceFromSqlite(sql)) << sql;
    }
}

TEST_F(LongValuesTest, MinAndMaxAreWholeValuesToldApartByTheirWholeText)
{
    for (const std::string& sql : LongValuesExtremeQueries())
    {
        EXPECT_EQ("", DifferenceFromSqlite(sql)) << sql;
    }
}

// Values whose first bytes are blanks up to and past the bytes a sorted row
// keeps: only the rest tells whether they end there, and they sort, group
// and count as SQLite's RTRIM collation orders them.
TEST_F(LongValuesTest, BlankRunsPastTheKeptBytesSortAsTheirWholeValues)
{
    for (const auto& query : BlankRunQueries())
    {
        EXPECT_EQ("", DifferenceFromSqlite(query.first, {}, "", query.second)) << query.first;
    }
}

class StringValuesTest : public StringValuesFixture
{
protected:
    StringValuesTest() : StringValuesFixture(3, 5000) {}
};

TEST_F(StringValuesTest, GroupingSortsAndJoinsGiveSqlitesRows)
{
    for (const auto& query : StringValuesQueries())
    {
        EXPECT_EQ("", DifferenceFromSqlite(query.first, {}, "", query.second)) << query.first;
    }
}

// 100,000 rows of 20-character text, 10,000 values, as STRING and as
// VARCHAR(32): more rows than a sort holds in memory were a STRING value's
// cell as wide as a long value's, few enough at the cell of a short VARCHAR.
class ShortStringValuesTest : public OracleQueryTest
{
protected:
    ShortStringValuesTest()
    {
        for (const bool isString : {true, false})
        {
            RandomColumnSpec text{"s", SQL_VARCHAR, 0.05, 10000};
            text.m_textLength = 20;
            text.m_isLengthUnbounded = isString;
            text.m_isUniform = true;
            AddGeneratedTable(isString ? "s20" : "v20", {text, {"n", SQL_INTEGER}}, 100000);
        }
    }
};

TEST_F(ShortStringValuesTest, GroupingAndSortingWithinTheBudgetWriteNoSwapFile)
{
    for (const char* table : {"s20", "v20"})
    {
        const std::string t(table);
        const std::pair<std::string, bool> queries[] = {
            {"SELECT s, COUNT(*) FROM " + t + " GROUP BY s", false},
            {"SELECT s, n FROM " + t + " ORDER BY s, n", true},
            {"SELECT DISTINCT s FROM " + t, false},
        };
        for (const auto& query : queries)
        {
            const uint64_t writtenBefore = Tavro::Support::SwapFile::GetBytesWritten();
            EXPECT_EQ("", DifferenceFromSqlite(query.first, {}, "", query.second)) << query.first;
            EXPECT_EQ(writtenBefore, Tavro::Support::SwapFile::GetBytesWritten()) << query.first;
        }
    }
}

// 300,000 rows of 20-character STRING values, 30,000 of them distinct: their
// sorted rows (some 20 MB) pass the resident blocks a sort kept whatever the
// budget (256 of 64 KB) and fit the default budget of 2 GB many times over.
class ShortStringRowsWithinTheBudgetTest : public OracleQueryTest
{
protected:
    ShortStringRowsWithinTheBudgetTest()
    {
        RandomColumnSpec text{"s", SQL_VARCHAR, 0.05, 30000};
        text.m_textLength = 20;
        text.m_isLengthUnbounded = true;
        text.m_isUniform = true;
        AddGeneratedTable("s20", {text, {"n", SQL_INTEGER}}, 300000);
    }
};

TEST_F(ShortStringRowsWithinTheBudgetTest, GroupingDistinctAndSortingWriteNoSwapBytes)
{
    const std::pair<std::string, bool> queries[] = {
        {"SELECT s, COUNT(*) FROM s20 GROUP BY s", false},
        {"SELECT DISTINCT s FROM s20", false},
        {"SELECT s, n FROM s20 ORDER BY s, n", true},
    };
    for (const auto& query : queries)
    {
        const uint64_t writtenBefore = Tavro::Support::SwapFile::GetBytesWritten();
        EXPECT_EQ("", DifferenceFromSqlite(query.first, {}, "", query.second)) << query.first;
        EXPECT_EQ(writtenBefore, Tavro::Support::SwapFile::GetBytesWritten()) << query.first;
    }
}

} // namespace
