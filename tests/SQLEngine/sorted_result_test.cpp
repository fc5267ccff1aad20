// The sorted temporary table and the sorted result set over it: the order of
// catalog results, NULL keys under each null collation, and rows
// that spill to swap storage under the small memory budget.
#include "table_testing.h"

#include "catalog_testing.h"

#include "DSI/DSIException.h"
#include "DSI/TemporaryTable/SwapManager.h"
#include "SQLEngine/DSIExtSimpleResultSet.h"
#include "SQLEngine/DSIExtSortedResultSet.h"
#include "SQLEngine/ETSortedTemporaryTable.h"
#include "SQLEngine/ETTemporaryTableInfo.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <tuple>

namespace FerrowTest {
namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Cell = std::optional<std::string>;
using Rows = std::vector<std::vector<Cell>>;

// A forward-only driver table over rows of raw cells.
class CellRowsTable : public DSIExtSimpleResultSet
{
public:
    // The rows are taken over, but the columns and the counter are kept by reference, so both must
    // outlive the table. The counter goes up with each DoCloseCursor, which lets a test see the
    // closing after the table itself is gone.
    CellRowsTable(Tavro::DSI::IColumns& in_columns, Rows in_rows, int& io_closed)
        : m_columns(in_columns), m_rows(std::move(in_rows)), m_closed(io_closed)
    {
    }

    // Copies the current row's cell as raw bytes. Both indexes are checked by at(), so reading
    // before the first move or after the end throws instead of touching other memory.
    bool RetrieveData(uint16_t in_column, Tavro::Support::SqlData* io_data, int64_t, int64_t) override
    {
        // Reading a column that was not marked as needed fails the test.
        EXPECT_TRUE(GetDataNeeded(in_column));
        const Cell& cell = m_rows.at(m_position).at(in_column);
        // A NULL cell sets just the flag and leaves length and buffer alone, so a consumer must
        // look at the flag first.
        io_data->SetNull(!cell);
        if (cell)
        {
            // The length is set before the buffer is fetched, so that the buffer is the one meant
            // for this many bytes when the copy is made.
            io_data->SetLength(static_cast<uint32_t>(cell->size()));
            std::memcpy(io_data->GetBuffer(), cell->data(), cell->size());
        }
        // The offset and the size limit are ignored and the cell is handed out whole, so nothing
        // is left to fetch.
        return false;
    }
    // The table announces no row count, so the counts the tests check on a sorted result must come
    // from the rows actually read.
    bool HasRowCount() override { return false; }
    Tavro::DSI::IColumns* GetSelectColumns() override { return &m_columns; }
    void GetCatalogName(Tavro::Support::tavro_wstring&) override {}
    void GetSchemaName(Tavro::Support::tavro_wstring&) override {}
    void GetTableName(Tavro::Support::tavro_wstring&) override {}

protected:
    void DoCloseCursor() override { ++m_closed; }
    void MoveToBeforeFirstRow() override { m_position = SIZE_MAX; }
    bool MoveToNextRow() override
    {
        // SIZE_MAX stands for the place before the first row. With two rows the position goes from
        // SIZE_MAX to 0, 1 and 2, and the move to 2 returns false; further moves stay beyond the
        // end.
        m_position = (SIZE_MAX == m_position) ? 0 : m_position + 1;
        return m_position < m_rows.size();
    }

private:
    Tavro::DSI::IColumns& m_columns;
    Rows m_rows;
    int& m_closed;
    size_t m_position = SIZE_MAX;
};

// A cell holds the four bytes of the integer as they lie in memory. Comparing two such cells as
// strings is therefore good for equality, but does not give numeric order.
Cell Int(int32_t in_value)
{
    return BytesOf(in_value);
}

// Each test first chooses its columns with UseCatalogColumns or UseColumns, then builds a sorted
// result or table over them and reads it back with ReadAll. Source, Sorted and ReadAll dereference
// m_columns, so choosing the columns has to come first.
class SortedResultTest : public ::testing::Test
{
protected:
    // Columns of SQLColumns' shape: catalog, schema, table and column names,
    // the data type and the ordinal position.
    void UseCatalogColumns()
    {
        // Sort specifications name columns by position: the four names are 0 to 3, the data type
        // is 4 and the ordinal position is 5.
        std::vector<AutoPtr<Tavro::DSI::IColumn>> columns;
        for (const wchar_t* name : {L"TABLE_CAT", L"TABLE_SCHEM", L"TABLE_NAME", L"COLUMN_NAME"})
        {
            columns.push_back(m_maker.Make(SQL_VARCHAR, 32, name));
        }
        columns.push_back(m_maker.Make(SQL_SMALLINT, 0, L"DATA_TYPE"));
        columns.push_back(m_maker.Make(SQL_INTEGER, 0, L"ORDINAL_POSITION"));
        m_columns = m_maker.List(std::move(columns));
    }

