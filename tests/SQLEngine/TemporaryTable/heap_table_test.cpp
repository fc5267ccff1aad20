// The heap table: top-n selection over a relation with ties going to later
// rows, the exact-count warning and error, its cursor; the sorted table's
// forward modes over a relation; and the sort wrapper's choice between the
// two.
#include "sort_testing.h"
#include "temporary_table_testing.h"

#include "ExceptionTesting.h"
#include "table_testing.h"

#include "DSI/TemporaryTable/RowProperties.h"
#include "DSI/TemporaryTable/TemporaryTable.h"
#include "SQLEngine/ETHeapTable.h"
#include "SQLEngine/ETSortedTemporaryTable.h"
#include "SQLEngine/ETTemporaryTableInfo.h"
#include "SQLEngine/ETree/Relational/ETRelationalRetriever.h"
#include "SQLEngine/SortedTemporaryTableWrapper.h"

namespace FerrowTest {
namespace {

using namespace Tavro::SQLEngine;
using ETreeTesting::FakeRelation;
using ETreeTesting::TestCell;
using Tavro::DSI::RowProperties;
using Tavro::Support::AutoPtr;

// Marks a NULL cell in the integer rows handed to IntRows: the forward-mode test puts it in and
// reads back "NULL". INT32_MIN can therefore not serve as an ordinary value in these rows.
const int32_t NUL = INT32_MIN;

// Builds heap tables over fake relations. A table returns the very column object it was made with,
// as RowsComeOnlyFromTheSource checks by pointer, so m_columns must live as long as a table is
// used. Each call of Heap replaces m_columns and m_layout, so finish with one table before asking
// for the next.
class HeapTableTest : public SortTest
{
protected:
    // A heap table over the relation of INTEGER columns, sorted ascending by
    // column 0.
    AutoPtr<ETHeapTable> Heap(FakeRelation& io_source, uint64_t in_size, bool in_isExact = false,
                              const std::vector<SESortSpec>& in_keys = {{0, true}})
    {
        // Every column is declared INTEGER whatever the relation holds, so a test with text
        // columns has to build its own columns and layout, as the overflow test does.
        m_columns = Columns(std::vector<int16_t>(io_source.GetColumnCount(), SQL_INTEGER));
        m_layout = std::make_unique<RowProperties>(m_columns.get(), nullptr,
                                                   Tavro::DSI::TemporaryTable::GetMaxCachedLOBSize(), false);
        return ETRelationalRetriever::CreateHeapTable(in_keys, *m_columns, io_source, in_size, in_isExact,
                                                      *m_layout, Context());
    }

    // Every row the heap serves, each as its cells joined by commas, or
    // the key of the error its sort raised.
    std::vector<std::string> Kept(FakeRelation& io_source, uint64_t in_size, bool in_isExact,
                                  const std::vector<SESortSpec>& in_keys)
    {
        // Opens the relation itself, so callers pass one that is not open yet. Tests that call
        // Heap directly open theirs first.
        io_source.Open(ETRelationalExpr::Context());
        AutoPtr<ETHeapTable> heap = Heap(io_source, in_size, in_isExact, in_keys);
        // An error becomes a one-element result instead of ending the test, so a run that must
        // fail can be compared like any other: exact size 2999 over 3000 rows has to give the same
        // key in bulk as row by row.
        const std::string raised = RaisedKey([&] { heap->RetrieveAndSort(); });
        if (!raised.empty())
        {
            return {raised};
        }
        std::vector<std::string> rows;
        while (heap->Move(Tavro::DSI::DSI_DIR_NEXT, 1))
        {
            // Reads cells 0 to 2 unconditionally, so the relation needs at least three columns.
            rows.push_back(IntCell(*heap, 0) + "," + IntCell(*heap, 1) + "," + IntCell(*heap, 2));
        }
        return rows;
    }

