// Rowsets fetched through the exports with SQLBindCol arrays and
// SQLFetchScroll from a result that offers segments, converted by the
// connection's real bulk converter factory, against the same rowset fetched
// row by row: buffers, lengths, row statuses and diagnostic records equal.
#include "export_testing.h"

#include "DSI/IQueryExecutor.h"
#include "ODBC/Statement.h"
#include "Support/TypedDataWrapper/Conversions/IntervalFieldEngine.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "TestDSIDriver.h"
#include "TestQueryExecutor.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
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

// One more than two segments of 5 rows hold, so a rowset of 12 is put together from segments of 5,
// 5 and 2 rows. DateTimeApproxRows also uses the row number as a month, which stops being valid
// above 12.
constexpr SQLULEN ROWS = 12;
// In bytes, terminator included, so a text of up to 15 characters fits.
constexpr SQLLEN TEXT = 16;

// DAY TO SECOND: days, hours, minutes, seconds, fraction, sign, padding.
TestCell DaySecond(uint32_t in_days, uint32_t in_seconds, uint32_t in_fraction, bool in_negative)
{
    // Five 32-bit words fill bytes 0 to 19, byte 20 is the sign and the last three bytes stay zero
    // as padding.
    std::string bytes(24, '\0');
    // The seconds of a day are split into fields: row 3 passes 12963, which becomes 3 hours, 36
    // minutes and 3 seconds.
    const uint32_t words[] = {in_days, in_seconds / 3600, in_seconds / 60 % 60, in_seconds % 60, in_fraction};
    std::memcpy(&bytes[0], words, sizeof(words));
    bytes[20] = in_negative ? 1 : 0;
    return TestCell::Bytes(bytes);
}

// The same interval cell goes into two columns, because Fetch binds it once as text and once as an
// interval structure.
TestResultScript Rows(bool in_bulk)
{
    TestResultScript script;
    script.m_columns = {{SQL_INTEGER}, {SQL_INTERVAL_DAY_TO_SECOND}, {SQL_INTERVAL_DAY_TO_SECOND}, {SQL_GUID}};
    for (uint32_t row = 1; row <= ROWS; ++row)
    {
        // Rows 5 and 10, which are the last rows of the first two segments.
        const bool null = 0 == row % 5;
        TestCell guid = TestCell::Of(TDWGuid("12345678-9ABC-DEF0-0123-456789ABCDEF", true));
        // A first byte of its own for each row makes a GUID that lands in the wrong row show up in
        // the comparison.
        guid.m_bytes[0] = static_cast<char>(row);
        // Row 3's text does not fit: its fraction is cut (01S07).
        const TestCell interval =
            null ? TestCell::Null() : DaySecond(row * 7 % 100, row * 4321 % 86400, 3 == row ? 123456 : row, 0 == row % 2);
        // The GUID is NULL in row 7 alone, where the other columns have values, so NULLs do not
        // always cover the whole row.
        script.m_rows.push_back({null ? TestCell::Null() : TestCell::Of<int32_t>(static_cast<int32_t>(row * 1000)),
                                 interval, interval, 7 == row ? TestCell::Null() : guid});
    }
    // The one difference between the two scripts that a test compares; the cells are the same.
    script.m_bulkFetchSupported = in_bulk;
    script.m_segmentRows = 5;
    return script;
}

// One rowset of all columns, column- or row-wise.
struct Row
{
    // Row-wise binding takes its offsets from this structure, whose padding keeps the length
    // entries aligned. Column-wise, its size times ROWS is room enough, since the packed blocks
    // leave the padding out.
    SQLINTEGER m_id;
    SQLLEN m_idLength;
    char m_text[TEXT];
    SQLLEN m_textLength;
    SQL_INTERVAL_STRUCT m_interval;
    SQLLEN m_intervalLength;
    SQLGUID m_guid;
    SQLLEN m_guidLength;
};

struct Rowset
{
    // Holds the values and the lengths of all columns. It must not be resized once columns are
    // bound, as the statement then holds pointers into it.
    std::vector<unsigned char> m_bytes;
    // 0xFFFF is none of the SQL_ROW_ codes, so an entry that the fetch did not write cannot pass
    // for a status.
    std::vector<SQLUSMALLINT> m_statuses = std::vector<SQLUSMALLINT>(ROWS, 0xFFFF);
    SQLULEN m_fetched = 0;
    // Starts as a failure, so that a rowset that was never fetched does not look like a success.
    SQLRETURN m_result = SQL_ERROR;
    std::vector<std::string> m_records;
};

