// The relation caches: the cached table scan over the in-memory engine's
// tables without bookmarks, and the relational cache over the fixtures'
// relations, under the swap tests' memory configuration (1 MiB by default,
// so that the larger copies spill).
#include "FakeRelation.h"
#include "MemoryDataEngine.h"
#include "engine_testing.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Relational/ETCachedTable.h"
#include "SQLEngine/ETree/Relational/ETRelationalCache.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using ETreeTesting::FakeRelation;
using ETreeTesting::TestCell;
using FerrowTest::MemoryTable;
using FerrowTest::MemoryTableData;
using FerrowTest::Parameters;
using FerrowTest::Raised;
using FerrowTest::RaisesA;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;

// One row forward, the request used wherever a test just reads on.
const ETMoveRequest NEXT(Tavro::DSI::DSI_DIR_NEXT, 1);

// Rows (i, text of the row padded to the width) for i from 0: wide rows make
// the copy's blocks fill after a few hundred rows.
std::shared_ptr<FerrowTest::MemoryTypedRows> WideRows(int32_t in_rows, uint32_t in_width)
{
    auto rows = std::make_shared<FerrowTest::MemoryTypedRows>();
    // Values are appended per column, so both columns have to receive exactly one value for each
    // row.
    rows->m_columns.push_back(FerrowTest::MemoryTypedColumn{SQL_INTEGER, 4, {}, {}, {}});
    rows->m_columns.push_back(FerrowTest::MemoryTypedColumn{SQL_VARCHAR, 0, {}, {}, {}});
    for (int32_t row = 0; row < in_rows; ++row)
    {
        rows->m_columns[0].Append(&row, sizeof(row), false);
        std::string text = "r" + std::to_string(row);
        // Pads with dots or cuts to the width: at width 8, row 5 becomes "r5......". The widths
        // used here are large enough for the biggest row number, as "r49999" has six characters.
        text.resize(in_width, '.');
        rows->m_columns[1].Append(text.data(), text.size(), false);
    }
    // Has to agree with the number of values appended to each column above.
    rows->m_rowCount = static_cast<uint64_t>(in_rows);
    return rows;
}

// The statement, the in-memory engine and an executor context over its
// context. The process's driver stays the swap configuration's.
class RelationCacheTest : public ::testing::Test
{
protected:
    RelationCacheTest() : m_engine(&m_statement, FerrowTest::MemoryCatalog::Sample(), true)
    {
        // The context has to exist before GetSharedContext is called for the executor context
        // below.
        m_engine.CreateContext();
        // Any non-null executor: the context only hands it on.
        m_context.reset(new DSIExtExecutorContext(m_engine.GetSharedContext(),
                                                  reinterpret_cast<DSIExtQueryExecutor*>(&m_engine)));
    }

    // A table "c.s.t" of (a INTEGER, b VARCHAR(width)) rows, without
    // bookmarks unless asked, whose needed columns are given.
    MemoryTableData& TableData(int32_t in_rows, std::vector<uint16_t> in_needed, uint32_t in_bookmarkSize = 0,
                               uint32_t in_width = 8)
    {
        // The data is held through unique_ptr so that the returned reference stays valid when a
        // later call makes the vector grow. The reopening test uses two tables at once.
        m_data.push_back(std::make_unique<MemoryTableData>());
        MemoryTableData& data = *m_data.back();
        data.m_catalog = L"c";
        data.m_schema = L"s";
        data.m_name = L"t";
        data.m_columns = {L"a", L"b"};
        data.m_columnTypes = {FerrowTest::MemoryColumnType{SQL_INTEGER},
                              FerrowTest::MemoryColumnType{SQL_VARCHAR, in_width}};
        data.m_typedRows = WideRows(in_rows, in_width);
        data.m_bookmarkSize = in_bookmarkSize;
        // Decides what a copy holds: with {1} column 0 cannot be read from it, and with an empty
        // list only the rows are counted.
        data.m_neededColumns = std::move(in_needed);
        return data;
    }

    // A cached table over the data; out_table receives the driver's table.
    AutoPtr<ETCachedTable> CachedTable(const MemoryTableData& in_data, MemoryTable** out_table,
                                       bool in_isOuterJoinExpr = false)
    {
        // The shared pointer made below takes over the table. The raw pointer handed out serves
        // for reading the counters and must not be used once the cached table is gone.
        MemoryTable* table = new MemoryTable(*m_statement.GetParentConnection(), in_data);
        *out_table = table;
        return AutoPtr<ETCachedTable>(
            new ETCachedTable(*m_context, SharedPtr<DSIExtResultSet>(table), false, in_isOuterJoinExpr));
    }