    // Declared before m_layout, which is built from it: members are destroyed in reverse order, so
    // the layout goes before its columns.
    std::unique_ptr<Tavro::DSI::DSIResultSetColumns> m_columns;
    std::unique_ptr<RowProperties> m_layout;
};

TEST_F(HeapTableTest, KeepsTheFirstRowsInSortOrder)
{
    // With three places, 5, 1 and 4 fill the heap; then 2 displaces 5 and 3 displaces 4, which
    // leaves 1, 2, 3. The order makes both late rows displace a kept one.
    FakeRelation source({SQL_INTEGER}, IntRows({{5}, {1}, {4}, {2}, {3}}));
    source.Open(ETRelationalExpr::Context());
    AutoPtr<ETHeapTable> heap = Heap(source, 3);
    heap->RetrieveAndSort();
    EXPECT_EQ(3u, heap->Size());
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), NextInts(*heap));
    EXPECT_EQ(5u, source.m_moveCount - 1) << "every source row read, and the end";

    // Closing empties it; it fills again from the start of its buffer.
    heap->CloseCursor();
    EXPECT_EQ(0u, heap->Size());
    // Falling keys make the last row the first in sort order: 9, 8 and 7 fill the three places,
    // and 6 has to push out 9.
    FakeRelation descending({SQL_INTEGER}, IntRows({{9}, {8}, {7}, {6}}));
    descending.Open(ETRelationalExpr::Context());
    AutoPtr<ETHeapTable> again = Heap(descending, 3);
    again->RetrieveAndSort();
    EXPECT_EQ((std::vector<std::string>{"6", "7", "8"}), NextInts(*again));
}

TEST_F(HeapTableTest, ATieWithTheLastKeptRowGoesToTheLaterRow)
{
    // The second column tells the tied rows apart. The rows numbered 10 and 20 fill both places;
    // the row numbered 21 has the same key as the last kept row and takes its place, so column 1
    // reads 10, 21.
    FakeRelation source({SQL_INTEGER, SQL_INTEGER}, IntRows({{1, 10}, {2, 20}, {2, 21}}));
    source.Open(ETRelationalExpr::Context());
    AutoPtr<ETHeapTable> heap = Heap(source, 2);
    heap->RetrieveAndSort();
    EXPECT_EQ((std::vector<std::string>{"10", "21"}), NextInts(*heap, 1));
}

TEST_F(HeapTableTest, NothingIsReadForNoRows)
{
    FakeRelation source({SQL_INTEGER}, IntRows({{1}, {2}}));
    source.Open(ETRelationalExpr::Context());
    AutoPtr<ETHeapTable> none = Heap(source, 0);
    none->RetrieveAndSort();
    EXPECT_EQ(0u, source.m_moveCount) << "heap size 0";
    EXPECT_FALSE(none->Move(Tavro::DSI::DSI_DIR_NEXT, 1));

    // The relation still holds two rows and has not been moved, so a move count of 0 below shows
    // that the reported count alone stops the read.
    source.m_reportedRowCount = 0;
    AutoPtr<ETHeapTable> empty = Heap(source, 5);
    empty->RetrieveAndSort();
    EXPECT_EQ(0u, source.m_moveCount) << "a source that counts no rows";
    EXPECT_EQ(0u, empty->Size());
    EXPECT_FALSE(empty->Move(Tavro::DSI::DSI_DIR_NEXT, 1));
}

TEST_F(HeapTableTest, AnExactSizeWarnsOfFewerRowsAndRefusesMore)
{
    FakeRelation six({SQL_INTEGER}, IntRows({{6}, {5}, {4}, {3}, {2}, {1}}));
    six.Open(ETRelationalExpr::Context());
    AutoPtr<ETHeapTable> tooMany = Heap(six, 5, true);
    const std::optional<Tavro::Support::ErrorException> raised = Raised([&] { tooMany->RetrieveAndSort(); });
    ASSERT_TRUE(raised);
    EXPECT_EQ("MaxRowSizeExceeded", raised->GetMessageKeyOrText().GetAsUTF8());
    EXPECT_EQ("5", Parameters(*raised));
    // The five rows gathered before the sixth arrived must not stay visible after the error.
    EXPECT_EQ(0u, tooMany->Size()) << "no rows served";
    EXPECT_TRUE(m_log.Records().empty());

    FakeRelation four({SQL_INTEGER}, IntRows({{4}, {3}, {2}, {1}}));
    four.Open(ETRelationalExpr::Context());
    AutoPtr<ETHeapTable> tooFew = Heap(four, 5, true);
    tooFew->RetrieveAndSort();
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3", "4"}), NextInts(*tooFew));
    // The failed sort above logged nothing, so this one record can only come from the table that
    // ran short.
    ASSERT_EQ(1u, m_log.Records().size());
    EXPECT_EQ("LogWarning", m_log.Records()[0].operation);
    EXPECT_EQ("Tavro::SQLEngine|ETHeapTable|RetrieveAndSort", m_log.Records()[0].where);
    EXPECT_EQ("Expecting 5 rows, but only get 4 rows.", m_log.Records()[0].text);
}

