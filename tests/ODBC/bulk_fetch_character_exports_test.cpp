// Rowsets of a CHAR and a WCHAR column, each bound into SLONG, DOUBLE,
// TIMESTAMP, DAY TO SECOND and CHAR, fetched through the exports in bulk by
// the connection's real factory in segments of 7 rows, against the same
// rowset fetched row by row: buffers, lengths, row statuses and diagnostic
// records with their row numbers equal.
#include "bulk_fetch_testing.h"

#include "DSI/IQueryExecutor.h"
#include "ODBC/Statement.h"
#include "TestDSIDriver.h"
#include "TestQueryExecutor.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <ostream>
#include <string>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::TestCell;
using FerrowTest::TestDriverScript;
using FerrowTest::TestQueryExecutor;
using FerrowTest::TestResultEntry;
using FerrowTest::TestResultScript;

namespace {

constexpr SQLULEN ROWS = 100;

struct Target
{
    SQLSMALLINT m_cType;
    SQLLEN m_size;
    // The texts of the column's rows, in turn; each list holds a text that
    // fails and one that warns.
    std::vector<std::string> m_texts;
};

const std::vector<Target>& Targets()
{
    static const std::vector<Target> targets{
        {SQL_C_SLONG, sizeof(SQLINTEGER), {"42", "-7", " 1000 ", "2147483648", "1.5", "+12", "abc", "-2147483648"}},
        {SQL_C_DOUBLE, sizeof(double), {"1.5e3", "-0.25", "  3.25 ", "1e400", "x1", "4.9e-324", "12"}},
        {SQL_C_TYPE_TIMESTAMP,
         sizeof(SQL_TIMESTAMP_STRUCT),
         {"2024-02-29 10:20:30.123456789", "{ts '2024-02-29 10:20:30'}", "2024-02-29", "2024-13-01",
          "1999-12-31 23:59:59"}},
        {SQL_C_INTERVAL_DAY_TO_SECOND,
         sizeof(SQL_INTERVAL_STRUCT),
         {"1 2:3:4.5", "INTERVAL '1 2:3:4' DAY TO SECOND", "-3 4:5:6", "x", "INTERVAL -'10 0:0:1' DAY TO SECOND",
          "99 23:59:59.999999"}},
        {SQL_C_CHAR, 12, {"abc", "a text longer than its buffer", "", "eleven char"}}};
    return targets;
}

constexpr size_t SOURCES = 2;

SQLLEN Rounded(SQLLEN in_size)
{
    return (in_size + 7) / 8 * 8;
}

// Each bound column's value and then its length entry, side by side.
SQLLEN CellSize(const Target& in_target)
{
    return Rounded(in_target.m_size) + static_cast<SQLLEN>(sizeof(SQLLEN));
}

SQLLEN RowSize()
{
    SQLLEN size = 0;
    for (const Target& target : Targets())
    {
        size += CellSize(target);
    }
    return size * static_cast<SQLLEN>(SOURCES);
}

std::string Widen(const std::string& in_ascii)
{
    std::string wide;
    for (const char c : in_ascii)
    {
        wide += c;
        wide += '\0';
    }
    return wide;
}

TestCell TextCell(size_t in_source, size_t in_target, uint32_t in_row)
{
    if (0 == (in_row + in_target) % 13)
    {
        return TestCell::Null();
    }
    // Every fourth row takes the texts in turn; the others the first, which
    // converts.
    const std::vector<std::string>& texts = Targets()[in_target].m_texts;
    const bool inTurn = 0 == in_row % 4;
    const std::string& text = texts[inTurn ? (in_row / 4 + in_source) % texts.size() : 0];
    if (0 == in_source)
    {
        return TestCell::Bytes(text);
    }
    // Text beyond Latin-1 in the wide column, once in a while.
    return TestCell::Bytes(inTurn && 0 == in_row % 3 ? std::string("\x2D\x4E", 2) : Widen(text));
}

TestResultScript Rows(bool in_bulk)
{
    TestResultScript script;
    for (size_t source = 0; source < SOURCES; ++source)
    {
        for (size_t target = 0; target < Targets().size(); ++target)
        {
            FerrowTest::TestColumnScript column{static_cast<int16_t>(0 == source ? SQL_CHAR : SQL_WCHAR), 64};
            column.m_encoding = 0 == source ? ENC_UTF_8 : ENC_UTF_16LE;
            script.m_columns.push_back(column);
        }
    }
    for (uint32_t row = 1; row <= ROWS; ++row)
    {
        std::vector<TestCell> cells;
        for (size_t source = 0; source < SOURCES; ++source)
        {
            for (size_t target = 0; target < Targets().size(); ++target)
            {
                cells.push_back(TextCell(source, target, row));
            }
        }
        script.m_rows.push_back(cells);
    }
    script.m_bulkFetchSupported = in_bulk;
    script.m_segmentRows = 7;
    return script;
}

class BulkFetchCharacterExportsTest : public FerrowTest::BulkFetchExportsFixture
{
protected:
    void BindAll(unsigned char* io_base)
    {
        const bool rowWise = RowWise();
        SQLLEN offset = 0;
        SQLUSMALLINT column = 1;
        for (size_t source = 0; source < SOURCES; ++source)
        {
            for (const Target& target : Targets())
            {
                // Row-wise: the cell's place in the row. Column-wise: a
                // block of the column's values and then its lengths.
                unsigned char* value = io_base + offset;
                unsigned char* length =
                    rowWise ? value + Rounded(target.m_size) : value + Rounded(target.m_size) * SQLLEN{ROWS};
                offset += rowWise ? CellSize(target) : CellSize(target) * SQLLEN{ROWS};
                EXPECT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, column++, target.m_cType, value, target.m_size,
                                                  reinterpret_cast<SQLLEN*>(length)));
            }
        }
    }

    FerrowTest::BulkRowset Fetch(bool in_bulk)
    {
        Execute(Rows(in_bulk), "SELECT * FROM texts");
        EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_UNBIND));

        FerrowTest::BulkRowset rowset(ROWS);
        rowset.m_bytes.assign(static_cast<size_t>(RowSize()) * ROWS, 0xCC);
        SetRowsetAttributes(rowset, ROWS, RowSize());
        BindAll(rowset.m_bytes.data());
        rowset.m_result = SQLFetchScroll(m_statement, SQL_FETCH_NEXT, 0);
        rowset.m_records = RecordsWithRows();
        return rowset;
    }
};