    // Column 0 (INTEGER) of the current row, "NULL" for NULL.
    static std::string IntAt(ETRelationalExpr& io_relation, uint16_t in_column = 0)
    {
        // The request is always for an INTEGER, so reading the VARCHAR column through this helper
        // is only useful where NULL or an error is expected.
        ETDataRequest request(SQL_INTEGER, false);
        io_relation.RetrieveData(in_column, request);
        if (request.GetSqlData()->IsNull())
        {
            return "NULL";
        }
        int32_t value = 0;
        // Copied bytewise, so the buffer needs no particular alignment.
        std::memcpy(&value, request.GetSqlData()->GetBuffer(), sizeof(value));
        return std::to_string(value);
    }

    // Column 0 of up to in_limit further rows.
    static std::vector<std::string> NextInts(ETRelationalExpr& io_relation, size_t in_limit = SIZE_MAX)
    {
        std::vector<std::string> values;
        // The limit is tested before the move, so a stop at the limit leaves the relation on the
        // last row returned. After NextInts with limit 2 the current row is row 1; with the
        // conditions swapped row 2 would be consumed and lost.
        while (values.size() < in_limit && io_relation.Move(NEXT))
        {
            values.push_back(IntAt(io_relation));
        }
        return values;
    }

    // The upper end is excluded: Counting(0, 3) gives "0", "1", "2". Row numbers are also the
    // values of column 0, so this is the expected result of reading those rows in order.
    static std::vector<std::string> Counting(int32_t in_from, int32_t in_to)
    {
        std::vector<std::string> values;
        for (int32_t value = in_from; value < in_to; ++value)
        {
            values.push_back(std::to_string(value));
        }
        return values;
    }

    // Moves without reading a column, as needed for a table from which no column is wanted.
    static size_t CountRows(ETRelationalExpr& io_relation)
    {
        size_t rows = 0;
        while (io_relation.Move(NEXT))
        {
            ++rows;
        }
        return rows;
    }

    // The order of these members matters. The statement is built on the setup's connection, the
    // engine on the statement and the context on the engine, and destruction runs the other way.
    FerrowTest::CatalogSetup m_setup;
    FerrowTest::ListeningStatement m_statement{m_setup.m_connection};
    FerrowTest::MemoryDataEngine m_engine;
    std::unique_ptr<DSIExtExecutorContext> m_context;
    std::vector<std::unique_ptr<MemoryTableData>> m_data;
};

// ETCachedTable ---------------------------------------------------------------------------------------

TEST_F(RelationCacheTest, ATableWithBookmarksIsScannedAsAPlainTable)
{
    MemoryTable* table = nullptr;
    // The last argument gives the table bookmarks of its own, 8 bytes long, and this is what keeps
    // the node from copying.
    AutoPtr<ETCachedTable> cached = CachedTable(TableData(5, {0, 1}, 8), &table);
    EXPECT_FALSE(cached->IsCaching());
    EXPECT_EQ("ETTable: c.s.t", cached->GetLogString().GetAsUTF8());
    EXPECT_EQ(ET_NT_RX_CACHED_TABLE, cached->GetNodeType());
    EXPECT_EQ(8u, cached->GetBookmarkSize());
    cached->Open(ETRelationalExpr::Context());
    EXPECT_EQ(Counting(0, 5), NextInts(*cached));
    const size_t retrieved = table->m_retrieveCount;
    cached->Reset();
    EXPECT_EQ(1u, table->m_rewindCount);
    EXPECT_EQ(Counting(0, 5), NextInts(*cached));
    // One retrieval for each of the five rows, since NextInts reads only column 0.
    EXPECT_EQ(retrieved + 5, table->m_retrieveCount) << "the second pass reads the table again";
    cached->Close();
    EXPECT_EQ(1u, table->m_closeCount);
}

