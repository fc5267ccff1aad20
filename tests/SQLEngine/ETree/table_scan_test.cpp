// The table scan over the in-memory engine's table: the outer join's NULL
// row, what passes to the driver's table, the log string.
#include "relational_testing.h"

#include "DSI/IBulkProcessor.h"
#include "Support/TypedDataWrapper/AbstractColumnSegment.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace RelationalTesting;

// The rows are (1, x) and (2, y), held as text and not as typed rows, which is why a bulk fetch is
// not offered for them.
MemoryTableData TwoRows(std::wstring in_catalog = L"SPARK", std::wstring in_schema = L"default")
{
    MemoryTableData data{std::move(in_catalog), std::move(in_schema), L"t", {L"a", L"b"}, {{L"1", L"x"}, {L"2", L"y"}}};
    data.m_columnTypes = {{SQL_WVARCHAR}, {SQL_WVARCHAR}};
    return data;
}

std::string TextOf(ETDataRequest& in_request)
{
    return Tavro::Support::tavro_wstring(*in_request.GetSqlData()).GetAsUTF8();
}

using TableScanTest = RelationalOperatorTest;

// Keeps the cells of one column handed over in bulk: a BIGINT's value or a
// text, "NULL" for NULL.
class CellCollector : public Tavro::DSI::IBulkProcessor
{
public:
    CellCollector(uint16_t in_column, bool in_isText) : m_column(in_column), m_isText(in_isText) {}

    uint16_t GetColumnIndex() const override { return m_column; }
    uint64_t Process(const Tavro::Support::AbstractColumnSegment& in_segment) override
    {
        for (uint64_t row = 0; row < in_segment.m_rowCount; ++row)
        {
            const int64_t length = in_segment.GetLength(row);
            const auto* value = static_cast<const char*>(in_segment.GetValue(row));
            // The NULL mark is tested before the length or the value is used, because the mark is
            // not a size and would make a wrong one for the string below.
            if (Tavro::Support::AbstractColumnSegment::NULL_LENGTH == length)
            {
                m_cells.push_back("NULL");
                continue;
            }
            int64_t number = 0;
            if (!m_isText)
            {
                // A BIGINT is copied out bytewise, so the segment's values need not be aligned.
                std::memcpy(&number, value, sizeof number);
            }
            // The text is taken by its length and not up to a terminator, so an empty text gives
            // "" and stays distinct from "NULL".
            m_cells.push_back(m_isText ? std::string(value, static_cast<size_t>(length)) : std::to_string(number));
        }
        // All rows of the segment are reported as taken.
        return in_segment.m_rowCount;
    }

    // Nothing clears the cells between segments or fetches, so they add up over the collector's
    // life.
    std::vector<std::string> m_cells;

private:
    uint16_t m_column;
    bool m_isText;
};

// Typed rows of (BIGINT, VARCHAR): 1 "a", NULL "bb", 3 NULL, and then
// in_more rows of n "" for n from 4 on.
MemoryTableData TypedRows(int64_t in_more = 0)
{
    auto rows = std::make_shared<FerrowTest::MemoryTypedRows>();
    rows->m_columns = {{SQL_BIGINT, 8, {}, {}, {}}, {SQL_VARCHAR, 0, {}, {}, {}}};
    // Adds one cell to both columns and raises the row count with them; the three must stay in
    // step. A missing value is passed as 0 or "" together with the NULL flag.
    const auto append = [&rows](std::optional<int64_t> in_number, std::optional<std::string> in_text) {
        const int64_t number = in_number.value_or(0);
        rows->m_columns[0].Append(&number, sizeof number, !in_number);
        const std::string text = in_text.value_or("");
        rows->m_columns[1].Append(text.data(), text.size(), !in_text);
        ++rows->m_rowCount;
    };
    append(1, "a");
    append(std::nullopt, "bb");
    append(3, std::nullopt);
    // The first three rows are fixed, so the total is 3 + in_more. With in_more 2 the loop adds 4
    // and 5, and the last number equals the number of rows.
    for (int64_t number = 4; number < 4 + in_more; ++number)
    {
        append(number, "");
    }
    // The list of text rows stays empty; the cells come from m_typedRows.
    MemoryTableData data{L"SPARK", L"default", L"t", {L"n", L"s"}, {}};
    data.m_columnTypes = {{SQL_BIGINT}, {SQL_VARCHAR, 20}};
    data.m_typedRows = rows;
    return data;
}