struct Binding
{
    // Also becomes the suffix of the test's name, so it may hold only characters that GoogleTest
    // accepts there.
    const char* m_name;
    bool m_rowWise;
    // The table of the rows switched on, or every row of the table.
    TestDriverScript::BulkFactory m_factory;
};

// GoogleTest prints a parameter through this operator; without it a failure would show the bytes
// of the structure.
std::ostream& operator<<(std::ostream& io_stream, const Binding& in_binding)
{
    return io_stream << in_binding.m_name;
}

// The bulk fetch's result, rows, statuses and buffers are those of the
// row-by-row fetch, which warns.
void ExpectTheSameRowset(const Rowset& in_single, const Rowset& in_bulk)
{
    // Fits only rowsets that warn or have some failing rows: ODBC reports SQL_SUCCESS_WITH_INFO
    // for both, as long as not every row fails. A rowset that converts whole, or fails as a whole,
    // needs its own checks.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, in_single.m_result);
    EXPECT_EQ(in_single.m_result, in_bulk.m_result);
    EXPECT_EQ(ROWS, in_bulk.m_fetched);
    EXPECT_EQ(in_single.m_fetched, in_bulk.m_fetched);
    EXPECT_EQ(in_single.m_statuses, in_bulk.m_statuses);
    // Compares the 0xCC filler too, so a byte written into padding or behind the end of a value by
    // just one of the two paths is a difference.
    EXPECT_EQ(in_single.m_bytes, in_bulk.m_bytes);
}

class BulkFetchExportsTest : public FerrowTest::ExportsTest, public ::testing::WithParamInterface<Binding>
{
protected:
    void TearDown() override
    {
        // Both hooks are static and outlive the fixture; left as they are, they would steer the
        // statements of the next test.
        TestDriverScript::s_prepare = nullptr;
        TestDriverScript::s_bulkFactory = TestDriverScript::TEST_BULK_CONVERTERS;
        ExportsTest::TearDown();
    }

    bool RowWise() const { return GetParam().m_rowWise; }

    // Executes the query over the script's rows and readies a rowset of
    // in_rowSize bytes a row for its buffers.
    Rowset Execute(TestResultScript (*in_rows)(bool), bool in_bulk, const char* in_query, size_t in_rowSize)
    {
        // The hook stays installed after this method returns, so it captures the function pointer
        // and the flag by value. The rows are built when the hook is called, not here.
        TestDriverScript::s_prepare = [in_rows, in_bulk](const FerrowTest::TestPrepareCall& in_call) {
            TestQueryExecutor* executor = new TestQueryExecutor({}, &in_call.m_connection);
            executor->m_results = std::vector<TestResultEntry>{TestResultEntry::ResultSet(in_rows(in_bulk))};
            executor->m_resultKind = 1;
            // The AutoPtr takes the new executor over and hands it to the caller of the hook.
            return AutoPtr<Tavro::DSI::IQueryExecutor>(executor);
        };
        // Ends the cursor of the fetch before, so that the statement can be executed again; with
        // no cursor open this still succeeds. Column bindings survive SQL_CLOSE, so a later fetch
        // has to bind the same columns anew, or the driver would write to the earlier rowset's
        // buffers.
        EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
        // A named, writable buffer, because SQLExecDirectW takes a pointer to non-const text.
        // SQL_NTS makes the driver look for the end itself, so the text has to end in a null
        // character.
        std::vector<unsigned char> text = Wide(in_query);
        EXPECT_EQ(SQL_SUCCESS, SQLExecDirectW(m_statement, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS));

        Rowset rowset;
        // The filler is the same in both runs, so bytes that neither fetch writes compare equal.
        rowset.m_bytes.assign(in_rowSize * ROWS, 0xCC);
        // The attribute is an integer passed in the pointer argument, not the address of one.
        SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(ROWS), 0);
        SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_STATUS_PTR, rowset.m_statuses.data(), 0);
        SQLSetStmtAttr(m_statement, SQL_ATTR_ROWS_FETCHED_PTR, &rowset.m_fetched, 0);
        // Row-wise, the row's size in bytes is the step from one row to the next for values and
        // lengths alike. SQL_BIND_BY_COLUMN makes each array step by the size of its own element.
        SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_BIND_TYPE,
                       reinterpret_cast<SQLPOINTER>(RowWise() ? in_rowSize : SQL_BIND_BY_COLUMN), 0);
        return rowset;
    }

    Rowset Fetch(bool in_bulk)
    {
        TestDriverScript::s_bulkFactory = GetParam().m_factory;
        Rowset rowset = Execute(Rows, in_bulk, "SELECT id, span, span, guid FROM t", sizeof(Row));
        unsigned char* base = rowset.m_bytes.data();
        // Column-wise: each column's values, then its lengths, in one block.
        auto place = [&](size_t in_offset, size_t in_size, size_t& io_columnStart) {
            if (RowWise())
            {
                // Only the first row's address is needed; the driver adds the row size for the
                // others. io_columnStart is left alone here.
                return base + in_offset;
            }
            unsigned char* start = base + io_columnStart;
            // Twelve rows keep the blocks aligned for the length entries: 12 integers take 48
            // bytes, and 12 interval structures of 28 bytes take 336, both multiples of 8.
            io_columnStart += in_size * ROWS;
            return start;
        };
        // Each column-wise call of place moves this on, so the calls below must not overlap or
        // skip a member. With 8-byte lengths the ids start at 0, their lengths at 48 and the texts
        // at 144.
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
        // ODBC ignores the buffer length for C types of fixed size, hence the 0 here and for the
        // interval and the GUID.
        EXPECT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 1, SQL_C_SLONG, id, 0, idLength));
        // The text needs its real room: it limits what is written and, column-wise, is also the
        // step from one row's text to the next.
        EXPECT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 2, SQL_C_CHAR, textValue, TEXT, textLength));
        EXPECT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 3, SQL_C_INTERVAL_DAY_TO_SECOND, interval, 0, intervalLength));
        EXPECT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 4, SQL_C_GUID, guid, 0, guidLength));
        rowset.m_result = SQLFetchScroll(m_statement, SQL_FETCH_NEXT, 0);
        // Read straight after the fetch, because the next ODBC call on the statement discards its
        // records.
        rowset.m_records = RecordsOf<Tavro::ODBC::Statement>(m_statement);
        return rowset;
    }
};