    // Replaces the column list and so destroys the earlier one. Call it before building any table,
    // since tables and sources refer to the list without owning it.
    void UseColumns(std::vector<int16_t> in_types)
    {
        std::vector<AutoPtr<Tavro::DSI::IColumn>> columns;
        for (const int16_t type : in_types)
        {
            columns.push_back(m_maker.Make(type, 16));
        }
        m_columns = m_maker.List(std::move(columns));
    }

    AutoPtr<Tavro::DSI::IResult> Source(Rows in_rows)
    {
        return AutoPtr<Tavro::DSI::IResult>(new CellRowsTable(*m_columns, std::move(in_rows), m_sourceClosed));
    }

    // The constructor does the work: it reads the source, sorts the rows and closes the source, so
    // any failure shows up here and not at the first move. The default collation of 1 puts NULLs
    // first for an ascending key and last for a descending one.
    std::unique_ptr<DSIExtSortedResultSet> Sorted(Rows in_rows, std::vector<SESortSpec> in_specs,
                                                  unsigned int in_nullCollation = 1)
    {
        return std::make_unique<DSIExtSortedResultSet>(m_setup.m_statement, m_context, Source(std::move(in_rows)),
                                                       in_specs, nullptr, in_nullCollation, false);
    }

    // Every row from the current one on, as cells.
    Rows ReadAll(Tavro::DSI::IResult& io_result, bool in_isFirstMoveDone = false)
    {
        Rows rows;
        const uint16_t count = m_columns->GetColumnCount();
        // When the caller has already moved onto a row, the short-circuit skips the first move;
        // moving again would lose that row.
        bool onRow = in_isFirstMoveDone || io_result.Move(Tavro::DSI::DSI_DIR_NEXT, 1);
        for (; onRow; onRow = io_result.Move(Tavro::DSI::DSI_DIR_NEXT, 1))
        {
            rows.emplace_back();
            for (uint16_t column = 0; column < count; ++column)
            {
                // A new holder for each cell keeps the length or NULL flag of one cell from
                // leaking into the next. The call asks from offset 0 with -1 as the limit, and
                // long values are expected back whole.
                BytesData cell(m_columns->GetColumn(column)->GetMetadata());
                io_result.RetrieveData(column, &cell, 0, -1);
                // NULL becomes an empty optional and an empty string an optional holding "", so
                // the comparison can tell them apart.
                rows.back().push_back(cell.IsNull() ? Cell() : Cell(cell.Bytes()));
            }
        }
        return rows;
    }

