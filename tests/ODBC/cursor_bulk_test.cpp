// Rowsets fetched through the result's bulk fetch: segments landing in the
// right rows, the same cells as a row-by-row fetch, statuses and truncations
// settled once per rowset, and the row-by-row path wherever bulk cannot serve
// (single-row rowsets, a pair of types without a bulk converter).
#include "cursor_testing.h"

#include <cstring>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using namespace FerrowTest;

namespace {

constexpr int ROWS = 100;
constexpr int NAME_SIZE = 6;

// INTEGER r and VARCHAR "v<r>" in row r; longer names in rows 3 and 7, a
// null number in row 10 and a null name in row 20.
TestResultScript NumbersAndNames(bool in_bulk)
{
    TestResultScript script;
    script.m_columns = {{SQL_INTEGER}, {SQL_VARCHAR, 20}};
    for (int row = 1; row <= ROWS; ++row)
    {
        const std::string name = (3 == row || 7 == row) ? "longer" + std::to_string(row) : "v" + std::to_string(row);
        script.m_rows.push_back({10 == row ? TestCell::Null() : TestCell::Of<int32_t>(row),
                                 20 == row ? TestCell::Null() : TestCell::Bytes(name)});
    }
    script.m_bulkFetchSupported = in_bulk;
    script.m_segmentRows = 60;
    return script;
}

// Column-wise buffers of one rowset of NumbersAndNames, with the name's
// indicators apart from its lengths.
struct Buffers
{
    int32_t m_ids[ROWS] = {};
    int64_t m_idLengths[ROWS] = {};
    char m_names[ROWS][NAME_SIZE] = {};
    int64_t m_nameLengths[ROWS] = {};
    int64_t m_nameIndicators[ROWS] = {};
    uint16_t m_statuses[ROWS] = {};
};

class CursorBulkTest : public CursorTest
{
protected:
    // One rowset of all the rows into the buffers; the fetch's code.
    int16_t FetchAll(bool in_bulk, Buffers& io_buffers, uint64_t& out_fetched)
    {
        Open(NumbersAndNames(in_bulk));
        Bind(1, SQL_C_SLONG, io_buffers.m_ids, 0, io_buffers.m_idLengths, io_buffers.m_idLengths);
        Bind(2, SQL_C_CHAR, io_buffers.m_names, NAME_SIZE, io_buffers.m_nameLengths, io_buffers.m_nameIndicators);
        return Fetch(ROWS, io_buffers.m_statuses, &out_fetched);
    }
};

TEST_F(CursorBulkTest, SegmentsLandInTheirRowsAsRowByRowWouldPutThem)
{
    Buffers bulk;
    uint64_t fetched = 0;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, FetchAll(true, bulk, fetched));
    EXPECT_EQ(0, Result().GetRetrieveCount()) << "no cell was read one by one";
    EXPECT_EQ(static_cast<uint64_t>(ROWS), fetched);
    // Truncations of rows 3 and 7 posted together after the rowset.
    const std::vector<CellDiagnostic> bulkRecords = Diagnostics();
    EXPECT_EQ((std::vector<CellDiagnostic>{{"01004", 3, 2}, {"01004", 7, 2}}), bulkRecords);
    // Rows 61-100 came in the second segment.
    EXPECT_EQ(61, bulk.m_ids[60]);
    EXPECT_STREQ("v100", bulk.m_names[99]);
    EXPECT_EQ(SQL_NULL_DATA, bulk.m_idLengths[9]);
    EXPECT_EQ(SQL_NULL_DATA, bulk.m_nameIndicators[19]);
    EXPECT_EQ(0, bulk.m_nameIndicators[20]);