TEST_P(BulkFetchExportsTest, ARowsetInBulkEqualsTheSameRowsetRowByRow)
{
    const Rowset bulk = Fetch(true);
    const Rowset single = Fetch(false);
    ExpectTheSameRowset(single, bulk);
    EXPECT_EQ(single.m_records, bulk.m_records);
    // Equal lists of records could both be empty; this makes sure that the warning was really
    // posted.
    EXPECT_FALSE(bulk.m_records.empty()) << "row 3's text is cut";
    EXPECT_EQ(SQL_ROW_SUCCESS_WITH_INFO, bulk.m_statuses[2]);
}

INSTANTIATE_TEST_SUITE_P(
    Bindings, BulkFetchExportsTest,
    ::testing::Values(Binding{"ColumnWiseSwitchedOnRows", false, TestDriverScript::DSI_BULK_FACTORY},
                      Binding{"RowWiseSwitchedOnRows", true, TestDriverScript::DSI_BULK_FACTORY},
                      Binding{"ColumnWiseEveryRow", false, TestDriverScript::DSI_BULK_FACTORY_EVERY_ROW},
                      Binding{"RowWiseEveryRow", true, TestDriverScript::DSI_BULK_FACTORY_EVERY_ROW}),
    [](const ::testing::TestParamInfo<Binding>& in_info) { return in_info.param.m_name; });

// A bound column: its C type and buffer size, a multiple of 8.
struct BoundColumn
{
    int16_t m_cType;
    // Passed as the buffer length and used to lay out the block. Column-wise, a C type of fixed
    // size steps by its own size instead: {SQL_C_SLONG, 8} reserves 96 bytes, of which the 12
    // values take the first 48 and the rest keeps the filler. Multiples of 8 keep the length
    // entries aligned.
    SQLLEN m_size;
};

// The columns' values and lengths, one after the other, make a row.
template <size_t N>
constexpr size_t RowSizeOf(const BoundColumn (&in_columns)[N])
{
    // With 8-byte lengths the six columns of DATE_TIME_APPROX_COLUMNS take 336 bytes of values and
    // 48 of lengths, 384 a row.
    size_t size = 0;
    for (const BoundColumn& column : in_columns)
    {
        size += static_cast<size_t>(column.m_size) + sizeof(SQLLEN);
    }
    return size;
}