// The counterpart of the test above: the first pass fills the copy, and the second leaves the
// table's step, retrieve and rewind counters unchanged.
TEST_F(RelationCacheTest, ATableWithoutBookmarksIsCopiedAndReadAgainFromTheCopy)
{
    MemoryTable* table = nullptr;
    AutoPtr<ETCachedTable> cached = CachedTable(TableData(7, {0, 1}), &table);
    EXPECT_TRUE(cached->IsCaching());
    EXPECT_EQ("Cached ETTable: c.s.t", cached->GetLogString().GetAsUTF8());
    // The table itself has no bookmarks, so these 8 bytes belong to the copy. With the cache
    // disabled the size is 0.
    EXPECT_EQ(8u, cached->GetBookmarkSize());
    EXPECT_TRUE(cached->IsOffsetSupported());
    cached->Open(ETRelationalExpr::Context());
    EXPECT_EQ(Counting(0, 7), NextInts(*cached));
    const size_t steps = table->m_stepCount;
    const size_t retrieved = table->m_retrieveCount;
    cached->Reset();
    EXPECT_EQ(Counting(0, 7), NextInts(*cached));
    EXPECT_EQ(steps, table->m_stepCount);
    EXPECT_EQ(retrieved, table->m_retrieveCount);
    EXPECT_EQ(0u, table->m_rewindCount);
    // The complete copy no longer needs the table.
    cached->Close();
    EXPECT_EQ(1u, table->m_closeCount);
}

TEST_F(RelationCacheTest, EveryMoveAdvancesOneRowWhateverItsDirection)
{
    MemoryTable* table = nullptr;
    AutoPtr<ETCachedTable> cached = CachedTable(TableData(4, {0}), &table);
    cached->Open(ETRelationalExpr::Context());
    // LAST on four rows lands on row 0, and PRIOR below goes on to row 1, not back. The relational
    // cache further down does follow the direction once its first move is made.
    ASSERT_TRUE(cached->Move(ETMoveRequest(Tavro::DSI::DSI_DIR_LAST, 0)));
    EXPECT_EQ("0", IntAt(*cached));
    ASSERT_TRUE(cached->Move(ETMoveRequest(Tavro::DSI::DSI_DIR_PRIOR, 1)));
    EXPECT_EQ("1", IntAt(*cached));
}

TEST_F(RelationCacheTest, ARowCountPassCountsAgainWithoutReadingTheTable)
{
    MemoryTable* table = nullptr;
    // With no needed column the node still counts as caching, but it only has to remember how many
    // rows there are.
    AutoPtr<ETCachedTable> cached = CachedTable(TableData(6, {}), &table);
    ASSERT_TRUE(cached->IsCaching());
    cached->Open(ETRelationalExpr::Context());
    EXPECT_EQ(6u, CountRows(*cached));
    const size_t steps = table->m_stepCount;
    cached->Reset();
    EXPECT_EQ(6u, CountRows(*cached));
    EXPECT_EQ(steps, table->m_stepCount);
    EXPECT_EQ(0u, table->m_retrieveCount);
    // Even the first column is refused, and as an invalid operation, not an invalid argument,
    // since there is no copied data at all.
    EXPECT_EQ(0u, table->m_rewindCount);
    // Nothing was copied to read a column from.
    EXPECT_TRUE(RaisesA<Tavro::SQLEngine::SEInvalidOperationException>([&] { IntAt(*cached); }));
}

TEST_F(RelationCacheTest, ALongerSecondPassAppendsBlocksWithoutRewindingTheTable)
{
    // Rows of about 1 KiB: the copy's 2 MiB blocks take a few thousand.
    MemoryTable* table = nullptr;
    AutoPtr<ETCachedTable> cached = CachedTable(TableData(6000, {0, 1}, 0, 1000), &table);
    cached->Open(ETRelationalExpr::Context());
    EXPECT_EQ(Counting(0, 2), NextInts(*cached, 2));
    // Two rows were asked for, but the table has been stepped through a whole block, so this is
    // taken as the number of rows in the first block.
    const size_t block = table->m_stepCount;
    ASSERT_LT(block, 6000u) << "one block holds every row";
    cached->Reset();
    EXPECT_EQ(Counting(0, static_cast<int32_t>(block)), NextInts(*cached, block));
    EXPECT_EQ(block, table->m_stepCount) << "the rows of the copy come from the copy";
    // Rows count from 0, so the row numbered block is the first one outside the copy. If a block
    // held 2000 rows, rows 0 to 1999 would come from the copy and row 2000 would make the table
    // move on.
    EXPECT_EQ(std::vector<std::string>{std::to_string(block)}, NextInts(*cached, 1));
    EXPECT_GT(table->m_stepCount, block);
    EXPECT_EQ(Counting(static_cast<int32_t>(block) + 1, 6000), NextInts(*cached));
    // The second pass went past the copy by continuing the table where the first block had
    // stopped. A rewind would have read the early rows twice.
    EXPECT_EQ(0u, table->m_rewindCount);
    EXPECT_EQ(0u, table->m_closeCount);
    cached->Reset();
    EXPECT_EQ(Counting(0, 6000), NextInts(*cached));
}