    Diag().Clear();
    Buffers single;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, FetchAll(false, single, fetched));
    EXPECT_LT(0, Result().GetRetrieveCount());
    EXPECT_EQ(bulkRecords, Diagnostics());
    for (int row = 0; row < ROWS; ++row)
    {
        SCOPED_TRACE(row + 1);
        EXPECT_EQ(single.m_statuses[row], bulk.m_statuses[row]);
        EXPECT_EQ(single.m_idLengths[row], bulk.m_idLengths[row]);
        EXPECT_EQ(single.m_nameIndicators[row], bulk.m_nameIndicators[row]);
        if (SQL_NULL_DATA != single.m_idLengths[row])
        {
            EXPECT_EQ(single.m_ids[row], bulk.m_ids[row]);
        }
        if (SQL_NULL_DATA != single.m_nameIndicators[row])
        {
            EXPECT_STREQ(single.m_names[row], bulk.m_names[row]);
            EXPECT_EQ(single.m_nameLengths[row], bulk.m_nameLengths[row]);
        }
    }
    EXPECT_EQ(SQL_ROW_SUCCESS_WITH_INFO, bulk.m_statuses[2]);
    EXPECT_EQ(7, bulk.m_nameLengths[6]) << "a truncated value reports its whole length";
}

TEST_F(CursorBulkTest, ANullWithoutIndicatorFailsItsRowOnly)
{
    TestResultScript script;
    script.m_columns = {{SQL_INTEGER}};
    script.m_rows = {{TestCell::Of<int32_t>(1)}, {TestCell::Null()}, {TestCell::Of<int32_t>(3)}};
    script.m_bulkFetchSupported = true;
    Open(script);
    int32_t ids[4] = {};
    Bind(1, SQL_C_SLONG, ids, 0, nullptr, nullptr);
    uint16_t statuses[4] = {};
    uint64_t fetched = 0;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, Fetch(4, statuses, &fetched));
    EXPECT_EQ(3u, fetched);
    EXPECT_EQ((std::vector<uint16_t>{0, SQL_ROW_ERROR, 0, SQL_ROW_NOROW}), std::vector<uint16_t>(statuses, statuses + 4));
    EXPECT_EQ((std::vector<CellDiagnostic>{{"22002", 2, 1}}), Diagnostics());
    EXPECT_EQ(3, ids[2]);
    EXPECT_EQ(0, Result().GetRetrieveCount());
    EXPECT_EQ(SQL_NO_DATA, Fetch(4, statuses, &fetched));
    EXPECT_EQ(0u, fetched);
}

TEST_F(CursorBulkTest, RowByRowWhereBulkCannotServe)
{
    TestResultScript script;
    script.m_columns = {{SQL_INTEGER}, {SQL_DOUBLE}};
    for (int row = 1; row <= 30; ++row)
    {
        script.m_rows.push_back({TestCell::Of<int32_t>(row), TestCell::Of<double>(row + 0.5)});
    }
    script.m_bulkFetchSupported = true;
    Open(script);
    int32_t ids[20] = {};
    int64_t idLengths[20] = {};
    Bind(1, SQL_C_SLONG, ids, 0, idLengths, idLengths);

    // A single row is never fetched in bulk.
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    const int afterSingle = Result().GetRetrieveCount();
    EXPECT_LT(0, afterSingle);
    // A larger rowset is, once asked.
    ASSERT_EQ(SQL_SUCCESS, Fetch(20));
    EXPECT_EQ(afterSingle, Result().GetRetrieveCount());
    EXPECT_EQ(2, ids[0]);
    EXPECT_EQ(21, ids[19]);

    // No bulk converter for DOUBLE into SQL_C_DOUBLE: the rowset goes row by
    // row, values all the same.
    double reals[5] = {};
    int64_t realLengths[5] = {};
    Bind(2, SQL_C_DOUBLE, reals, 0, realLengths, realLengths);
    ASSERT_EQ(SQL_SUCCESS, Fetch(5));
    EXPECT_LT(afterSingle, Result().GetRetrieveCount());
    EXPECT_EQ(22, ids[0]);
    EXPECT_EQ(26.5, reals[4]);
    EXPECT_TRUE(Diagnostics().empty());
}

} // namespace
