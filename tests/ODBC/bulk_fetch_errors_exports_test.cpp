// Rowsets whose values fail to convert in the middle, fetched through the
// exports in bulk by the connection's real factory against the same rowsets
// fetched row by row: the failing row alone is SQL_ROW_ERROR with its
// record, the rows around it convert, the records of one value are those of
// the row-by-row fetch, and the next rowset is fetched as usual.
#include "bulk_fetch_testing.h"

#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "TestDSIDriver.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

using FerrowTest::TestCell;
using FerrowTest::TestDriverScript;
using FerrowTest::TestResultScript;

namespace {

constexpr SQLULEN ROWSET = 5;
constexpr SQLLEN TEXT = 16;

// The bytes a value takes in the rowset: its size, rounded up so that the
// length entries after it stay aligned, as ODBC requires of them.
SQLLEN AlignedSize(SQLLEN in_size)
{
    const SQLLEN unit = static_cast<SQLLEN>(sizeof(SQLLEN));
    return (in_size + unit - 1) / unit * unit;
}

// One column of one source type, bound as one C type.
struct FailingColumn
{
    const char* m_name;
    int16_t m_sqlType;
    int16_t m_cType;
    SQLLEN m_size;
    std::vector<TestCell> m_cells; // two rowsets of ROWSET rows
    // The state of the third row's last record.
    const char* m_failure;
};

TestCell Days(uint32_t in_days)
{
    return TestCell::Of(Tavro::Support::TDWSingleFieldInterval(in_days, false));
}

std::vector<TestCell> DayCells()
{
    std::vector<TestCell> cells;
    for (uint32_t day : {1u, 2u, 12345u, 4u, 5u, 6u, 7u, 8u, 9u, 10u})
    {
        cells.push_back(Days(day));
    }
    return cells;
}

// DAY TO SECOND: days, hours, minutes, seconds, fraction, sign, padding.
TestCell DaysAndMinutes(uint32_t in_days, uint32_t in_minutes)
{
    std::string bytes(24, '\0');
    const uint32_t words[] = {in_days, 0, in_minutes, 0, 0};
    std::memcpy(&bytes[0], words, sizeof(words));
    return TestCell::Bytes(bytes);
}

// The third has more hours than a field holds, and a minute.
std::vector<TestCell> DayToSecondCells()
{
    std::vector<TestCell> cells;
    for (uint32_t row = 1; row <= 2 * ROWSET; ++row)
    {
        cells.push_back(3 == row ? DaysAndMinutes(200000000u, 1u) : DaysAndMinutes(row, 0u));
    }
    return cells;
}

const FailingColumn COLUMNS[] = {
    // INTERVAL DAY(2): 12345 days have more digits than the leading precision.
    {"IntervalDayAsChar", SQL_INTERVAL_DAY, SQL_C_CHAR, TEXT, DayCells(), "HY000"},
    // As hours the minute is dropped (01S07), then the hours do not fit
    // (22015): one value, two outcomes.
    {"DayToSecondAsIntervalHour", SQL_INTERVAL_DAY_TO_SECOND, SQL_C_INTERVAL_HOUR, sizeof(SQL_INTERVAL_STRUCT),
     DayToSecondCells(), "22015"},
};

// Fetches the column's two rowsets and the call after them, in bulk or row
// by row.
class BulkFetchErrorsExportsTest : public FerrowTest::BulkFetchExportsFixture
{
protected:
    static TestResultScript Rows(const FailingColumn& in_column, bool in_bulk)
    {
        TestResultScript script;
        script.m_columns = {{in_column.m_sqlType}};
        for (const TestCell& cell : in_column.m_cells)
        {
            script.m_rows.push_back({cell});
        }
        script.m_bulkFetchSupported = in_bulk;
        script.m_segmentRows = ROWSET;
        return script;
    }

    // The length entry of a row that failed is left undefined: the bulk
    // path leaves the buffer's capacity, one value alone leaves it as it
    // was. Blanked, so that every other byte is compared.
    void BlankFailedLengths(const FailingColumn& in_column, FerrowTest::BulkRowset& io_rowset) const
    {
        const SQLLEN size = AlignedSize(in_column.m_size);
        for (size_t row = 0; row < io_rowset.m_statuses.size(); ++row)
        {
            if (SQL_ROW_ERROR != io_rowset.m_statuses[row])
            {
                continue;
            }
            const SQLLEN at = RowWise() ? static_cast<SQLLEN>(row) * (size + static_cast<SQLLEN>(sizeof(SQLLEN))) + size
                                        : size * SQLLEN{ROWSET} + static_cast<SQLLEN>(row * sizeof(SQLLEN));
            std::fill_n(io_rowset.m_bytes.begin() + at, sizeof(SQLLEN), 0xCC);
        }
    }