TEST_P(BulkFetchCharacterExportsTest, ARowsetOfTextInBulkEqualsTheSameRowsetRowByRow)
{
    const FerrowTest::BulkRowset bulk = Fetch(true);
    const FerrowTest::BulkRowset single = Fetch(false);
    FerrowTest::ExpectSameRowset(single, bulk, ROWS);
    // The rowset holds rows that convert, warn and fail.
    std::vector<int> statuses(8, 0);
    for (const SQLUSMALLINT status : bulk.m_statuses)
    {
        ++statuses.at(status);
    }
    EXPECT_LT(0, statuses[SQL_ROW_SUCCESS]);
    EXPECT_LT(0, statuses[SQL_ROW_SUCCESS_WITH_INFO]);
    EXPECT_LT(0, statuses[SQL_ROW_ERROR]);
}

INSTANTIATE_TEST_SUITE_P(
    Bindings, BulkFetchCharacterExportsTest,
    ::testing::Values(FerrowTest::BulkBinding{"ColumnWiseSwitchedOnRows", false, TestDriverScript::DSI_BULK_FACTORY},
                      FerrowTest::BulkBinding{"RowWiseSwitchedOnRows", true, TestDriverScript::DSI_BULK_FACTORY}),
    [](const ::testing::TestParamInfo<FerrowTest::BulkBinding>& in_info) { return in_info.param.m_name; });

} // namespace