// A TIMESTAMP and a DOUBLE column, each bound three ways; row 4's
// timestamp text is cut to the room (01004), row 6 is NULL in both.
constexpr BoundColumn DATE_TIME_APPROX_COLUMNS[] = {
    {SQL_C_CHAR, 24}, {SQL_C_WCHAR, 128}, {SQL_C_TYPE_TIMESTAMP, 16},
    {SQL_C_CHAR, 32}, {SQL_C_WCHAR, 128}, {SQL_C_DOUBLE, 8}};
constexpr size_t DATE_TIME_APPROX_COUNT = sizeof(DATE_TIME_APPROX_COLUMNS) / sizeof(DATE_TIME_APPROX_COLUMNS[0]);

TestResultScript DateTimeApproxRows(bool in_bulk)
{
    TestResultScript script;
    script.m_columns = {{SQL_TYPE_TIMESTAMP}, {SQL_TYPE_TIMESTAMP}, {SQL_TYPE_TIMESTAMP},
                        {SQL_DOUBLE},         {SQL_DOUBLE},         {SQL_DOUBLE}};
    for (uint32_t row = 1; row <= ROWS; ++row)
    {
        if (6 == row)
        {
            // The NULL row needs as many cells as the script has columns, which is also the number
            // of bindings.
            script.m_rows.push_back(std::vector<TestCell>(DATE_TIME_APPROX_COUNT, TestCell::Null()));
            continue;
        }
        TDWTimestamp value;
        // Each field differs from row to row and stays valid: row 12 is 22 December 2002,
        // 12:34:56.
        value.Year = static_cast<short>(1990 + row);
        value.Month = static_cast<unsigned short>(row);
        value.Day = static_cast<unsigned short>(row + 10);
        value.Hour = static_cast<unsigned short>(row);
        value.Minute = 34;
        value.Second = 56;
        // Only row 4 has a fraction, whose digits do not all fit.
        value.Fraction = 4 == row ? 123456789u : 0u;
        // Row 4 in full, 1994-04-14 04:34:56.123456789, has 29 characters, while the 24-byte
        // SQL_C_CHAR buffer holds 23 and the terminator.
        const TestCell stamp = TestCell::Of(value);
        // Mixes large whole numbers, such as 4e15 in row 4, with thirds, whose digits do not end
        // in rows such as 1 and 2, to exercise both kinds of text.
        const TestCell number = TestCell::Of(0 == row % 4 ? 1e15 * row : row / 3.0);
        script.m_rows.push_back({stamp, stamp, stamp, number, number, number});
    }
    script.m_bulkFetchSupported = in_bulk;
    script.m_segmentRows = 5;
    return script;
}

class BulkFetchColumnsExportsTest : public BulkFetchExportsTest
{
protected:
    // Binds the columns of the table to the script's result and fetches
    // one rowset.
    template <size_t N>
    Rowset FetchColumns(TestResultScript (*in_rows)(bool), bool in_bulk, const char* in_query,
                        const BoundColumn (&in_columns)[N])
    {
        // Set here for both bindings; the factory named in the test's parameter is not read by
        // this class.
        TestDriverScript::s_bulkFactory = TestDriverScript::DSI_BULK_FACTORY;
        // The row size computed from the table is both the step of row-wise binding and a twelfth
        // of the buffer, so it has to match the offsets that the loop below adds up.
        Rowset rowset = Execute(in_rows, in_bulk, in_query, RowSizeOf(in_columns));
        // Row-wise: the row's members at their offsets; column-wise: each
        // column's values, then its lengths, in one block.
        size_t offset = 0;
        for (size_t column = 0; column < N; ++column)
        {
            const BoundColumn& bound = in_columns[column];
            const size_t size = static_cast<size_t>(bound.m_size);
            // In SMALL_INTEGER_COLUMNS the second column has offset 16: row-wise it starts at byte
            // 16 of the row, column-wise at byte 192, behind the first column's 96 bytes of values
            // and 96 of lengths.
            unsigned char* value = rowset.m_bytes.data() + (RowWise() ? offset : offset * ROWS);
            unsigned char* length = value + (RowWise() ? size : size * ROWS);
            offset += size + sizeof(SQLLEN);
            // ODBC counts result columns from 1, as column 0 is the bookmark.
            EXPECT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, static_cast<SQLUSMALLINT>(column + 1), bound.m_cType,
                                              value, bound.m_size, reinterpret_cast<SQLLEN*>(length)));
        }
        rowset.m_result = SQLFetchScroll(m_statement, SQL_FETCH_NEXT, 0);
        rowset.m_records = RecordsOf<Tavro::ODBC::Statement>(m_statement);
        return rowset;
    }
};