TEST_F(RelationCacheTest, ABookmarkLeadsBackToItsRowAndTheNextMoveToTheRowAfter)
{
    MemoryTable* table = nullptr;
    AutoPtr<ETCachedTable> cached = CachedTable(TableData(9, {0, 1}), &table);
    cached->Open(ETRelationalExpr::Context());
    // Six moves end on row 5.
    NextInts(*cached, 6);
    EXPECT_EQ("5", IntAt(*cached));
    // Has to hold GetBookmarkSize() bytes, which is 8 for a copy.
    unsigned char bookmark[8];
    cached->GetBookmark(bookmark);
    NextInts(*cached, 2);
    ASSERT_TRUE(cached->GotoBookmark(bookmark));
    EXPECT_EQ("5", IntAt(*cached));
    // Reading goes on from the bookmark. Before the jump the relation stood on row 7, so without
    // repositioning the next row would have been 8.
    EXPECT_EQ(std::vector<std::string>{"6"}, NextInts(*cached, 1));
}

TEST_F(RelationCacheTest, TheNullSideOfAnOuterJoinReadsNullWithoutARow)
{
    MemoryTable* table = nullptr;
    // The last argument marks the node as part of an outer join. Only then are reads without a
    // current row expected to give NULL.
    AutoPtr<ETCachedTable> cached = CachedTable(TableData(1, {0, 1}), &table, true);
    cached->Open(ETRelationalExpr::Context());
    ASSERT_TRUE(cached->Move(NEXT));
    EXPECT_EQ("0", IntAt(*cached));
    EXPECT_FALSE(cached->Move(NEXT));
    EXPECT_EQ("NULL", IntAt(*cached, 0));
    EXPECT_EQ("NULL", IntAt(*cached, 1));
    // Being past the end does not lift the range check: the table has columns 0 and 1 only.
    EXPECT_TRUE(RaisesA<Tavro::SQLEngine::SEInvalidArgumentException>([&] { IntAt(*cached, 2); }));
    cached->Reset();
    // After a reset and before the first move there is no current row either, so the answer is
    // NULL again, not the value of row 0.
    EXPECT_EQ("NULL", IntAt(*cached, 0));
}

TEST_F(RelationCacheTest, AColumnTheCopyDoesNotHoldIsRefused)
{
    MemoryTable* table = nullptr;
    AutoPtr<ETCachedTable> cached = CachedTable(TableData(3, {1}), &table);
    cached->Open(ETRelationalExpr::Context());
    ASSERT_TRUE(cached->Move(NEXT));
    // Column 0 exists in the table but was not among the needed ones. Here a copy exists, so the
    // argument is refused, unlike in the row count test, where the operation is.
    EXPECT_TRUE(RaisesA<Tavro::SQLEngine::SEInvalidArgumentException>([&] { IntAt(*cached, 0); }));
}

TEST_F(RelationCacheTest, SpilledCopiesGiveTheSameRowsOnEveryPass)
{
    MemoryTable* table = nullptr;
    // 5000 rows of 1000 characters come to about 5 MB, well above the 1 MiB of the configuration,
    // so the copy cannot stay in memory as a whole.
    AutoPtr<ETCachedTable> cached = CachedTable(TableData(5000, {0, 1}, 0, 1000), &table);
    cached->Open(ETRelationalExpr::Context());
    EXPECT_EQ(Counting(0, 5000), NextInts(*cached));
    cached->Reset();
    EXPECT_EQ(Counting(0, 5000), NextInts(*cached));
    // The long text of a row read back from the copy.
    cached->Reset();
    // The 4321st row is row 4320, as the rows count from 0.
    NextInts(*cached, 4321);
    ETDataRequest request(cached->GetColumn(1)->GetMetadata(), false);
    // Lifts the size limit of the request so that all 1000 characters arrive in one piece.
    request.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    cached->RetrieveData(1, request);
    std::string expected = "r4320";
    expected.resize(1000, '.');
    EXPECT_EQ(expected, std::string(static_cast<const char*>(request.GetSqlData()->GetBuffer()),
                                    request.GetSqlData()->GetLength()));
}

