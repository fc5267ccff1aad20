// Rowsets whose values fail to convert in the middle, fetched through the
// exports in bulk by the connection's real factory against the same rowsets
// fetched row by row: the failing row alone is SQL_ROW_ERROR with its
// record, the rows around it convert, the records of one value are those of
// the row-by-row fetch, and the next rowset is fetched as usual.
#include "bulk_fetch_testing.h"

#include "ODBC/Statement.h"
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

struct Case
{
    FerrowTest::BulkBinding m_binding;
    FailingColumn m_column;
};

std::ostream& operator<<(std::ostream& io_stream, const Case& in_case)
{
    return io_stream << in_case.m_binding.m_name << in_case.m_column.m_name;
}

class BulkFetchErrorsExportsTest : public FerrowTest::ExportsTest, public ::testing::WithParamInterface<Case>
{
protected:
    void TearDown() override
    {
        TestDriverScript::s_prepare = nullptr;
        TestDriverScript::s_bulkFactory = TestDriverScript::TEST_BULK_CONVERTERS;
        ExportsTest::TearDown();
    }

    const FailingColumn& Column() const { return GetParam().m_column; }

    TestResultScript Rows(bool in_bulk) const
    {
        TestResultScript script;
        script.m_columns = {{Column().m_sqlType}};
        for (const TestCell& cell : Column().m_cells)
        {
            script.m_rows.push_back({cell});
        }
        script.m_bulkFetchSupported = in_bulk;
        script.m_segmentRows = ROWSET;
        return script;
    }

    // Each record with the row and column its fields name.
    std::vector<std::string> RecordsWithRows()
    {
        std::vector<std::string> records = RecordsOf<Tavro::ODBC::Statement>(m_statement);
        for (size_t record = 0; record < records.size(); ++record)
        {
            const SQLSMALLINT number = static_cast<SQLSMALLINT>(record + 1);
            SQLLEN row = 0;
            SQLGetDiagField(SQL_HANDLE_STMT, m_statement, number, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr);
            SQLINTEGER column = 0;
            SQLGetDiagField(SQL_HANDLE_STMT, m_statement, number, SQL_DIAG_COLUMN_NUMBER, &column, 0, nullptr);
            records[record] =
                "row " + std::to_string(row) + ", column " + std::to_string(column) + ": " + records[record];
        }
        return records;
    }

    // The length entry of a row that failed is left undefined: the bulk
    // path leaves the buffer's capacity, one value alone leaves it as it
    // was. Blanked, so that every other byte is compared.
    void BlankFailedLengths(FerrowTest::BulkRowset& io_rowset) const
    {
        const bool rowWise = GetParam().m_binding.m_rowWise;
        const SQLLEN size = Column().m_size;
        for (size_t row = 0; row < io_rowset.m_statuses.size(); ++row)
        {
            if (SQL_ROW_ERROR != io_rowset.m_statuses[row])
            {
                continue;
            }
            const SQLLEN at = rowWise ? static_cast<SQLLEN>(row) * (size + static_cast<SQLLEN>(sizeof(SQLLEN))) + size
                                      : size * SQLLEN{ROWSET} + static_cast<SQLLEN>(row * sizeof(SQLLEN));
            std::fill_n(io_rowset.m_bytes.begin() + at, sizeof(SQLLEN), 0xCC);
        }
    }

    // Both rowsets of the column, in bulk or row by row, and the call after
    // them.
    std::vector<FerrowTest::BulkRowset> FetchAll(bool in_bulk)
    {
        TestDriverScript::s_bulkFactory = GetParam().m_binding.m_factory;
        const TestResultScript script = Rows(in_bulk);
        TestDriverScript::s_prepare = [script](const FerrowTest::TestPrepareCall& in_call) {
            auto* executor = new FerrowTest::TestQueryExecutor({}, &in_call.m_connection);
            executor->m_results =
                std::vector<FerrowTest::TestResultEntry>{FerrowTest::TestResultEntry::ResultSet(script)};
            executor->m_resultKind = 1;
            return Tavro::Support::AutoPtr<Tavro::DSI::IQueryExecutor>(executor);
        };
        EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_UNBIND));
        std::vector<unsigned char> text = Wide("SELECT c FROM t");
        EXPECT_EQ(SQL_SUCCESS, SQLExecDirectW(m_statement, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS));

        const bool rowWise = GetParam().m_binding.m_rowWise;
        const SQLLEN rowSize = Column().m_size + static_cast<SQLLEN>(sizeof(SQLLEN));
        std::vector<FerrowTest::BulkRowset> rowsets;
        for (int call = 0; call < 3; ++call)
        {
            FerrowTest::BulkRowset rowset(ROWSET);
            rowset.m_bytes.assign(static_cast<size_t>(rowSize) * ROWSET, 0xCC);
            SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(ROWSET), 0);
            SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_STATUS_PTR, rowset.m_statuses.data(), 0);
            SQLSetStmtAttr(m_statement, SQL_ATTR_ROWS_FETCHED_PTR, &rowset.m_fetched, 0);
            SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_BIND_TYPE,
                           reinterpret_cast<SQLPOINTER>(rowWise ? rowSize : SQL_BIND_BY_COLUMN), 0);
            unsigned char* value = rowset.m_bytes.data();
            unsigned char* length = value + (rowWise ? Column().m_size : Column().m_size * SQLLEN{ROWSET});
            EXPECT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 1, Column().m_cType, value, Column().m_size,
                                              reinterpret_cast<SQLLEN*>(length)));
            rowset.m_result = SQLFetchScroll(m_statement, SQL_FETCH_NEXT, 0);
            rowset.m_records = RecordsWithRows();
            BlankFailedLengths(rowset);
            rowsets.push_back(rowset);
        }
        return rowsets;
    }
};

TEST_P(BulkFetchErrorsExportsTest, AFailingValueInBulkFailsItsRowAloneAsRowByRow)
{
    const std::vector<FerrowTest::BulkRowset> bulk = FetchAll(true);
    const std::vector<FerrowTest::BulkRowset> single = FetchAll(false);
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
    EXPECT_EQ(
        (std::vector<SQLUSMALLINT>{SQL_ROW_SUCCESS, SQL_ROW_SUCCESS, SQL_ROW_ERROR, SQL_ROW_SUCCESS, SQL_ROW_SUCCESS}),
        first.m_statuses);
    ASSERT_FALSE(first.m_records.empty());
    const std::string last = first.m_records.back();
    EXPECT_EQ(0u, last.find(std::string("row 3, column 1: ") + Column().m_failure)) << last;
    // The second converts whole, and the third finds the end.
    EXPECT_EQ(SQL_SUCCESS, bulk[1].m_result);
    EXPECT_EQ(ROWSET, bulk[1].m_fetched);
    EXPECT_EQ(SQL_NO_DATA, bulk[2].m_result);
}

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    for (const FerrowTest::BulkBinding& binding :
         {FerrowTest::BulkBinding{"ColumnWise", false, TestDriverScript::DSI_BULK_FACTORY},
          FerrowTest::BulkBinding{"RowWise", true, TestDriverScript::DSI_BULK_FACTORY}})
    {
        for (const FailingColumn& column : COLUMNS)
        {
            cases.push_back({binding, column});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Columns, BulkFetchErrorsExportsTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& in_info) {
                             return std::string(in_info.param.m_binding.m_name) + in_info.param.m_column.m_name;
                         });

} // namespace