    CatalogSetup m_setup;
    TestMemoryContext m_context;
    ColumnMaker m_maker;
    // Shared by the sources and by the results over them, which refer to it without owning it.
    std::unique_ptr<Tavro::DSI::DSIResultSetColumns> m_columns;
    // Counts cursor closings of the sources made by this fixture, and is still readable once the
    // sorted result has deleted its source.
    int m_sourceClosed = 0;
};

// The rows arrive scrambled and are sorted on columns 0, 1, 2 and 5, while the column name and the
// data type travel along without taking part in the order.
TEST_F(SortedResultTest, CatalogRowsComeInCatalogSchemaTableOrdinalOrder)
{
    UseCatalogColumns();
    const Cell small = BytesOf(int16_t{4});
    const Rows rows = {
        {Cell("SPARK"), Cell("sales"), Cell("orders"), Cell("id"), small, Int(2)},
        {Cell("SPARK"), Cell("default"), Cell("people"), Cell("name"), small, Int(2)},
        {Cell(), Cell("default"), Cell("zeta"), Cell("z"), small, Int(1)},
        {Cell("SPARK"), Cell("default"), Cell("people"), Cell("id"), small, Int(1)},
        {Cell("SPARK"), Cell("sales"), Cell("orders"), Cell("item"), small, Int(10)},
        {Cell("SPARK"), Cell("default"), Cell("Alpha"), Cell("a"), small, Int(1)},
    };
    std::unique_ptr<DSIExtSortedResultSet> sorted = Sorted(rows, {{0, true}, {1, true}, {2, true}, {5, true}});
    EXPECT_EQ(1, m_sourceClosed) << "the source is read whole and closed";
    uint64_t count = 0;
    EXPECT_TRUE(sorted->HasRowCount());
    EXPECT_TRUE(sorted->GetRowCount(count));
    EXPECT_EQ(6u, count);
    // The result hands out the very column list of its source and not a copy.
    EXPECT_EQ(m_columns.get(), sorted->GetSelectColumns());
    // Row 2 has the NULL catalog and comes first. In schema default, "Alpha" precedes "people"
    // because capitals have lower byte values, then ordinal 1 precedes 2. In sales, ordinal 2
    // precedes 10, which a comparison as text would reverse.
    const Rows expected = {rows[2], rows[5], rows[3], rows[1], rows[0], rows[4]};
    EXPECT_EQ(expected, ReadAll(*sorted));
}

TEST_F(SortedResultTest, NullKeysUnderEachNullCollation)
{
    UseColumns({SQL_INTEGER, SQL_INTEGER});
    // The second column numbers the rows by arrival and is not part of the key, so it tells the
    // two NULL rows apart.
    const Rows rows = {{Int(3), Int(0)}, {Cell(), Int(1)}, {Int(1), Int(2)}, {Cell(), Int(3)}, {Int(2), Int(4)}};
    struct NullCase
    {
        unsigned int m_nullCollation;
        bool m_isAscending;
        std::vector<int> m_order;
    };
    // Each order lists row numbers. For {1, true} the NULL rows 1 and 3 come first, then keys 1, 2
    // and 3 in rows 2, 4 and 0. Collations 0 and 1 move the NULLs to the other end when the
    // direction turns; 2 keeps them first and 4 keeps them last in both directions.
    const NullCase cases[] = {
        {0, true, {2, 4, 0, 1, 3}},  {0, false, {1, 3, 0, 4, 2}}, {1, true, {1, 3, 2, 4, 0}},
        {1, false, {0, 4, 2, 1, 3}}, {2, true, {1, 3, 2, 4, 0}},  {2, false, {1, 3, 0, 4, 2}},
        {4, true, {2, 4, 0, 1, 3}},  {4, false, {0, 4, 2, 1, 3}},
    };
    for (const NullCase& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.m_nullCollation) + (test.m_isAscending ? " ascending" : " descending"));
        std::unique_ptr<DSIExtSortedResultSet> sorted = Sorted(rows, {{0, test.m_isAscending}}, test.m_nullCollation);
        Rows expected;
        for (const int row : test.m_order)
        {
            expected.push_back(rows[row]);
        }
        // NULLs keep their order of arrival.
        EXPECT_EQ(expected, ReadAll(*sorted));
    }
    // The accepted collations are the four of the table above, so 3 is refused although it lies
    // between them.
    EXPECT_EQ(INVALID_ARGUMENT, RaisedKey([&] { Sorted(rows, {{0, true}}, 3); }));
}