TEST_F(RelationCacheTest, AReopenableCopySurvivesCloseAndOtherwiseTheTableIsReadAgain)
{
    MemoryTable* table = nullptr;
    AutoPtr<ETCachedTable> cached = CachedTable(TableData(4, {0}), &table);
    // Set before the copy is made. The second table in this test goes without it and loses its
    // copy on Close.
    cached->SetCanReopenAfterClose();
    cached->Open(ETRelationalExpr::Context());
    EXPECT_EQ(Counting(0, 4), NextInts(*cached));
    cached->Close();
    EXPECT_FALSE(cached->IsOpen());
    const size_t steps = table->m_stepCount;
    cached->Open(ETRelationalExpr::Context());
    EXPECT_EQ(Counting(0, 4), NextInts(*cached));
    // The second Open took no step on the table: all four rows came from the copy that was kept.
    EXPECT_EQ(steps, table->m_stepCount);

    // More rows than one block of the copy holds, so that the copy is left
    // half filled when it is dropped.
    const int32_t rowsBeyondABlock = 50000;
    MemoryTable* other = nullptr;
    AutoPtr<ETCachedTable> once = CachedTable(TableData(rowsBeyondABlock, {0}), &other);
    once->Open(ETRelationalExpr::Context());
    // Stops after two rows, so Close meets a copy that does not yet hold the whole table.
    EXPECT_EQ(Counting(0, 2), NextInts(*once, 2));
    once->Close();
    EXPECT_EQ(1u, other->m_closeCount) << "a dropped copy rewinds the table";
    once->Open(ETRelationalExpr::Context());
    // Starting again at row 0 shows that the table was brought back to its beginning. Otherwise
    // the rows already copied would be missing.
    EXPECT_EQ(Counting(0, rowsBeyondABlock), NextInts(*once));
}

TEST_F(RelationCacheTest, DisablingTheCacheMakesAPlainScan)
{
    MemoryTable* table = nullptr;
    AutoPtr<ETCachedTable> cached = CachedTable(TableData(3, {0}), &table);
    // Called before Open, while nothing has been copied yet. From here on the node reports the
    // table's own bookmark size, 0, and its plain name.
    cached->DisableCacheSelectivelyInSubtree();
    EXPECT_FALSE(cached->IsCaching());
    EXPECT_EQ("ETTable: c.s.t", cached->GetLogString().GetAsUTF8());
    EXPECT_EQ(0u, cached->GetBookmarkSize());
    cached->Open(ETRelationalExpr::Context());
    EXPECT_EQ(Counting(0, 3), NextInts(*cached));
    cached->Reset();
    // Without a copy a second pass is only possible by rewinding the table itself.
    EXPECT_EQ(1u, table->m_rewindCount);
    EXPECT_EQ(Counting(0, 3), NextInts(*cached));
}

// ETRelationalCache -----------------------------------------------------------------------------------

AutoPtr<Tavro::DSI::IColumns> IntColumns(uint16_t in_count)
{
    // Held by its concrete class because AddColumn is called on it. At the end Detach gives up
    // ownership and the interface pointer takes it over, so the columns are freed only once.
    AutoPtr<Tavro::DSI::DSIResultSetColumns> columns(new Tavro::DSI::DSIResultSetColumns());
    for (uint16_t column = 0; column < in_count; ++column)
    {
        columns->AddColumn(AutoPtr<Tavro::DSI::IColumn>(new Tavro::DSI::DSIResultSetColumn(
            Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
                ->CreateNewSqlTypeMetadata(SQL_INTEGER),
            AutoPtr<Tavro::DSI::DSIColumnMetadata>(new Tavro::DSI::DSIColumnMetadata()))));
    }
    return AutoPtr<Tavro::DSI::IColumns>(columns.Detach());
}

// Each row holds its own position, so a value read back also tells which row the relation is on.
std::vector<FakeRelation::Row> IntRows(int32_t in_count)
{
    std::vector<FakeRelation::Row> rows;
    for (int32_t value = 0; value < in_count; ++value)
    {
        rows.push_back({TestCell::Int32(value)});
    }
    return rows;
}

