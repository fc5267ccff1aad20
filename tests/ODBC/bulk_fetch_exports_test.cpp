// Rowsets fetched through the exports with SQLBindCol arrays and
// SQLFetchScroll from a result that offers segments, converted by the
// connection's real bulk converter factory, against the same rowset fetched
// row by row: buffers, lengths, row statuses and diagnostic records equal.
#include "bulk_fetch_testing.h"

#include "DSI/IQueryExecutor.h"
#include "ODBC/Statement.h"
#include "Support/TypedDataWrapper/Conversions/IntervalFieldEngine.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "TestDSIDriver.h"
#include "TestQueryExecutor.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::BulkBinding;
using FerrowTest::TestCell;
using FerrowTest::TestDriverScript;
using FerrowTest::TestQueryExecutor;
using FerrowTest::TestResultEntry;
using FerrowTest::TestResultScript;

namespace {

constexpr SQLULEN ROWS = 12;
constexpr SQLLEN TEXT = 16;

// DAY TO SECOND: days, hours, minutes, seconds, fraction, sign, padding.
TestCell DaySecond(uint32_t in_days, uint32_t in_seconds, uint32_t in_fraction, bool in_negative)
{
    std::string bytes(24, '\0');
    const uint32_t words[] = {in_days, in_seconds / 3600, in_seconds / 60 % 60, in_seconds % 60, in_fraction};
    std::memcpy(&bytes[0], words, sizeof(words));
    bytes[20] = in_negative ? 1 : 0;
    return TestCell::Bytes(bytes);
}

TestResultScript Rows(bool in_bulk)
{
    TestResultScript script;
    script.m_columns = {{SQL_INTEGER}, {SQL_INTERVAL_DAY_TO_SECOND}, {SQL_INTERVAL_DAY_TO_SECOND}, {SQL_GUID}};
    for (uint32_t row = 1; row <= ROWS; ++row)
    {
        const bool null = 0 == row % 5;
        TestCell guid = TestCell::Of(TDWGuid("12345678-9ABC-DEF0-0123-456789ABCDEF", true));
        guid.m_bytes[0] = static_cast<char>(row);
        // Row 3's text does not fit: its fraction is cut (01S07).
        const TestCell interval =
            null ? TestCell::Null() : DaySecond(row * 7 % 100, row * 4321 % 86400, 3 == row ? 123456 : row, 0 == row % 2);
        script.m_rows.push_back({null ? TestCell::Null() : TestCell::Of<int32_t>(static_cast<int32_t>(row * 1000)),
                                 interval, interval, 7 == row ? TestCell::Null() : guid});
    }
    script.m_bulkFetchSupported = in_bulk;
    script.m_segmentRows = 5;
    return script;
}

// One rowset of all columns, column- or row-wise.
struct Row
{
    SQLINTEGER m_id;
    SQLLEN m_idLength;
    char m_text[TEXT];
    SQLLEN m_textLength;
    SQL_INTERVAL_STRUCT m_interval;
    SQLLEN m_intervalLength;
    SQLGUID m_guid;
    SQLLEN m_guidLength;
};

class BulkFetchExportsTest : public FerrowTest::BulkFetchExportsFixture
{
protected:
    // The table of the rows switched on, where INTEGER is not yet, leaves
    // its column unbound; every row of the table binds it.
    bool BindsInteger() const { return TestDriverScript::DSI_BULK_FACTORY_EVERY_ROW == GetParam().m_factory; }

    FerrowTest::BulkRowset Fetch(bool in_bulk)
    {
        Execute(Rows(in_bulk), "SELECT id, span, span, guid FROM t");

        FerrowTest::BulkRowset rowset(ROWS);
        rowset.m_bytes.assign(sizeof(Row) * ROWS, 0xCC);
        unsigned char* base = rowset.m_bytes.data();
        SetRowsetAttributes(rowset, ROWS, sizeof(Row));
        // Column-wise: each column's values, then its lengths, in one block.
        auto place = [&](size_t in_offset, size_t in_size, size_t& io_columnStart) {
            if (RowWise())
            {
                return base + in_offset;
            }
            unsigned char* start = base + io_columnStart;
            io_columnStart += in_size * ROWS;
            return start;
        };
        size_t next = 0;
        unsigned char* id = place(offsetof(Row, m_id), sizeof(SQLINTEGER), next);
        SQLLEN* idLength = reinterpret_cast<SQLLEN*>(place(offsetof(Row, m_idLength), sizeof(SQLLEN), next));
        unsigned char* textValue = place(offsetof(Row, m_text), TEXT, next);
        SQLLEN* textLength = reinterpret_cast<SQLLEN*>(place(offsetof(Row, m_textLength), sizeof(SQLLEN), next));
        unsigned char* interval = place(offsetof(Row, m_interval), sizeof(SQL_INTERVAL_STRUCT), next);
        SQLLEN* intervalLength =
            reinterpret_cast<SQLLEN*>(place(offsetof(Row, m_intervalLength), sizeof(SQLLEN), next));
        unsigned char* guid = place(offsetof(Row, m_guid), sizeof(SQLGUID), next);
        SQLLEN* guidLength = reinterpret_cast<SQLLEN*>(place(offsetof(Row, m_guidLength), sizeof(SQLLEN), next));
        if (BindsInteger())
        {
            EXPECT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 1, SQL_C_SLONG, id, 0, idLength));
        }
        EXPECT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 2, SQL_C_CHAR, textValue, TEXT, textLength));
        EXPECT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 3, SQL_C_INTERVAL_DAY_TO_SECOND, interval, 0, intervalLength));
        EXPECT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 4, SQL_C_GUID, guid, 0, guidLength));
        rowset.m_result = SQLFetchScroll(m_statement, SQL_FETCH_NEXT, 0);
        rowset.m_records = RecordsOf<Tavro::ODBC::Statement>(m_statement);
        return rowset;
    }
};

TEST_P(BulkFetchExportsTest, ARowsetInBulkEqualsTheSameRowsetRowByRow)
{
    const FerrowTest::BulkRowset bulk = Fetch(true);
    const FerrowTest::BulkRowset single = Fetch(false);
    FerrowTest::ExpectSameRowset(single, bulk, ROWS);
    EXPECT_FALSE(bulk.m_records.empty()) << "row 3's text is cut";
    EXPECT_EQ(SQL_ROW_SUCCESS_WITH_INFO, bulk.m_statuses[2]);
}

INSTANTIATE_TEST_SUITE_P(
    Bindings, BulkFetchExportsTest,
    ::testing::Values(BulkBinding{"ColumnWiseSwitchedOnRows", false, TestDriverScript::DSI_BULK_FACTORY},
                      BulkBinding{"RowWiseSwitchedOnRows", true, TestDriverScript::DSI_BULK_FACTORY},
                      BulkBinding{"ColumnWiseEveryRow", false, TestDriverScript::DSI_BULK_FACTORY_EVERY_ROW},
                      BulkBinding{"RowWiseEveryRow", true, TestDriverScript::DSI_BULK_FACTORY_EVERY_ROW}),
    [](const ::testing::TestParamInfo<BulkBinding>& in_info) { return in_info.param.m_name; });

} // namespace