// A new result treats its first move specially, so the test makes an odd first move, then repeats
// the same move to show that it now has its usual meaning.
TEST_F(SortedResultTest, TheFirstMoveGoesToTheFirstRow)
{
    UseColumns({SQL_VARCHAR});
    const Rows rows = {{Cell("b")}, {Cell("c")}, {Cell("a")}};
    std::unique_ptr<DSIExtSortedResultSet> sorted = Sorted(rows, {{0, true}});
    // Whatever the first move asks, it lands on the first sorted row.
    ASSERT_TRUE(sorted->Move(Tavro::DSI::DSI_DIR_LAST, 0));
    // ReadAll is told that the move has been made and still finds all three rows, so asking for
    // the last row landed on "a".
    EXPECT_EQ((Rows{{Cell("a")}, {Cell("b")}, {Cell("c")}}), ReadAll(*sorted, true));
    // Later moves go as asked.
    ASSERT_TRUE(sorted->Move(Tavro::DSI::DSI_DIR_FIRST, 0));
    // The same request now goes to "c", after which nothing follows.
    ASSERT_TRUE(sorted->Move(Tavro::DSI::DSI_DIR_LAST, 0));
    EXPECT_EQ((Rows{{Cell("c")}}), ReadAll(*sorted, true));

    std::unique_ptr<DSIExtSortedResultSet> next = Sorted(rows, {{0, false}});
    EXPECT_EQ((Rows{{Cell("c")}, {Cell("b")}, {Cell("a")}}), ReadAll(*next));
}

TEST_F(SortedResultTest, EmptyAndMissingSources)
{
    UseColumns({SQL_INTEGER});

    std::unique_ptr<DSIExtSortedResultSet> empty = Sorted({}, {{0, true}});
    EXPECT_FALSE(empty->Move(Tavro::DSI::DSI_DIR_NEXT, 1));
    // Starts from a value that cannot be right, so the check below shows that GetRowCount really
    // wrote the 0.
    uint64_t count = 99;
    EXPECT_TRUE(empty->GetRowCount(count));
    EXPECT_EQ(0u, count);

    // A source without rows is a valid empty result, whereas no source at all is refused by the
    // constructor.
    EXPECT_EQ(INVALID_ARGUMENT, RaisedKey([&] {
                  DSIExtSortedResultSet none(m_setup.m_statement, m_context, AutoPtr<Tavro::DSI::IResult>(),
                                             {{0, true}}, nullptr, 0, false);
              }));
}

// A source that fails while its rows are copied, and counts its deletion.
class FailingTable : public CellRowsTable
{
public:
    // The deletion counter is kept by reference and must outlive the table, because the destructor
    // writes to it.
    FailingTable(Tavro::DSI::IColumns& in_columns, Rows in_rows, int& io_closed, int& io_deleted)
        : CellRowsTable(in_columns, std::move(in_rows), io_closed), m_deleted(io_deleted)
    {
    }
    ~FailingTable() override { ++m_deleted; }

    bool RetrieveData(uint16_t in_column, Tavro::Support::SqlData* io_data, int64_t in_offset,
                      int64_t in_maxSize) override
    {
        // The count runs over all cells and not per row. With one column, three rows are copied
        // and the fourth read throws, so the failure falls in the middle of filling the table.
        if (++m_cells > 3)
        {
            throw Tavro::DSI::DSIException(Tavro::Support::DIAG_GENERAL_ERROR,
                                           Tavro::Support::tavro_wstring(L"FuncNotSupported"));
        }
        return CellRowsTable::RetrieveData(in_column, io_data, in_offset, in_maxSize);
    }

private:
    int& m_deleted;
    int m_cells = 0;
};