TEST_F(TableScanTest, ABulkFetchHandsOverTypedRowsAndMovesAsMovesDo)
{
    AutoPtr<ETTable> table = TableOver(TypedRows(), true);
    table->Open(ETRelationalExpr::Context());
    std::set<uint32_t> columns = {0, 1};
    ASSERT_TRUE(table->IsBulkFetchSupported(columns));
    CellCollector numbers(0, false);
    CellCollector texts(1, true);
    EXPECT_EQ(0u, table->BulkFetch(0, {&numbers, &texts})) << "nothing asked, the cursor kept";
    // Delivers rows 1 and 2 and leaves the cursor on the second, so the single-cell reads below
    // see "bb".
    EXPECT_EQ(2u, table->BulkFetch(2, {&numbers, &texts}));
    EXPECT_EQ((std::vector<std::string>{"1", "NULL"}), numbers.m_cells);
    EXPECT_EQ((std::vector<std::string>{"a", "bb"}), texts.m_cells);

    // On the last row delivered; a move goes on from there.
    ETDataRequest text(SQL_VARCHAR, false);
    text.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    table->RetrieveData(1, text);
    EXPECT_EQ("bb", std::string(static_cast<const char*>(text.GetSqlData()->GetBuffer()),
                                text.GetSqlData()->GetLength()));
    ASSERT_TRUE(table->Move(Next()));
    // A fetch of zero rows must not move the cursor, here from the third row, whose number 3 is
    // read next.
    EXPECT_EQ(0u, table->BulkFetch(0, {&numbers}));
    ETDataRequest number(SQL_BIGINT, false);
    table->RetrieveData(0, number);
    EXPECT_FALSE(number.GetSqlData()->IsNull()) << "still on the third row";
    // The third row was the last, so nothing is delivered, and the cursor now stands past the end.
    EXPECT_EQ(0u, table->BulkFetch(5, {&numbers})) << "past the end";
    // The flag is cleared first, so that the NULL found below was surely set by this retrieval.
    text.GetSqlData()->SetNull(false);
    table->RetrieveData(1, text);
    EXPECT_TRUE(text.GetSqlData()->IsNull()) << "the outer join's NULL row after the end";

    // From the start again, in segments of the table's size.
    AutoPtr<ETTable> longer = TableOver(TypedRows(2 * MemoryTable::BULK_SEGMENT_ROWS));
    longer->Open(ETRelationalExpr::Context());
    CellCollector all(0, false);
    // The request is larger than the table, so the fetch stops at the end of the rows. It has to
    // run over several segments, as the table holds two full ones and three rows more.
    EXPECT_EQ(3u + 2 * MemoryTable::BULK_SEGMENT_ROWS, longer->BulkFetch(UINT64_MAX, {&all}));
    ASSERT_EQ(3u + 2 * MemoryTable::BULK_SEGMENT_ROWS, all.m_cells.size());
    // From the fourth row on the number equals the row's position, so the last cell shows that no
    // row was skipped or repeated at a segment's edge.
    EXPECT_EQ(std::to_string(3 + 2 * MemoryTable::BULK_SEGMENT_ROWS), all.m_cells.back());
    EXPECT_FALSE(longer->Move(Next()));

    // Rows of text are read one by one only.
    AutoPtr<ETTable> textRows = TableOver(TwoRows());
    textRows->Open(ETRelationalExpr::Context());
    EXPECT_FALSE(textRows->IsBulkFetchSupported(columns));
}

TEST_F(TableScanTest, AnOuterJoinTableWithoutARowReadsNullWithoutAskingTheDriver)
{
    // Filled in by TableOver and used to look behind the scan at what the driver's table was
    // asked.
    MemoryTable* driverTable = nullptr;
    AutoPtr<ETTable> table = TableOver(TwoRows(), true, &driverTable);
    table->Open(ETRelationalExpr::Context());
    ETDataRequest cell(SQL_WVARCHAR, false);
    cell.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);

    // Before any move and after Reset, as after a failed move: NULL, not
    // marked, the driver not asked; a column past the table's is refused.
    for (int pass = 0; pass < 3; ++pass)
    {
        SCOPED_TRACE(pass);
        cell.GetSqlData()->SetNull(false);
        EXPECT_FALSE(table->RetrieveData(1, cell));
        EXPECT_TRUE(cell.GetSqlData()->IsNull());
        EXPECT_FALSE(table->MarkCell(0));
        EXPECT_EQ(0u, driverTable->m_retrieveCount);
        // The table has columns 0 and 1. The index is checked even when there is no row, so the
        // NULL answer does not hide a wrong column.
        EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Relational/ETTable.cpp",
                                   [&] { table->RetrieveData(2, cell); }));
        if (0 == pass)
        {
            ASSERT_TRUE(table->Move(Next()));
            table->RetrieveData(0, cell);
            EXPECT_EQ("1", TextOf(cell));
            EXPECT_TRUE(table->MarkCell(0));
            // Only the retrieval of the real row is counted. This shows that the zero above comes
            // from the scan not asking and not from a counter that stands still.
            EXPECT_EQ(1u, driverTable->m_retrieveCount);
            table->Reset();
            // Cleared because the next pass again expects that the driver was not asked.
            driverTable->m_retrieveCount = 0;
        }
        else if (1 == pass)
        {
            ASSERT_TRUE(table->Move(Next()));
            ASSERT_TRUE(table->Move(Next()));
            // Two moves use up the two rows and the third fails, which leaves the scan without a
            // row for the last pass.
            EXPECT_FALSE(table->Move(Next()));
            driverTable->m_retrieveCount = 0;
        }
    }
}