    std::vector<FerrowTest::BulkRowset> FetchAll(const FailingColumn& in_column, bool in_bulk)
    {
        Execute(Rows(in_column, in_bulk), "SELECT c FROM t");
        EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_UNBIND));
        const SQLLEN size = AlignedSize(in_column.m_size);
        const SQLLEN rowSize = size + static_cast<SQLLEN>(sizeof(SQLLEN));
        std::vector<FerrowTest::BulkRowset> rowsets;
        for (int call = 0; call < 3; ++call)
        {
            FerrowTest::BulkRowset rowset(ROWSET);
            rowset.m_bytes.assign(static_cast<size_t>(rowSize) * ROWSET, 0xCC);
            SetRowsetAttributes(rowset, ROWSET, rowSize);
            unsigned char* value = rowset.m_bytes.data();
            unsigned char* length = value + (RowWise() ? size : size * SQLLEN{ROWSET});
            EXPECT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 1, in_column.m_cType, value, in_column.m_size,
                                              reinterpret_cast<SQLLEN*>(length)));
            rowset.m_result = SQLFetchScroll(m_statement, SQL_FETCH_NEXT, 0);
            rowset.m_records = RecordsWithRows();
            BlankFailedLengths(in_column, rowset);
            rowsets.push_back(rowset);
        }
        return rowsets;
    }
};

TEST_P(BulkFetchErrorsExportsTest, AFailingValueInBulkFailsItsRowAloneAsRowByRow)
{
    for (const FailingColumn& column : COLUMNS)
    {
        SCOPED_TRACE(column.m_name);
        const std::vector<FerrowTest::BulkRowset> bulk = FetchAll(column, true);
        const std::vector<FerrowTest::BulkRowset> single = FetchAll(column, false);
        ASSERT_EQ(3u, single.size());
        ASSERT_EQ(3u, bulk.size());
        for (size_t call = 0; call < single.size(); ++call)
        {
            SCOPED_TRACE("call " + std::to_string(call + 1));
            EXPECT_EQ(single[call].m_result, bulk[call].m_result);
            EXPECT_EQ(single[call].m_fetched, bulk[call].m_fetched);
            if (SQL_NO_DATA == single[call].m_result)
            {
                continue; // the statuses of an empty rowset are not read
            }
            EXPECT_EQ(single[call].m_statuses, bulk[call].m_statuses);
            EXPECT_EQ(single[call].m_records, bulk[call].m_records);
            EXPECT_EQ(single[call].m_bytes, bulk[call].m_bytes);
        }
        // The first rowset: the third row fails with its record, the others
        // convert.
        const FerrowTest::BulkRowset& first = bulk[0];
        EXPECT_EQ(SQL_SUCCESS_WITH_INFO, first.m_result);
        EXPECT_EQ((std::vector<SQLUSMALLINT>{SQL_ROW_SUCCESS, SQL_ROW_SUCCESS, SQL_ROW_ERROR, SQL_ROW_SUCCESS,
                                             SQL_ROW_SUCCESS}),
                  first.m_statuses);
        ASSERT_EQ(1u, first.m_records.size());
        EXPECT_EQ(0u, first.m_records[0].find(std::string("row 3, column 1: ") + column.m_failure))
            << first.m_records[0];
        // The second converts whole, and the third finds the end.
        EXPECT_EQ(SQL_SUCCESS, bulk[1].m_result);
        EXPECT_EQ(ROWSET, bulk[1].m_fetched);
        EXPECT_EQ(SQL_NO_DATA, bulk[2].m_result);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bindings, BulkFetchErrorsExportsTest,
    ::testing::Values(FerrowTest::BulkBinding{"ColumnWise", false, TestDriverScript::DSI_BULK_FACTORY},
                      FerrowTest::BulkBinding{"RowWise", true, TestDriverScript::DSI_BULK_FACTORY}),
    [](const ::testing::TestParamInfo<FerrowTest::BulkBinding>& in_info) { return in_info.param.m_name; });

} // namespace