// An exception from the source has to leave the constructor with its own key, and the source,
// already handed over by then, must be deleted exactly once.
TEST_F(SortedResultTest, ASourceFailureLeavesNothingBehind)
{
    UseColumns({SQL_INTEGER});
    int deleted = 0;
    AutoPtr<Tavro::DSI::IResult> source(
        new FailingTable(*m_columns, {{Int(3)}, {Int(2)}, {Int(1)}, {Int(0)}}, m_sourceClosed, deleted));
    EXPECT_EQ("FuncNotSupported", RaisedKey([&] {
                  // Ownership passes to the constructor inside the lambda, so source must not be
                  // used after this call, even though no object comes out of it.
                  DSIExtSortedResultSet sorted(m_setup.m_statement, m_context, std::move(source), {{0, true}}, nullptr,
                                               0, false);
              }));
    EXPECT_EQ(1, deleted) << "the source is deleted with the partly built table";
    // A failed source is deleted without having its cursor closed; closing belongs to a source
    // that was read to its end.
    EXPECT_EQ(0, m_sourceClosed);
}

TEST_F(SortedResultTest, RefusalsOfTheSortedResult)
{
    UseColumns({SQL_INTEGER});
    std::unique_ptr<DSIExtSortedResultSet> sorted = Sorted({{Int(1)}}, {{0, true}});
    // The refusal comes first, and the query below agrees with it: a caller that asks
    // IsBulkFetchSupported is told not to try.
    EXPECT_EQ("FuncNotSupported", RaisedKey([&] { sorted->BulkFetch(1, {}); }));
    std::set<uint32_t> columns;
    EXPECT_FALSE(sorted->IsBulkFetchSupported(columns));
    // Forward-only must be accepted; an exception here would fail the test, so no check is written
    // around the call.
    sorted->SetCursorType(Tavro::DSI::DSI_FORWARD_ONLY);
    EXPECT_EQ("CursorTypeNotSupported",
              RaisedKey([&] { sorted->SetCursorType(static_cast<Tavro::DSI::DSICursorType>(1)); }));
    EXPECT_EQ(Tavro::DSI::RESULT_SET, sorted->GetResultType());

}

// Both texts are longer than the 256 bytes that a table without a source keeps of a long value, as
// the last test shows, so they come back whole only if the rest is fetched from somewhere else.
// The sort is on the integer, and the NULL text must stay NULL.
TEST_F(SortedResultTest, LongValuesComeBackWholeThroughTheCacheTable)
{
    UseColumns({SQL_INTEGER, SQL_LONGVARCHAR});
    const std::string first(700, 'a');
    const std::string second(1000, 'b');
    std::unique_ptr<DSIExtSortedResultSet> sorted =
        Sorted({{Int(2), Cell(second)}, {Int(3), Cell()}, {Int(1), Cell(first)}}, {{0, true}});
    EXPECT_EQ((Rows{{Int(1), Cell(first)}, {Int(2), Cell(second)}, {Int(3), Cell()}}), ReadAll(*sorted));
}

// A sorted table that tells whether it needed the swap device.
class SpyTable : public ETSortedTemporaryTable
{
public:
    using ETSortedTemporaryTable::ETSortedTemporaryTable;

    // Reads a member inherited from the sorted table, which is why a subclass is needed.
    bool Swapped() const { return m_swapManager->HasSwapDevice(); }
};

// Catalog-shaped rows in a scrambled order: 176 bytes each of plain rows, more
// than the budget holds, with equal keys (every 101st row).
Rows ScrambledCatalogRows(int32_t in_count)
{
    Rows rows;
    rows.reserve(in_count);
    for (int32_t row = 0; row < in_count; ++row)
    {
        // Row 7 gives 55433 % 50021 = 5412, hence schema1, table5412 and ordinal 4. Rows 50021
        // apart share a key and so agree in every sort column; the row number in the fourth column
        // still tells them apart. The product fits in int32_t up to row 271181, so a larger count
        // needs a wider type.
        const int32_t key = (row * 7919) % 50021;
        rows.push_back({Cell("SPARK"), Cell("schema" + std::to_string(key % 7)), Cell("table" + std::to_string(key)),
                        Cell(std::to_string(row)), BytesOf(int16_t{12}), Int(key % 13)});
    }
    return rows;
}