class RelationalCacheTest : public RelationCacheTest
{
protected:
    // The cache owns the operand. The raw pointer handed out is for reading counters and is valid
    // only as long as the cache lives. The single INTEGER column described here has to match the
    // operand's.
    AutoPtr<ETRelationalCache> CacheOver(int32_t in_rows, FakeRelation** out_operand)
    {
        FakeRelation* operand = new FakeRelation({SQL_INTEGER}, IntRows(in_rows));
        *out_operand = operand;
        return AutoPtr<ETRelationalCache>(
            new ETRelationalCache(AutoPtr<ETRelationalExpr>(operand), IntColumns(1), *m_context, false));
    }
};

TEST_F(RelationalCacheTest, TheNodeAnswersItsKind)
{
    FakeRelation* operand = nullptr;
    AutoPtr<ETRelationalCache> cache = CacheOver(1, &operand);
    EXPECT_EQ(ET_NT_RX_CACHE, cache->GetNodeType());
    EXPECT_EQ("ETRelationalCache", cache->GetLogString().GetAsUTF8());
    EXPECT_EQ(1u, cache->GetColumnCount());
    EXPECT_FALSE(cache->MarkCell(0));
}

// The refusal comes from the constructor, so no cache without columns can ever be opened.
TEST_F(RelationalCacheTest, NullColumnsAreRefused)
{
    EXPECT_TRUE(RaisesA<Tavro::SQLEngine::SEInvalidArgumentException>([&] {
        ETRelationalCache cache(AutoPtr<ETRelationalExpr>(new FakeRelation({SQL_INTEGER}, IntRows(1))),
                                AutoPtr<Tavro::DSI::IColumns>(), *m_context, false);
    }));
}

TEST_F(RelationalCacheTest, TheRowCountIsTheCopysFromConstructionOn)
{
    FakeRelation* operand = nullptr;
    AutoPtr<ETRelationalCache> cache = CacheOver(5, &operand);
    // Starts at a value that is no valid answer, so a call that returned true without setting the
    // count would be noticed.
    uint64_t count = 99;
    ASSERT_TRUE(cache->GetRowCount(count));
    EXPECT_EQ(0u, count);
    EXPECT_FALSE(cache->IsOpen());
    cache->Open(ETRelationalExpr::Context());
    EXPECT_TRUE(cache->IsOpen());
    ASSERT_TRUE(cache->GetRowCount(count));
    // No move was made: Open alone reads the operand to its end, and the count is exact at once.
    EXPECT_EQ(5u, count);
}

TEST_F(RelationalCacheTest, ResetAfterPartialReadingStartsAtTheFirstRowWithoutTheOperand)
{
    FakeRelation* operand = nullptr;
    AutoPtr<ETRelationalCache> cache = CacheOver(6, &operand);
    cache->Open(ETRelationalExpr::Context());
    EXPECT_EQ(1u, operand->m_openCount);
    EXPECT_EQ(0u, operand->m_openedWith.m_cursorType);
    // A row limit passed on to the operand would cut the copy short.
    EXPECT_FALSE(operand->m_openedWith.m_hasRowLimit);
    // Taken after Open, which has already read the operand completely. From here on the number
    // must not change, whatever is read from the cache.
    const size_t moves = operand->m_moveCount;
    EXPECT_EQ(Counting(0, 3), NextInts(*cache, 3));
    cache->Reset();
    EXPECT_EQ(Counting(0, 6), NextInts(*cache));
    EXPECT_EQ(moves, operand->m_moveCount);
    // A second Open rewinds too, without copying again.
    cache->Open(ETRelationalExpr::Context());
    EXPECT_EQ(Counting(0, 6), NextInts(*cache));
    // Only Close drops the copy. An Open on an open cache merely goes back to the first row.
    EXPECT_EQ(1u, operand->m_openCount);
}