TEST_F(HeapTableTest, TheFirstMoveCountsFromBeforeTheFirstRow)
{
    FakeRelation source({SQL_INTEGER}, IntRows({{3}, {1}, {2}, {5}, {4}}));
    source.Open(ETRelationalExpr::Context());
    AutoPtr<ETHeapTable> heap = Heap(source, 5);
    heap->RetrieveAndSort();
    ASSERT_TRUE(heap->Move(Tavro::DSI::DSI_DIR_NEXT, 1));
    EXPECT_EQ(0u, heap->GetCurrentRow());
    EXPECT_EQ("1", IntCell(*heap, 0));

    // Puts the cursor back before the first row, so a relative move of 3 lands on the third row,
    // index 2. Counted from the first row it would land on index 3.
    heap->Rewind();
    ASSERT_TRUE(heap->Move(Tavro::DSI::DSI_DIR_RELATIVE, 3));
    EXPECT_EQ(2u, heap->GetCurrentRow());
    EXPECT_EQ("3", IntCell(*heap, 0));
    // Absolute positions count from 0 here: 4 is the fifth and last row, which is why the next
    // move fails.
    ASSERT_TRUE(heap->Move(Tavro::DSI::DSI_DIR_ABSOLUTE, 4));
    EXPECT_FALSE(heap->Move(Tavro::DSI::DSI_DIR_NEXT, 1)) << "past the end";
    EXPECT_EQ(4u, heap->GetCurrentRow()) << "stays on the last row";
    EXPECT_EQ("5", IntCell(*heap, 0));
    // The failed move left the cursor on row 4 and not past it, so one step back reaches row 3,
    // whose value is 4.
    ASSERT_TRUE(heap->Move(Tavro::DSI::DSI_DIR_PRIOR, 1));
    EXPECT_EQ("4", IntCell(*heap, 0));
}