// Whether the rows are in (schema, table, ordinal) order; rows of equal keys
// come in any order.
::testing::AssertionResult IsSorted(const Rows& in_rows)
{
    // Comparing neighbours is enough to prove the whole order. No rows or a single row counts as
    // sorted, since the loop does not run.
    for (size_t row = 1; row < in_rows.size(); ++row)
    {
        const auto keyOf = [&](size_t in_row) {
            int32_t ordinal = 0;
            // The ordinal is turned back into a number, because its raw bytes would not compare
            // numerically. The catalog is left out of the key as it is "SPARK" in each row, and
            // the cells are dereferenced unchecked, so the rows must hold no NULL.
            std::memcpy(&ordinal, in_rows[in_row][5]->data(), sizeof ordinal);
            return std::make_tuple(*in_rows[in_row][1], *in_rows[in_row][2], ordinal);
        };
        // Only a strictly smaller key is an error; equal neighbours are allowed.
        if (keyOf(row) < keyOf(row - 1))
        {
            return ::testing::AssertionFailure() << "out of order at " << row;
        }
    }
    return ::testing::AssertionSuccess();
}


// Sorts 80000 rows of 176 bytes, 14,080,000 bytes in all, first through a table filled by hand and
// then through the sorted result, and checks order and content separately, because rows with equal
// keys have no fixed order.
TEST_F(SortedResultTest, RowsThatSpillComeBackSorted)
{
    UseCatalogColumns();
    const int32_t rowCount = 80000;
    const Rows rows = ScrambledCatalogRows(rowCount);
    const std::vector<SESortSpec> specs = {{0, true}, {1, true}, {2, true}, {5, true}};

    // Declared outside the block because the rows read from the table are compared with the sorted
    // result after the table is gone.
    Rows read;
    {
        // The sorted result's own sizing.
        std::atomic<bool> cancel(false);
        int closed = 0;
        // This source has no rows. It is there for the table information, and the rows are written
        // into the table directly.
        CellRowsTable source(*m_columns, {}, closed);
        AutoPtr<Tavro::DSI::TemporaryTableInfo> info(
            new ETTemporaryTableInfo(m_setup.m_statement, m_context, false, *m_columns, source));
        SpyTable table(m_context, specs, std::move(info), nullptr, 1048576, 8, cancel, nullptr, 1, false);
        // One holder per column is reused for all rows, each Set replacing the value of the row
        // before.
        std::vector<std::unique_ptr<BytesData>> cells;
        for (uint16_t column = 0; column < m_columns->GetColumnCount(); ++column)
        {
            cells.emplace_back(new BytesData(m_columns->GetColumn(column)->GetMetadata()));
        }
        for (const std::vector<Cell>& row : rows)
        {
            table.AppendRow();
            for (uint16_t column = 0; column < row.size(); ++column)
            {
                // The dereference is valid because the scrambled rows have no NULL cells.
                cells[column]->Set(*row[column]);
                table.WriteData(column, cells[column].get(), 0);
            }
        }
        table.Sort();
        EXPECT_TRUE(table.IsSorted());
        // For swap strategy 1 nothing is claimed about a swap device, but the content checks below
        // apply to it as well.
        if (1 != SwapEnvironment::Strategy())
        {
            EXPECT_TRUE(table.Swapped()) << "the budget holds a few blocks only";
        }
        read = ReadAll(table);
        EXPECT_EQ(rows.size(), read.size());
        EXPECT_TRUE(IsSorted(read));
        Rows expected = rows;
        Rows got = read;
        // Sorting both copies by whole rows removes the free order among equal keys, so any lost,
        // doubled or damaged row shows as a difference. The byte order of the integer cells does
        // not matter, since both sides are sorted alike.
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        EXPECT_TRUE(expected == got) << "the rows differ";

        // Closing drops the rows and the order.
        table.CloseCursor();
        EXPECT_FALSE(table.IsSorted());
        EXPECT_EQ(0u, table.Size());
    }

    // The same rows through the sorted result, in the same order of the
    // keys. (Rows alike in every key may come in another order: the result
    // stores its names' cells for their characters' widest bytes, so its
    // blocks, and the runs its sort merges, hold other rows.)
    std::unique_ptr<DSIExtSortedResultSet> sorted = Sorted(rows, specs);
    Rows throughResult = ReadAll(*sorted);
    // The order must be checked before the next line, which rearranges the rows by their bytes.
    EXPECT_TRUE(IsSorted(throughResult));
    std::sort(throughResult.begin(), throughResult.end());
    std::sort(read.begin(), read.end());
    EXPECT_TRUE(read == throughResult) << "the rows differ";
}