TEST_F(RelationalCacheTest, TheCopyMovesAnyWay)
{
    FakeRelation* operand = nullptr;
    AutoPtr<ETRelationalCache> cache = CacheOver(6, &operand);
    // Opened with another cursor type than the default context of the other tests.
    cache->Open(ETRelationalExpr::Context(static_cast<Tavro::DSI::DSICursorType>(1), 0, false));
    ASSERT_TRUE(cache->Move(ETMoveRequest(Tavro::DSI::DSI_DIR_LAST, 0)));
    EXPECT_EQ("0", IntAt(*cache)) << "the first move after a rewind goes to the first row";
    ASSERT_TRUE(cache->Move(ETMoveRequest(Tavro::DSI::DSI_DIR_LAST, 0)));
    EXPECT_EQ("5", IntAt(*cache));
    ASSERT_TRUE(cache->Move(ETMoveRequest(Tavro::DSI::DSI_DIR_PRIOR, 1)));
    EXPECT_EQ("4", IntAt(*cache));
    // The absolute position counts from 0, so 2 is the third row, whose value is 2.
    ASSERT_TRUE(cache->Move(ETMoveRequest(Tavro::DSI::DSI_DIR_ABSOLUTE, 2)));
    EXPECT_EQ("2", IntAt(*cache));
    unsigned char bookmark[8];
    cache->GetBookmark(bookmark);
    // Runs past the last row, so the jump below has to work without a current row.
    NextInts(*cache);
    ASSERT_TRUE(cache->GotoBookmark(bookmark));
    EXPECT_EQ("2", IntAt(*cache));
}

TEST_F(RelationalCacheTest, CloseThenOpenReadsTheOperandAgain)
{
    FakeRelation* operand = nullptr;
    AutoPtr<ETRelationalCache> cache = CacheOver(4, &operand);
    cache->Open(ETRelationalExpr::Context());
    EXPECT_EQ(Counting(0, 2), NextInts(*cache, 2));
    // Closes the operand too, which is why the next Open can read it again from its first row.
    cache->Close();
    EXPECT_FALSE(cache->IsOpen());
    EXPECT_FALSE(operand->IsOpen());
    uint64_t count = 99;
    ASSERT_TRUE(cache->GetRowCount(count));
    EXPECT_EQ(0u, count) << "Close empties the copy";
    const size_t moves = operand->m_moveCount;
    cache->Open(ETRelationalExpr::Context());
    EXPECT_EQ(2u, operand->m_openCount);
    // The copy is filled anew from the operand, in contrast to a second Open without a Close.
    EXPECT_GT(operand->m_moveCount, moves);
    EXPECT_EQ(Counting(0, 4), NextInts(*cache));
}

TEST_F(RelationalCacheTest, MovingOrReadingWithoutACopyIsRefusedByName)
{
    FakeRelation* operand = nullptr;
    AutoPtr<ETRelationalCache> cache = CacheOver(2, &operand);
    // The cache has not been opened, so there is no copy. The same holds for the read below.
    const auto move = Raised([&] { cache->Move(NEXT); });
    ASSERT_TRUE(move.has_value());
    // The error's parameters begin with the method's name. Only that prefix is compared, 4
    // characters for "Move" and 12 for "RetrieveData".
    EXPECT_EQ("Move", Parameters(*move).substr(0, 4));
    const auto read = Raised([&] { IntAt(*cache); });
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ("RetrieveData", Parameters(*read).substr(0, 12));
    EXPECT_TRUE(RaisesA<Tavro::SQLEngine::SEInvalidOperationException>([&] { cache->Move(NEXT); }));
}

TEST_F(RelationalCacheTest, CancelStopsTheFillingAndTheMoves)
{
    FakeRelation* operand = nullptr;
    AutoPtr<ETRelationalCache> cache = CacheOver(3, &operand);
    m_context->SetIsCanceled(true);
    const auto filling = Raised([&] { cache->Open(ETRelationalExpr::Context()); });
    ASSERT_TRUE(filling.has_value());
    EXPECT_EQ("OperationCanceled", filling->GetMessageKeyOrText().GetAsUTF8());
    // The flag is checked before the first row is fetched, so the operand was never moved.
    EXPECT_EQ(0u, operand->m_moveCount);
    // A canceled filling leaves the cache closed, and the Open below can start over instead of
    // serving a partial copy.
    EXPECT_FALSE(cache->IsOpen());

    m_context->SetIsCanceled(false);
    cache->Open(ETRelationalExpr::Context());
    ASSERT_TRUE(cache->Move(NEXT));
    m_context->SetIsCanceled(true);
    // The copy is complete by now and the operand is not needed, yet each move still looks at the
    // flag.
    const auto moving = Raised([&] { cache->Move(NEXT); });
    ASSERT_TRUE(moving.has_value());
    EXPECT_EQ("OperationCanceled", moving->GetMessageKeyOrText().GetAsUTF8());
    m_context->SetIsCanceled(false);
}

} // namespace