constexpr const char* CACHED_TRUNCATION = "01004 String data, right truncated.";

// A cut text in bulk is one of the rowset's cached truncations, which carry
// the driver's own text for 01004; row by row it is the converter's
// warning. Every other record is the same.
std::vector<std::string> AsCachedTruncations(std::vector<std::string> in_records)
{
    // The argument is a copy, so the caller's records stay as they were fetched and can still be
    // compared with the result.
    for (std::string& record : in_records)
    {
        // The whole record has to match. One with other text, or with anything added, passes
        // through unchanged and then has to be equal in both fetches.
        record = "01004 [Tavro][Support] (3000) String data, right truncated." == record ? CACHED_TRUNCATION : record;
    }
    return in_records;
}

TEST_P(BulkFetchColumnsExportsTest, TimestampAndDoubleRowsetsInBulkEqualTheRowByRowFetch)
{
    const char* query = "SELECT ts, ts, ts, d, d, d FROM t";
    const Rowset bulk = FetchColumns(DateTimeApproxRows, true, query, DATE_TIME_APPROX_COLUMNS);
    const Rowset single = FetchColumns(DateTimeApproxRows, false, query, DATE_TIME_APPROX_COLUMNS);
    ExpectTheSameRowset(single, bulk);
    EXPECT_EQ(SQL_ROW_SUCCESS_WITH_INFO, bulk.m_statuses[3]);
    const std::vector<std::string> expected = AsCachedTruncations(single.m_records);
    EXPECT_EQ(expected, bulk.m_records);
    // Fails if no record was replaced, in which case the comparison above would have passed
    // without any cut text.
    EXPECT_NE(expected, single.m_records) << "the timestamp text is cut";
}

// An INTEGER and a BIGINT column, each bound four ways, and the INTEGER
// once more as SQL_C_STINYINT, which row 3's value overflows; row 5 is NULL.
constexpr BoundColumn WIDE_INTEGER_COLUMNS[] = {
    {SQL_C_SLONG, 8}, {SQL_C_SBIGINT, 8}, {SQL_C_CHAR, 16}, {SQL_C_NUMERIC, 24},
    {SQL_C_SLONG, 8}, {SQL_C_SBIGINT, 8}, {SQL_C_CHAR, 16}, {SQL_C_NUMERIC, 24}, {SQL_C_STINYINT, 8}};

TestResultScript WideIntegerRows(bool in_bulk)
{
    TestResultScript script;
    script.m_columns = {{SQL_INTEGER}, {SQL_INTEGER}, {SQL_INTEGER}, {SQL_INTEGER}, {SQL_BIGINT},
                        {SQL_BIGINT},  {SQL_BIGINT},  {SQL_BIGINT},  {SQL_INTEGER}};
    for (int32_t row = 1; row <= static_cast<int32_t>(ROWS); ++row)
    {
        if (5 == row)
        {
            // Sized from the columns, so the NULL row stays complete when a column is added.
            script.m_rows.push_back(std::vector<TestCell>(script.m_columns.size(), TestCell::Null()));
            continue;
        }
        // Even rows are negative and odd ones positive. Row 12 leaves the range of SQL_C_STINYINT
        // as well, at 12 * -11 = -132.
        const TestCell integer = TestCell::Of<int32_t>(3 == row ? 300 : row * (0 == row % 2 ? -11 : 7));
        // Row 7's BIGINT needs all 20 characters: its text does not fit.
        const TestCell bigint = TestCell::Of<int64_t>(7 == row ? INT64_MIN : row * 1000000007LL);
        script.m_rows.push_back({integer, integer, integer, integer, bigint, bigint, bigint, bigint, integer});
    }
    script.m_bulkFetchSupported = in_bulk;
    script.m_segmentRows = 5;
    return script;
}

TEST_P(BulkFetchColumnsExportsTest, IntegerAndBigintRowsetsInBulkEqualTheRowByRowFetch)
{
    const char* query = "SELECT i, i, i, i, b, b, b, b, i FROM t";
    const Rowset bulk = FetchColumns(WideIntegerRows, true, query, WIDE_INTEGER_COLUMNS);
    const Rowset single = FetchColumns(WideIntegerRows, false, query, WIDE_INTEGER_COLUMNS);
    // Still SQL_SUCCESS_WITH_INFO in spite of the failing rows, because rows 1, 2 and 5 convert.
    ExpectTheSameRowset(single, bulk);
    EXPECT_EQ(single.m_records, bulk.m_records);
    EXPECT_EQ(SQL_ROW_ERROR, bulk.m_statuses[2]);
    EXPECT_EQ(SQL_ROW_ERROR, bulk.m_statuses[6]);
    EXPECT_EQ(SQL_ROW_SUCCESS, bulk.m_statuses[0]);
}