// The flag is raised before Sort is called, so the outcome does not depend on timing, and a single
// row is enough to see the cancellation.
TEST_F(SortedResultTest, CancelStopsTheSort)
{
    UseColumns({SQL_INTEGER});
    std::atomic<bool> cancel(false);
    int closed = 0;
    CellRowsTable source(*m_columns, {}, closed);
    AutoPtr<Tavro::DSI::TemporaryTableInfo> info(
        new ETTemporaryTableInfo(m_setup.m_statement, m_context, false, *m_columns, source));
    ETSortedTemporaryTable table(m_context, {{0, true}}, std::move(info), nullptr, 4096, 8, cancel, nullptr, 0, false);
    BytesData key(m_columns->GetColumn(0)->GetMetadata());
    key.Set(BytesOf(int32_t{1}));
    table.AppendRow();
    table.WriteData(0, &key, 0);
    cancel.store(true);
    EXPECT_EQ("OperationCanceled", RaisedKey([&] { table.Sort(); }));
    // A cancelled sort must not leave the table claiming to be in order.
    EXPECT_FALSE(table.IsSorted());
}

// The forward moves of a sorted table over one INTEGER key: 1, 2, 1, NULL,
// NULL appended, NULLs sorting first.
class ForwardMoveTest : public SortedResultTest
{
protected:
    // Appends without sorting, so the caller calls Sort afterwards; the test also uses it to fill
    // a table again after closing.
    void Fill(ETSortedTemporaryTable& io_table)
    {
        BytesData key(m_columns->GetColumn(0)->GetMetadata());
        for (const Cell& cell : {Int(1), Int(2), Int(1), Cell(), Cell()})
        {
            io_table.AppendRow();
            // One holder serves all rows, so the NULL flag is set anew for each: without that, a
            // value following a NULL could be taken for NULL.
            key.SetNull(!cell);
            if (cell)
            {
                key.Set(*cell);
            }
            io_table.WriteData(0, &key, 0);
        }
    }

    // Returns the table filled but unsorted, so a test can check what is refused before Sort. The
    // table information is built with no source, and the columns have to be chosen first because
    // it takes their pointer.
    std::unique_ptr<ETSortedTemporaryTable> Table()
    {
        UseColumns({SQL_INTEGER});
        AutoPtr<Tavro::DSI::TemporaryTableInfo> info(
            new ETTemporaryTableInfo(m_context, false, m_columns.get(), nullptr, false));
        auto table = std::make_unique<ETSortedTemporaryTable>(m_context, std::vector<SESortSpec>{{0, true}},
                                                              std::move(info), nullptr, 4096, 8, m_cancel, nullptr, 1, false);
        Fill(*table);
        return table;
    }

    // The table takes this flag by reference. It stays false in these tests, so it does not
    // disturb the sort.
    std::atomic<bool> m_cancel{false};
};