TEST_F(HeapTableTest, ASourceFetchedInBulkKeepsTheRowsReadRowByRow)
{
    // Keys of few values, NULLs among them, so that ties are many and the
    // later of tied rows must win as it does row by row; the third column
    // numbers the rows. More rows than a block holds, so that later blocks
    // are read with the heap full.
    std::vector<std::vector<int32_t>> values;
    // A fixed seed gives the same rows in every run, and the unsigned arithmetic wraps by
    // definition, so a failure can be repeated.
    uint32_t state = 12345;
    for (int32_t row = 0; row < 3000; ++row)
    {
        state = state * 1103515245u + 12345u;
        const auto draw = static_cast<int32_t>((state >> 8) % 60);
        // Draws run from 0 to 59. Those from 50 up become NULL, about one row in six, and the rest
        // map to -25 to 24: draw 0 gives -25 and draw 49 gives 24. Some 50 rows share each value.
        values.push_back({50 <= draw ? NUL : draw - 25, static_cast<int32_t>((state >> 20) % 4), row});
    }
    struct Case
    {
        uint64_t m_size;
        bool m_isExact;
        std::vector<SESortSpec> m_keys;
    };
    // Sizes are set around the 3000 rows: 2999 drops a single row and 4000 never fills. Of the
    // exact sizes, 3000 matches, 2999 raises and 3001 comes up one row short.
    const std::vector<Case> cases = {
        {1, false, {{0, true}}},     {100, false, {{0, true}}},        {100, false, {{0, false}, {1, true}}},
        {10, false, {{1, true}, {0, false}}}, {2999, false, {{0, true}}}, {4000, false, {{0, false}}},
        {3000, true, {{0, true}}},   {2999, true, {{0, true}}},        {3001, true, {{0, true}}}};
    const std::vector<std::pair<uint64_t, bool>> bulkForms = {{1, false}, {7, false}, {7, true}, {5000, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("size " + std::to_string(c.m_size) + (c.m_isExact ? " exact" : "") + ", first key " +
                     std::to_string(c.m_keys[0].m_column));
        FakeRelation byRows({SQL_INTEGER, SQL_INTEGER, SQL_INTEGER}, IntRows(values));
        // The row-by-row result is the yardstick for the bulk forms. Each run gets a fresh
        // relation because Kept opens and reads the one it is given.
        const std::vector<std::string> expected = Kept(byRows, c.m_size, c.m_isExact, c.m_keys);
        // Two empty lists would compare equal and prove nothing.
        ASSERT_FALSE(expected.empty());
        for (const auto& [segmentRows, isReversed] : bulkForms)
        {
            SCOPED_TRACE("segments of " + std::to_string(segmentRows) + (isReversed ? ", reversed" : ""));
            FakeRelation inBulk({SQL_INTEGER, SQL_INTEGER, SQL_INTEGER}, IntRows(values));
            inBulk.m_bulkSegmentRows = segmentRows;
            inBulk.m_isBulkOrderReversed = isReversed;
            Tavro::SQLEngine::ETCacheInvalidationListener listener;
            inBulk.WatchNotices(listener);
            EXPECT_EQ(expected, Kept(inBulk, c.m_size, c.m_isExact, c.m_keys));
            EXPECT_LT(0u, inBulk.m_bulkFetchCount);
            // Together with the fetch count this shows that the bulk path really ran. A silent
            // fall back to single cells would give the same rows and pass the comparison.
            EXPECT_EQ(0u, inBulk.m_retrieveCount) << "no cell read one by one";
            EXPECT_EQ(inBulk.m_moveCount, inBulk.GetNoticeCount()) << "the listeners told at every fetch";
        }
    }
}

TEST_F(HeapTableTest, AValueTooLongForItsCellRaisesInBulkAsRowByRow)
{
    // The long text comes in a row that sorts after the full heap's last
    // row, in a later block than the first: its cells need not be copied,
    // but the row still raises.
    for (const uint64_t segmentRows : {0, 1, 64})
    {
        SCOPED_TRACE("segments of " + std::to_string(segmentRows));
        std::vector<FakeRelation::Row> rows;
        for (int32_t row = 0; row < 3000; ++row)
        {
            // Twenty characters of UTF-8 take up to 80 bytes.
            rows.push_back({TestCell::Int32(row), TestCell::Text(2500 == row ? std::string(81, 'x') : "x")});
        }
        FakeRelation source({SQL_INTEGER, SQL_VARCHAR}, rows);
        source.m_bulkSegmentRows = segmentRows;
        source.Open(ETRelationalExpr::Context());
        // Heap would declare the text column INTEGER, so columns and layout are made here. A width
        // of 20 reserves 80 bytes, and the 81 bytes in row 2500 are one too many. With size 2 and
        // rising keys, rows 0 and 1 stay in the heap and row 2500 is never kept.
        m_columns = Columns({SQL_INTEGER, SQL_VARCHAR}, 20);
        m_layout = std::make_unique<RowProperties>(m_columns.get(), nullptr,
                                                   Tavro::DSI::TemporaryTable::GetMaxCachedLOBSize(), false);
        AutoPtr<ETHeapTable> heap =
            ETRelationalRetriever::CreateHeapTable({{0, true}}, *m_columns, source, 2, false, *m_layout, Context());
        EXPECT_EQ("TempTableCellOverflow", RaisedKey([&] { heap->RetrieveAndSort(); }));
    }
}

TEST_F(HeapTableTest, RowsComeOnlyFromTheSource)
{
    FakeRelation source({SQL_INTEGER}, IntRows({{1}}));
    source.Open(ETRelationalExpr::Context());
    // The table is never sorted in this test, so the refusals, the column pointer and the row
    // count answer must all hold before any row is read.
    AutoPtr<ETHeapTable> heap = Heap(source, 1);
    EXPECT_EQ("FuncNotSupported", RaisedKey([&] { heap->AppendRow(); }));
    EXPECT_EQ(INVALID_OPERATION, RaisedKey([&] { heap->WriteData(0, nullptr, 0); }));
    EXPECT_EQ(INVALID_OPERATION, RaisedKey([&] { heap->GetDataNeeded(0); }));
    EXPECT_EQ(m_columns.get(), heap->GetSelectColumns());
    EXPECT_TRUE(heap->HasRowCount());
}

// The sorted table over a relation's rows copied by the retriever.
class SortedTableTest : public SortTest
{
protected:
    // Copies the relation's rows into a new table but does not sort them: the caller must call
    // Sort before the first Move. The relation has to be open already.
    AutoPtr<ETSortedTemporaryTable> Sorted(FakeRelation& io_source, unsigned long in_blockSize = 65536)
    {
        m_columns = Columns(std::vector<int16_t>(io_source.GetColumnCount(), SQL_INTEGER));
        AutoPtr<ETSortedTemporaryTable> table = ETRelationalRetriever::CreateTable(
            m_memory, {{0, true}}, m_columns.get(), &io_source, in_blockSize, 256, m_cancel, &Context());
        ETRelationalRetriever::RetrieveAll(m_columns.get(), &io_source, table.Get(), m_cancel);
        return table;
    }

    std::unique_ptr<Tavro::DSI::DSIResultSetColumns> m_columns;
    // A member and not a local of Sorted, because the returned table was made with it and an
    // atomic cannot be copied, only referred to.
    std::atomic<bool> m_cancel{false};
};

TEST_F(SortedTableTest, TheForwardModesOverARelation)
{
    // NULLs high (collation 0): they sort last.
    UseNullCollation(0);
    FakeRelation source({SQL_INTEGER}, IntRows({{NUL}, {2}, {1}, {NUL}, {1}}));
    source.Open(ETRelationalExpr::Context());
    AutoPtr<ETSortedTemporaryTable> table = Sorted(source);
    // A mode may be set before Sort; only moving is refused until then.
    table->SetMoveMode(ET_MOVE_DISTINCT);
    EXPECT_EQ(INVALID_OPERATION, RaisedKey([&] { table->Move(Tavro::DSI::DSI_DIR_NEXT, 1); })) << "before Sort";
    table->Sort();
    // Both modes go forward only. Backward and first-row moves raise INVALID_ARGUMENT, unlike the
    // INVALID_OPERATION of a table not yet sorted.
    for (ETMoveMode mode : {ET_MOVE_DISTINCT, ET_MOVE_FORWARD})
    {
        table->SetMoveMode(mode);
        EXPECT_EQ(INVALID_ARGUMENT, RaisedKey([&] { table->Move(Tavro::DSI::DSI_DIR_PRIOR, 1); })) << mode;
        EXPECT_EQ(INVALID_ARGUMENT, RaisedKey([&] { table->Move(Tavro::DSI::DSI_DIR_FIRST, 0); })) << mode;
    }
    table->SetMoveMode(ET_MOVE_DISTINCT);
    // The sorted rows are 1, 1, 2, NULL, NULL. One row of each key is served, and the two NULLs
    // count as equal.
    EXPECT_EQ((std::vector<std::string>{"1", "2", "NULL"}), NextInts(*table));

    // Setting a mode mid-scan starts again at the first row.
    table->SetMoveMode(ET_MOVE_FORWARD);
    ASSERT_TRUE(table->Move(Tavro::DSI::DSI_DIR_NEXT, 1));
    ASSERT_TRUE(table->Move(Tavro::DSI::DSI_DIR_NEXT, 1));
    // The cursor stands on the second 1 here. Had the scan carried on from there, the list below
    // would lack its leading "1".
    table->SetMoveMode(ET_MOVE_DISTINCT);
    EXPECT_EQ((std::vector<std::string>{"1", "2", "NULL"}), NextInts(*table));

    // Rewinding keeps the rows in every mode.
    table->Rewind();
    table->SetMoveMode(ET_MOVE_ANY);
    EXPECT_EQ((std::vector<std::string>{"1", "1", "2", "NULL", "NULL"}), NextInts(*table));
    table->Rewind();
    EXPECT_EQ((std::vector<std::string>{"1", "1", "2", "NULL", "NULL"}), NextInts(*table));
}

TEST_F(SortedTableTest, ASequentialScanKeepsFewBlocksResident)
{
    // 50 blocks of 4 KiB under an assistant that lets at most 6 stay
    // resident, sorted with a fan-in of 3 and read forward in sort order.
    std::vector<std::vector<int32_t>> values;
    // A row takes 8 bytes, so a 4096-byte block holds 512 and 50 blocks hold 25600 rows.
    const int32_t rowCount = 50 * 4096 / 8;
    for (int32_t row = 0; row < rowCount; ++row)
    {
        // 7919 shares no factor with 25600, so every value from 0 to 25599 comes exactly once, in
        // scattered order, and the scan can be checked against a plain counter. The largest
        // product, about 203 million, fits in an int32_t.
        values.push_back({(row * 7919) % rowCount});
    }
    FakeRelation source({SQL_INTEGER}, IntRows(values));
    source.Open(ETRelationalExpr::Context());
    m_columns = Columns({SQL_INTEGER});
    auto record = std::make_shared<ResidencyRecord>();
    record->m_cap = 6;
    AutoPtr<Tavro::DSI::TemporaryTableInfo> info(
        new ETTemporaryTableInfo(m_memory, false, m_columns.get(), &source, false));
    // Constructed directly and not through Sorted, so that the test can supply its own swap
    // assistant and a fan-in of 3. Ownership of info passes to the table.
    ETSortedTemporaryTable table(m_memory, {{0, true}}, std::move(info), &source, 4096, 3,
                                 AutoPtr<Tavro::DSI::ISwapAssistant>(new WatchingSwapAssistant(record)), m_cancel,
                                 nullptr, 0, false);
    ETRelationalRetriever::RetrieveAll(m_columns.get(), &source, &table, m_cancel);
    table.Sort();
    ASSERT_LE(50u, table.Size() * 8 / 4096);
    table.SetMoveMode(ET_MOVE_FORWARD);
    // Forgets the peak reached while loading and sorting, so the check at the end measures the
    // forward scan alone.
    record->m_mostResident = 0;
    int32_t expected = 0;
    while (table.Move(Tavro::DSI::DSI_DIR_NEXT, 1))
    {
        ASSERT_EQ(std::to_string(expected), IntCell(table, 0));
        ++expected;
    }
    EXPECT_EQ(rowCount, expected);
    EXPECT_LE(record->m_mostResident, 6u) << "the blocks passed are released";
}

// The wrapper's choice as one table: the row limit, the row length, whether
// the operand counts its rows, and long data.
TEST_F(SortTest, TheWrapperChoosesTheHeapTableWhenTheRowsFit)
{
    struct Case
    {
        const char* m_what;
        std::vector<int16_t> m_types;
        uint32_t m_length;
        bool m_hasLimit;
        uint64_t m_limit;
        bool m_counts;
        uint64_t m_rowCount;
        bool m_usesHeap;
        bool m_isExact;
    };
    // Two INTEGER cells of 8 bytes each make a 16-byte row: 131072 fit.
    const std::vector<Case> cases = {
        {"TOP 10", {SQL_INTEGER, SQL_INTEGER}, 0, true, 10, false, 0, true, false},
        {"TOP 200000, not counted", {SQL_INTEGER, SQL_INTEGER}, 0, true, 200000, false, 0, false, false},
        {"TOP 200000, 131072 counted", {SQL_INTEGER, SQL_INTEGER}, 0, true, 200000, true, 131072, true, true},
        {"TOP 200000, 131073 counted", {SQL_INTEGER, SQL_INTEGER}, 0, true, 200000, true, 131073, false, true},
        // 23 characters of UTF-8 take up to 92 bytes, 100 with the cell header.
        {"50 counted rows of 104 bytes", {SQL_VARCHAR}, 23, false, 0, true, 50, true, true},
        {"no limit, not counted", {SQL_INTEGER}, 0, false, 0, false, 0, false, false},
        {"a long column", {SQL_INTEGER, SQL_LONGVARCHAR}, 0, true, 10, true, 10, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_what);
        std::unique_ptr<Tavro::DSI::DSIResultSetColumns> columns = Columns(c.m_types, c.m_length);
        const RowProperties layout(columns.get(), nullptr, Tavro::DSI::TemporaryTable::GetMaxCachedLOBSize(), false);
        if (50 == c.m_rowCount)
        {
            EXPECT_EQ(104u, layout.GetMaxRowSize());
        }
        // Two cases have a limit of 10; the one with the long column counts its rows, so the
        // second condition leaves just the two-INTEGER case.
        if (10 == c.m_limit && !c.m_counts)
        {
            EXPECT_EQ(16u, layout.GetMaxRowSize());
        }
        // The operand has no rows at all: the choice is made in Open from the limit, the reported
        // count and the row layout. For 16-byte rows the boundary is 131072 * 16 = 2097152 bytes,
        // and one row more goes to the sorted table.
        FakeRelation operand(c.m_types, {});
        operand.m_isRowCountKnown = c.m_counts;
        operand.m_reportedRowCount = c.m_rowCount;
        operand.Open(ETRelationalExpr::Context());
        std::atomic<bool> cancel{false};
        SortedTemporaryTableWrapper wrapper(m_memory, operand, *columns, {{0, true}}, 0, cancel, Context());
        // The limit and the flag travel separately, since a limit of 0 without the flag means no
        // limit and not zero rows.
        wrapper.Open(ETRelationalExpr::Context(Tavro::DSI::DSI_FORWARD_ONLY, c.m_limit, c.m_hasLimit));
        EXPECT_EQ(c.m_usesHeap, wrapper.UsesHeapTable());
        // Independent of the table chosen: with 131073 counted rows the count is still exact
        // although the sorted table is used.
        EXPECT_EQ(c.m_isExact, wrapper.IsRowCountExact());
        EXPECT_EQ(c.m_usesHeap, nullptr != dynamic_cast<ETHeapTable*>(&wrapper.GetTable()));
    }
}

TEST_F(SortTest, AnExactCountOfOneOpenIsForgottenAtTheNext)
{
    // TOP with a parameter: 200000 at the first execution (too many for a
    // heap, so the operand's count is taken as exact), 10 at the next.
    std::unique_ptr<Tavro::DSI::DSIResultSetColumns> columns = Columns({SQL_INTEGER, SQL_INTEGER});
    std::vector<std::vector<int32_t>> values;
    for (int32_t row = 0; row < 40; ++row)
    {
        values.push_back({40 - row, row});
    }
    FakeRelation operand({SQL_INTEGER, SQL_INTEGER}, IntRows(values));
    // Far more than the 40 rows present. It keeps the first open off the heap, and the sorted
    // table takes the 40 rows without raising over the difference.
    operand.m_reportedRowCount = 200000;
    operand.Open(ETRelationalExpr::Context());
    std::atomic<bool> cancel{false};
    SortedTemporaryTableWrapper wrapper(m_memory, operand, *columns, {{0, true}}, 0, cancel, Context());
    wrapper.Open(ETRelationalExpr::Context(Tavro::DSI::DSI_FORWARD_ONLY, 200000, true));
    EXPECT_TRUE(wrapper.IsRowCountExact());
    EXPECT_FALSE(wrapper.UsesHeapTable());
    wrapper.Sort();
    EXPECT_EQ(40u, wrapper.Size());

    // The first sort has read the operand to its end, so it must be reset before the second one
    // can read the rows again.
    operand.Reset();
    wrapper.Open(ETRelationalExpr::Context(Tavro::DSI::DSI_FORWARD_ONLY, 10, true));
    // Were the flag still set, a heap of exactly 10 would meet 40 rows and raise instead of
    // keeping the first ten.
    EXPECT_FALSE(wrapper.IsRowCountExact());
    ASSERT_TRUE(wrapper.UsesHeapTable());
    wrapper.Sort();
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}),
              NextInts(wrapper.GetTable()));
}

} // namespace
} // namespace FerrowTest