TEST_F(TableScanTest, ATableOffTheNullableSideAsksTheDriverAfterAFailedMove)
{
    MemoryTable* driverTable = nullptr;
    AutoPtr<ETTable> table = TableOver(TwoRows(), false, &driverTable);
    table->Open(ETRelationalExpr::Context());
    while (table->Move(Next()))
    {
    }
    ETDataRequest cell(SQL_WVARCHAR, false);
    // The exception comes out of the driver's table, whose counter below shows the call arrived.
    // Off the nullable side the scan makes up no NULL row.
    EXPECT_THROW(table->RetrieveData(0, cell), std::out_of_range);
    EXPECT_EQ(1u, driverTable->m_retrieveCount);
}

TEST_F(TableScanTest, MovesBookmarksCountsAndChangesPassToTheDriversTable)
{
    MemoryTable* driverTable = nullptr;
    MemoryTableData data = TwoRows();
    data.m_isRowCountKnown = false;
    AutoPtr<ETTable> table = TableOver(data, false, &driverTable);
    EXPECT_EQ(ET_NT_RX_TABLE, table->GetNodeType());
    EXPECT_EQ("ETTable: SPARK.default.t", table->GetLogString().GetAsUTF8());
    EXPECT_EQ(0u, table->GetChildCount());
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetChild", "ETree/Relational/ETTable.cpp",
                               [&] { table->GetChild(0); }));
    EXPECT_EQ(2u, table->GetColumnCount());
    // The same object is expected and not merely an equal description.
    EXPECT_EQ(driverTable->GetSelectColumns()->GetColumn(1), table->GetColumn(1));
    uint64_t count = 0;
    // The driver's "not known" is passed on as false, though two rows are there.
    EXPECT_FALSE(table->GetRowCount(count));

    EXPECT_FALSE(table->IsOpen());
    table->Open(ETRelationalExpr::Context());
    EXPECT_TRUE(table->IsOpen());
    ASSERT_TRUE(table->Move(Next()));
    // Has to be an ASSERT: the bookmark is written into an array of eight bytes, and a larger size
    // must end the test before that.
    ASSERT_EQ(8u, table->GetBookmarkSize());
    unsigned char first[8];
    table->GetBookmark(first);
    ASSERT_TRUE(table->Move(Next()));
    // The scan is moved past the end on purpose, so that the bookmark has to bring back a row from
    // the state without one.
    EXPECT_FALSE(table->Move(Next()));
    // Back to the first row through its bookmark: the row is current again.
    ASSERT_TRUE(table->GotoBookmark(first));
    ETDataRequest cell(SQL_WVARCHAR, false);
    cell.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    table->RetrieveData(1, cell);
    EXPECT_EQ("x", TextOf(cell));

    table->OnStartDMLBatch(DSIExtResultSet::DSIEXT_DML_UPDATE, 2, {1});
    table->OnStartRowUpdate();
    AutoPtr<SqlTypeMetadata> integer = TypeOf(SQL_INTEGER);
    ETDataRequest value(integer.Get(), false);
    *static_cast<int32_t*>(value.GetSqlData()->GetBuffer()) = 42;
    // Recorded as "W1@0=42": column 1, offset 0 and the value in the buffer.
    table->WriteData(1, value.GetSqlData(), 0, false);
    // A null value is allowed here because the last argument asks for the column's default.
    table->WriteData(0, nullptr, 0, true);
    table->OnFinishRowUpdate();
    table->AppendRow();
    table->DeleteRow();
    EXPECT_TRUE(table->OnFinishDMLBatch().IsNull());
    EXPECT_EQ((std::vector<std::string>{"Start(1,2,[1])", "StartRow", "W1@0=42", "W0=DEFAULT", "FinishRow", "Append",
                                        "Delete", "Finish"}),
              driverTable->m_dmlCalls);
    // The same null without the default flag stops the process. The death test runs the statement
    // in a child process, so the table here stays usable and is closed below.
    EXPECT_DEATH(table->WriteData(0, nullptr, 0, false), "Assertion Failed");

    table->Close();
    EXPECT_FALSE(table->IsOpen());

    // Empty catalog and schema names keep their dots in the log string, giving "..t".
    MemoryTableData unmarked = TwoRows(L"", L"");
    unmarked.m_bookmarkSize = 0;
    AutoPtr<ETTable> bare = TableOver(unmarked);
    EXPECT_EQ("ETTable: ..t", bare->GetLogString().GetAsUTF8());
    EXPECT_EQ(0u, bare->GetBookmarkSize());
    // The scan needs a result set, so a null one is refused at construction and not at first use.
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Relational/ETTable.cpp",
                               [] { ETTable(SharedPtr<DSIExtResultSet>(), false); }));
}

} // namespace