TEST_F(ForwardMoveTest, TheDistinctMoveServesTheFirstOfEachRunOfEqualKeys)
{
    std::unique_ptr<ETSortedTemporaryTable> table = Table();
    EXPECT_EQ(ET_MOVE_ANY, table->GetMoveMode());
    table->SetMoveMode(ET_MOVE_DISTINCT);
    // Picking the first of each run depends on equal keys being neighbours, so the move is refused
    // until Sort has run.
    EXPECT_EQ(INVALID_OPERATION, RaisedKey([&] { table->Move(Tavro::DSI::DSI_DIR_NEXT, 0); })) << "not sorted";
    table->Sort();
    // The distinct move goes forward only.
    EXPECT_EQ(INVALID_ARGUMENT, RaisedKey([&] { table->Move(Tavro::DSI::DSI_DIR_PRIOR, 0); }));
    // Five sorted rows, NULL, NULL, 1, 1, 2, shrink to three; the two NULLs count as equal to each
    // other here.
    EXPECT_EQ((Rows{{Cell()}, {Int(1)}, {Int(2)}}), ReadAll(*table));
    EXPECT_FALSE(table->Move(Tavro::DSI::DSI_DIR_NEXT, 0)) << "the end stays the end";
    // Setting the mode again starts over, even in the middle of a scan.

    // Every row, forward; a new mode starts again at the first row.
    table->SetMoveMode(ET_MOVE_DISTINCT);
    ASSERT_TRUE(table->Move(Tavro::DSI::DSI_DIR_NEXT, 0));
    // Two distinct moves stand on key 1. After the change of mode the scan has to begin at the
    // first NULL row again and not carry on from here.
    ASSERT_TRUE(table->Move(Tavro::DSI::DSI_DIR_NEXT, 0));
    table->SetMoveMode(ET_MOVE_FORWARD);
    EXPECT_EQ((Rows{{Cell()}, {Cell()}, {Int(1)}, {Int(1)}, {Int(2)}}), ReadAll(*table));

    // Closing forgets the rows and the order; the table fills again.
    table->CloseCursor();
    // With the order gone, the move is refused just as it was before the first sort.
    EXPECT_EQ(INVALID_OPERATION, RaisedKey([&] { table->Move(Tavro::DSI::DSI_DIR_NEXT, 0); }));
    table->SetMoveMode(ET_MOVE_DISTINCT);
    Fill(*table);
    table->Sort();
    EXPECT_EQ((Rows{{Cell()}, {Int(1)}, {Int(2)}}), ReadAll(*table));
}

TEST_F(ForwardMoveTest, ALongValueOfATableWithoutSourceKeepsItsCachedPrefix)
{
    UseColumns({SQL_LONGVARCHAR});
    AutoPtr<Tavro::DSI::TemporaryTableInfo> info(
        new ETTemporaryTableInfo(m_context, false, m_columns.get(), nullptr, false));
    ASSERT_EQ(1u, info->m_longDataColumns.size());
    // The entry for the only long column is the number of bytes kept in the table, not a column
    // number.
    EXPECT_EQ(Tavro::DSI::TemporaryTable::GetMaxCachedLOBSize(), info->m_longDataColumns[0]);
    ETSortedTemporaryTable table(m_context, {{0, true}}, std::move(info), nullptr, 4096, 8, m_cancel, nullptr, 1, false);
    BytesData value(m_columns->GetColumn(0)->GetMetadata());
    // The longer value is written first, so the order read back must come from the sort.
    for (const size_t length : {300u, 10u})
    {
        value.Set(std::string(length, 'a'));
        table.AppendRow();
        table.WriteData(0, &value, 0);
    }
    table.Sort();
    table.SetMoveMode(ET_MOVE_FORWARD);
    // The ten letters are a prefix of the longer value and sort before it. Of the 300 bytes 256
    // come back, because there is no source from which the rest could be fetched.
    EXPECT_EQ((Rows{{Cell(std::string(10, 'a'))}, {Cell(std::string(256, 'a'))}}), ReadAll(table));
}

} // namespace
} // namespace FerrowTest