// INTEGER into SQL_C_INTERVAL_MINUTE_TO_SECOND has no converter either
// way; BIGINT has one that refuses every value.
TEST_P(BulkFetchColumnsExportsTest, MinuteToSecondTargetsOfIntegerAndBigint)
{
    // 32 is the 28 bytes of the interval structure rounded up to a multiple of 8.
    constexpr BoundColumn minuteToSecond[] = {{SQL_C_INTERVAL_MINUTE_TO_SECOND, 32}};
    // Captures nothing, so that it converts to the plain function pointer that FetchColumns takes.
    auto integers = [](bool in_bulk) {
        TestResultScript script = WideIntegerRows(in_bulk);
        // Columns and cells are cut down together, as a row must have one cell for each column.
        script.m_columns.resize(1);
        for (std::vector<TestCell>& row : script.m_rows)
        {
            row.resize(1);
        }
        return script;
    };
    const Rowset bulk = FetchColumns(integers, true, "SELECT i FROM t", minuteToSecond);
    const Rowset single = FetchColumns(integers, false, "SELECT i FROM t", minuteToSecond);
    // The fetch fails as a whole rather than row by row, so ExpectTheSameRowset, which wants a
    // warning, does not apply.
    EXPECT_EQ(SQL_ERROR, bulk.m_result);
    EXPECT_EQ(single.m_result, bulk.m_result);
    EXPECT_EQ(single.m_records, bulk.m_records);
    ASSERT_FALSE(bulk.m_records.empty());
    EXPECT_NE(std::string::npos, bulk.m_records[0].find("07006")) << bulk.m_records[0];

    auto bigints = [](bool in_bulk) {
        TestResultScript script = WideIntegerRows(in_bulk);
        // Index 4 is the first BIGINT column. The braces copy the element before the assignment
        // replaces the vector, so reading from the same vector is well defined.
        script.m_columns = {script.m_columns[4]};
        for (std::vector<TestCell>& row : script.m_rows)
        {
            row = {row[4]};
        }
        return script;
    };
    const Rowset bulkBigints = FetchColumns(bigints, true, "SELECT b FROM t", minuteToSecond);
    const Rowset singleBigints = FetchColumns(bigints, false, "SELECT b FROM t", minuteToSecond);
    EXPECT_EQ(singleBigints.m_statuses, bulkBigints.m_statuses);
    EXPECT_EQ(singleBigints.m_records, bulkBigints.m_records);
    EXPECT_EQ(SQL_ROW_ERROR, bulkBigints.m_statuses[0]);
    // A NULL has no value to convert and only sets the length entry, so this row succeeds beside
    // refused ones.
    EXPECT_EQ(SQL_ROW_SUCCESS, bulkBigints.m_statuses[4]) << "the NULL row";
    ASSERT_FALSE(bulkBigints.m_records.empty());
    // rfind with position 0 matches only at the start, so this tests that the record begins with
    // the state.
    EXPECT_EQ(0u, bulkBigints.m_records[0].rfind("22015", 0)) << bulkBigints.m_records[0];
}

// A SMALLINT and a TINYINT column, each bound four ways; row 3's SMALLINT
// overflows SQL_C_STINYINT, row 5 is NULL.
constexpr BoundColumn SMALL_INTEGER_COLUMNS[] = {
    {SQL_C_SSHORT, 8}, {SQL_C_STINYINT, 8}, {SQL_C_CHAR, 16}, {SQL_C_WCHAR, 32},
    {SQL_C_SSHORT, 8}, {SQL_C_STINYINT, 8}, {SQL_C_CHAR, 16}, {SQL_C_WCHAR, 32}};

TestResultScript SmallIntegerRows(bool in_bulk)
{
    TestResultScript script;
    script.m_columns = {{SQL_SMALLINT}, {SQL_SMALLINT}, {SQL_SMALLINT}, {SQL_SMALLINT},
                        {SQL_TINYINT},  {SQL_TINYINT},  {SQL_TINYINT},  {SQL_TINYINT}};
    for (int32_t row = 1; row <= static_cast<int32_t>(ROWS); ++row)
    {
        if (5 == row)
        {
            script.m_rows.push_back(std::vector<TestCell>(script.m_columns.size(), TestCell::Null()));
            continue;
        }
        // As with the INTEGER rows, row 12's -132 is below the SQL_C_STINYINT range too, so row 3
        // is not the only one to fail.
        const TestCell small = TestCell::Of<int16_t>(static_cast<int16_t>(3 == row ? 300 : row * -11));
        // Row 8 gives -128, the least value of a TINYINT. Beyond it the cast wraps around: row 9's
        // 135 becomes -121 and row 10's -160 becomes 96, so these cells are valid but do not
        // follow the formula.
        const TestCell tiny = TestCell::Of<int8_t>(static_cast<int8_t>(0 == row % 2 ? -row * 16 : row * 15));
        script.m_rows.push_back({small, small, small, small, tiny, tiny, tiny, tiny});
    }
    script.m_bulkFetchSupported = in_bulk;
    script.m_segmentRows = 5;
    return script;
}

TEST_P(BulkFetchColumnsExportsTest, SmallintAndTinyintRowsetsInBulkEqualTheRowByRowFetch)
{
    const char* query = "SELECT s, s, s, s, t, t, t, t FROM t";
    const Rowset bulk = FetchColumns(SmallIntegerRows, true, query, SMALL_INTEGER_COLUMNS);
    const Rowset single = FetchColumns(SmallIntegerRows, false, query, SMALL_INTEGER_COLUMNS);
    ExpectTheSameRowset(single, bulk);
    EXPECT_EQ(single.m_records, bulk.m_records);
    EXPECT_EQ(SQL_ROW_ERROR, bulk.m_statuses[2]);
    EXPECT_EQ(SQL_ROW_SUCCESS, bulk.m_statuses[0]);
    EXPECT_EQ(SQL_ROW_SUCCESS, bulk.m_statuses[4]) << "the NULL row";
    ASSERT_FALSE(bulk.m_records.empty());
    // Rows 1 and 2 convert without a record, so the first one belongs to row 3, whose 300 is out
    // of range (22003).
    EXPECT_EQ(0u, bulk.m_records[0].rfind("22003", 0)) << bulk.m_records[0];
}

TestCell DecimalCell(const std::string& in_text)
{
    return TestCell::Of(TDWExactNumericType(in_text.data(), in_text.size(), true));
}

// A DECIMAL column bound four ways, a BIT and a VARBINARY each two ways;
// rows 2 and 5 of the first segment of 8 do not fit the DECIMAL's text
// (01004), row 9 overflows SQL_C_STINYINT, row 11 is NULL.
constexpr BoundColumn EXACT_BINARY_BIT_COLUMNS[] = {
    {SQL_C_CHAR, 8},  {SQL_C_WCHAR, 64},  {SQL_C_NUMERIC, 24}, {SQL_C_STINYINT, 8}, {SQL_C_BIT, 8},
    {SQL_C_CHAR, 8},  {SQL_C_BINARY, 8},  {SQL_C_CHAR, 16}};

TestResultScript ExactBinaryBitRows(bool in_bulk)
{
    TestResultScript script;
    script.m_columns = {{SQL_DECIMAL}, {SQL_DECIMAL}, {SQL_DECIMAL}, {SQL_DECIMAL},
                        {SQL_BIT},     {SQL_BIT},     {SQL_VARBINARY, 16}, {SQL_VARBINARY, 16}};
    for (int32_t row = 1; row <= static_cast<int32_t>(ROWS); ++row)
    {
        if (11 == row)
        {
            script.m_rows.push_back(std::vector<TestCell>(script.m_columns.size(), TestCell::Null()));
            continue;
        }
        // The long text has 10 characters, and the 8-byte buffer takes 7 and the terminator. 300
        // fits as text but exceeds 127; the other rows are their own number, at most two digits.
        const std::string text = 2 == row || 5 == row ? "-12.345678" : 9 == row ? "300" : std::to_string(row);
        const TestCell number = DecimalCell(text);
        const TestCell bit = TestCell::Of<uint8_t>(static_cast<uint8_t>(row % 2));
        // Lengths run from 0 to 5 bytes. Rows 6 and 12 are empty but not NULL, and the longest
        // value takes 10 hex digits as text, which fits the 16 bytes.
        const TestCell bytes = TestCell::Bytes(std::string(static_cast<size_t>(row % 6), static_cast<char>(0xA0 + row)));
        script.m_rows.push_back({number, number, number, number, bit, bit, bytes, bytes});
    }
    script.m_bulkFetchSupported = in_bulk;
    // Segments of 8 and 4 rows: both cut texts are in the first segment, the overflow of row 9 and
    // the NULL row in the second.
    script.m_segmentRows = 8;
    return script;
}

TEST_P(BulkFetchColumnsExportsTest, DecimalBitAndVarbinaryRowsetsInBulkEqualTheRowByRowFetch)
{
    const char* query = "SELECT n, n, n, n, b, b, v, v FROM t";
    const Rowset bulk = FetchColumns(ExactBinaryBitRows, true, query, EXACT_BINARY_BIT_COLUMNS);
    const Rowset single = FetchColumns(ExactBinaryBitRows, false, query, EXACT_BINARY_BIT_COLUMNS);
    ExpectTheSameRowset(single, bulk);
    EXPECT_EQ(SQL_ROW_SUCCESS_WITH_INFO, bulk.m_statuses[1]);
    EXPECT_EQ(SQL_ROW_SUCCESS_WITH_INFO, bulk.m_statuses[4]);
    EXPECT_EQ(SQL_ROW_ERROR, bulk.m_statuses[8]);
    EXPECT_EQ(SQL_ROW_SUCCESS, bulk.m_statuses[0]);
    // The cut texts are the segment's cached truncations, posted once per
    // cell after it.
    const std::vector<std::string> expected = AsCachedTruncations(single.m_records);
    // One for row 2 and one for row 5. The SQL_C_WCHAR binding of the same column adds none, as
    // its 64 bytes hold the 10 characters.
    EXPECT_EQ(2, std::count(expected.begin(), expected.end(), CACHED_TRUNCATION));
    EXPECT_EQ(expected, bulk.m_records);
}

// SQLBindCol's SQL_C_LONG is the signed 32-bit type, which DECIMAL has a
// bulk cell for: the rowset beside an INTEGER column equals the one from a
// result without bulk support, cut fractions and the NULL row included.
TEST_P(BulkFetchColumnsExportsTest, DecimalIntoSqlCLongEqualsTheRowByRowFetch)
{
    constexpr BoundColumn columns[] = {{SQL_C_LONG, 8}, {SQL_C_SLONG, 8}};
    auto rows = [](bool in_bulk) {
        TestResultScript script;
        script.m_columns = {{SQL_DECIMAL}, {SQL_INTEGER}};
        for (int32_t row = 1; row <= static_cast<int32_t>(ROWS); ++row)
        {
            const bool null = 4 == row;
            // Row 4 is NULL in the DECIMAL alone, while the INTEGER beside it keeps its value. A
            // fraction of .75 tells cutting from rounding: 1000.75 has to become 1000, not 1001.
            script.m_rows.push_back({null ? TestCell::Null() : DecimalCell(std::to_string(row * 1000) + ".75"),
                                     TestCell::Of<int32_t>(-row)});
        }
        script.m_bulkFetchSupported = in_bulk;
        script.m_segmentRows = 5;
        return script;
    };
    const Rowset bulk = FetchColumns(rows, true, "SELECT n, i FROM t", columns);
    const Rowset single = FetchColumns(rows, false, "SELECT n, i FROM t", columns);
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, single.m_result) << "the fractions are cut";
    EXPECT_EQ(single.m_result, bulk.m_result);
    EXPECT_EQ(ROWS, bulk.m_fetched);
    EXPECT_EQ(single.m_statuses, bulk.m_statuses);
    EXPECT_EQ(single.m_records, bulk.m_records);
    // Equal bytes cover the INTEGER column too, so a DECIMAL conversion that disturbed its
    // neighbour would be noticed.
    EXPECT_EQ(single.m_bytes, bulk.m_bytes);
    SQLINTEGER first = 0;
    // Row 1 of the first column is at the start of the block in both bindings. Copying the bytes
    // out avoids reading them through a pointer of another type.
    std::memcpy(&first, bulk.m_bytes.data(), sizeof(first));
    EXPECT_EQ(1000, first);
}

// A derived fixture is a suite of its own to GoogleTest, so the instantiation for
// BulkFetchExportsTest does not run these tests.
INSTANTIATE_TEST_SUITE_P(Bindings, BulkFetchColumnsExportsTest,
                         ::testing::Values(Binding{"ColumnWise", false, TestDriverScript::DSI_BULK_FACTORY},
                                           Binding{"RowWise", true, TestDriverScript::DSI_BULK_FACTORY}),
                         [](const ::testing::TestParamInfo<Binding>& in_info) { return in_info.param.m_name; });

} // namespace
