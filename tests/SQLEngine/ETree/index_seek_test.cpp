// The index operators: the index seek over the fake index of an in-memory
// table with a scripted generator, and the table read along a bookmark
// source.
#include "engine_testing.h"
#include "index_testing.h"

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETCacheInvalidationListener.h"
#include "SQLEngine/ETree/Relational/ETIndex.h"
#include "SQLEngine/ETree/Relational/ETIndexedTable.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using namespace IndexTesting;
using FerrowTest::MemoryTable;
using FerrowTest::MemoryTableData;
using FerrowTest::Parameters;
using FerrowTest::Raised;
using FerrowTest::RaisesA;
using Tavro::Support::SharedPtr;

using Cells = std::vector<std::optional<int32_t>>;

// The single forward step the tests here read rows with; the nodes are expected to refuse the
// other directions they are tried with.
const ETMoveRequest NEXT(Tavro::DSI::DSI_DIR_NEXT, 1);
// An empty optional stands for SQL NULL, both in a row's cells and in a scripted outer key.
const std::optional<int32_t> NULL_KEY;

// A table "c.s.t" of INTEGER columns k and v, one row per pair.
std::unique_ptr<MemoryTableData> KeyValueTable(const std::vector<Cells>& in_rows, uint32_t in_bookmarkSize = 8)
{
    auto rows = std::make_shared<FerrowTest::MemoryTypedRows>();
    rows->m_columns.assign(2, FerrowTest::MemoryTypedColumn{SQL_INTEGER, 4, {}, {}, {}});
    for (const Cells& row : in_rows)
    {
        for (size_t column = 0; column < 2; ++column)
        {
            // A NULL cell still appends four bytes, here zero, so a row's value stays at row times
            // width; readers must look at the null flag before the bytes.
            const int32_t value = row[column].value_or(0);
            rows->m_columns[column].Append(&value, sizeof(value), !row[column]);
        }
    }
    // The count is set by hand and has to match the appended cells: the fake index makes one entry
    // for each position below it, so a count left at zero would give an empty index.
    rows->m_rowCount = in_rows.size();
    auto data = std::make_unique<MemoryTableData>();
    data->m_catalog = L"c";
    data->m_schema = L"s";
    data->m_name = L"t";
    data->m_columns = {L"k", L"v"};
    data->m_columnTypes = {FerrowTest::MemoryColumnType{SQL_INTEGER}, FerrowTest::MemoryColumnType{SQL_INTEGER}};
    data->m_typedRows = rows;
    data->m_bookmarkSize = in_bookmarkSize;
    data->m_neededColumns = {0, 1};
    return data;
}

// Rows: position 0 (3,30), 1 (1,10), 2 (2,20), 3 (1,11), 4 (NULL,0), 5 (3,31).
const std::vector<Cells> ROWS = {{3, 30}, {1, 10}, {2, 20}, {1, 11}, {NULL_KEY, 0}, {3, 31}};

// Holds the table, and hands out index nodes over it. The node owns the index and the generator,
// while the fixture keeps plain pointers to both to read their counters and drive the script, so
// those pointers are good only while the latest node lives.
class IndexSeekTest : public ::testing::Test
{
protected:
    IndexSeekTest() : m_data(KeyValueTable(ROWS))
    {
        // The plain pointer is for reading counters; ownership goes to the shared pointer on the
        // next line, which every node made by the fixture shares.
        m_table = new MemoryTable(m_setup.m_connection, *m_data);
        m_sharedTable = SharedPtr<DSIExtResultSet>(m_table);
    }

    // An index on k holding k and v, sought by the scripted keys (none: the
    // whole index is read).
    Tavro::Support::AutoPtr<ETIndex> IndexNode(std::optional<Cells> in_outerKeys, bool in_isOuterJoinExpr = false)
    {
        // Entries hold table columns 0 and 1 in that order, so index column 1 is v. The index
        // keeps a reference to the rows in m_data, which therefore must outlive the node.
        m_index = new FakeIndex(*m_data, *m_table->GetSelectColumns(), {0}, {0, 1}, {2});
        Tavro::Support::AutoPtr<ETSeekConditionGenerator> generator;
        // Cleared first so that a node without keys does not leave the pointer of an earlier
        // node's generator behind.
        m_generator = nullptr;
        // No list and an empty list differ: without a list there is no generator, while an empty
        // one would make a generator that throws on its first generation, having no key for outer
        // row 0.
        if (in_outerKeys)
        {
            m_generator = new ScriptedGenerator(m_index->GetIndexMetadata(), *in_outerKeys);
            generator.Attach(m_generator);
        }
        return Tavro::Support::AutoPtr<ETIndex>(new ETIndex(m_sharedTable, Tavro::Support::AutoPtr<DSIExtIndex>(m_index),
                                                            std::move(generator), in_isOuterJoinExpr));
    }

    static std::string IntAt(ETRelationalExpr& io_relation, uint16_t in_column)
    {
        ETDataRequest request(SQL_INTEGER, false);
        io_relation.RetrieveData(in_column, request);
        // The null flag comes first because the fake index leaves the buffer unwritten for a NULL
        // cell.
        if (request.GetSqlData()->IsNull())
        {
            return "NULL";
        }
        int32_t value = 0;
        std::memcpy(&value, request.GetSqlData()->GetBuffer(), sizeof(value));
        return std::to_string(value);
    }

    // Column v of every further row.
    static std::vector<std::string> Values(ETRelationalExpr& io_relation)
    {
        std::vector<std::string> values;
        // Reads on from wherever the relation stands and leaves it at its end, so a caller that
        // wants the rows again must reset or reopen it first.
        while (io_relation.Move(NEXT))
        {
            values.push_back(IntAt(io_relation, 1));
        }
        return values;
    }

    // Declared first, so the typed-data factories exist before the members below are built and go
    // away after them.
    FerrowTest::TypedDataSingletons m_typedData;
    FerrowTest::CatalogSetup m_setup;
    std::unique_ptr<MemoryTableData> m_data;
    MemoryTable* m_table;
    SharedPtr<DSIExtResultSet> m_sharedTable;
    FakeIndex* m_index = nullptr;
    ScriptedGenerator* m_generator = nullptr;
};

using Strings = std::vector<std::string>;

TEST_F(IndexSeekTest, TheNodeAnswersItsKind)
{
    auto index = IndexNode(Cells{1});
    EXPECT_EQ(ET_NT_RX_INDEX, index->GetNodeType());
    EXPECT_EQ("ETIndex", index->GetLogString().GetAsUTF8());
    ASSERT_EQ(1u, index->GetChildCount());
    EXPECT_EQ(m_generator, index->GetChild(0));
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([&] { index->GetChild(1); }));
    EXPECT_EQ(2u, index->GetColumnCount());
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([&] { index->GetColumn(2); }));
    EXPECT_EQ(1u, index->GetMappedColumnIndex(1));
    uint64_t count = 0;
    EXPECT_FALSE(index->GetRowCount(count));
    EXPECT_FALSE(index->IsOffsetSupported());
    // This call repoints m_index and clears m_generator, and its node is gone when the statement
    // ends, so checks that use either pointer belong above it.
    EXPECT_EQ(0u, IndexNode(std::nullopt)->GetChildCount());
}

// Plays the outer keys NULL, NULL, 1. SeekAndReset answers whether the rows of the pass may differ
// from the previous ones: true on becoming empty, false on staying empty, true again once key 1
// brings rows.
TEST_F(IndexSeekTest, ANullOuterKeyMakesNoSeekAndNoDriverCall)
{
    auto index = IndexNode(Cells{NULL_KEY, NULL_KEY, 1});
    index->Open(ETRelationalExpr::Context());
    EXPECT_EQ(1u, m_index->m_openCount);
    EXPECT_EQ(1u, m_generator->m_openCount);
    EXPECT_EQ(0u, m_index->m_seekCount) << "Open does not seek";
    EXPECT_TRUE(index->SeekAndReset()) << "the pass became empty";
    EXPECT_FALSE(index->MoveToNextRow());
    EXPECT_EQ(0u, m_index->m_seekCount);
    // The node itself ends an empty pass; asking the index would step through whatever range it
    // held before.
    EXPECT_EQ(0u, m_index->m_stepCount);
    // Only the script advances here; the node learns of the new key at its next SeekAndReset.
    m_generator->NextOuterRow();
    EXPECT_FALSE(index->SeekAndReset()) << "a second NULL key changes nothing";
    EXPECT_EQ(Strings{}, Values(*index));
    // The counters are unsigned, so a sum of zero means that each one is zero.
    EXPECT_EQ(0u, m_index->m_seekCount + m_index->m_stepCount + m_index->m_resetCount);
    m_generator->NextOuterRow();
    EXPECT_TRUE(index->SeekAndReset());
    EXPECT_EQ((Strings{"10", "11"}), Values(*index));
    EXPECT_EQ(1u, m_index->m_seekCount);
    // One generator reset for each of the three SeekAndReset calls; reading rows adds none.
    EXPECT_EQ(3u, m_generator->m_resetCount);
}

TEST_F(IndexSeekTest, TheSameKeyAgainRewindsInsteadOfSeeking)
{
    auto index = IndexNode(Cells{1, 1, 3});
    index->Open(ETRelationalExpr::Context());
    // Nothing was sought at Open, so the first Move of this pass makes the seek counted below.
    EXPECT_EQ((Strings{"10", "11"}), Values(*index));
    EXPECT_EQ(1u, m_index->m_seekCount);
    m_generator->NextOuterRow();
    // The generator answers unchanged for the second key 1, so the index keeps its range and only
    // goes back to the range's start.
    EXPECT_FALSE(index->SeekAndReset());
    EXPECT_EQ(1u, m_index->m_seekCount);
    EXPECT_EQ(1u, m_index->m_resetCount);
    EXPECT_EQ((Strings{"10", "11"}), Values(*index));
    m_generator->NextOuterRow();
    index->Reset();
    // Checked before any row is read, which shows that Reset itself seeks when the key has
    // changed, here from 1 to 3.
    EXPECT_EQ(2u, m_index->m_seekCount);
    EXPECT_EQ((Strings{"30", "31"}), Values(*index));
}

TEST_F(IndexSeekTest, WithoutAGeneratorTheWholeIndexIsReadAndResetRewinds)
{
    auto index = IndexNode(std::nullopt);
    index->Open(ETRelationalExpr::Context());
    // The order is that of the keys, not of the table: the NULL key sorts before every value, so
    // its v of 0 leads, and equal keys keep row order, 10 before 11 and 30 before 31.
    EXPECT_EQ((Strings{"0", "10", "11", "20", "30", "31"}), Values(*index));
    EXPECT_EQ(1u, m_index->m_seekCount);
    index->Reset();
    EXPECT_EQ(1u, m_index->m_resetCount);
    EXPECT_EQ((Strings{"0", "10", "11", "20", "30", "31"}), Values(*index));
    EXPECT_EQ(1u, m_index->m_seekCount);
}

TEST_F(IndexSeekTest, EveryStepTellsTheListenersWhateverItFinds)
{
    auto index = IndexNode(Cells{2});
    ETCacheInvalidationListener listener;
    index->RegisterCacheInvalidationListener(&listener);
    index->Open(ETRelationalExpr::Context());
    // Key 2 has one entry, so the steps find a row, then the end, then the end again.
    for (const bool expected : {true, false, false})
    {
        // Cleared before each step, so that a mark left by the previous step cannot pass for this
        // one's.
        listener.SetInvalidated(false);
        EXPECT_EQ(expected, index->MoveToNextRow());
        EXPECT_TRUE(listener.IsInvalidated());
    }
}

TEST_F(IndexSeekTest, TheNullSideOfAnOuterJoinReadsNullWithoutAnEntry)
{
    // No row has key 7, so the seek gives an empty range; the second argument marks the node as
    // the inner side of an outer join.
    auto index = IndexNode(Cells{7}, true);
    index->Open(ETRelationalExpr::Context());
    EXPECT_FALSE(index->Move(NEXT));
    EXPECT_EQ("NULL", IntAt(*index, 0));
    EXPECT_EQ("NULL", IntAt(*index, 1));
    // The fake index throws when read without a current entry, so the NULLs have to come from the
    // node, without a call to the index.
    EXPECT_EQ(0u, m_index->m_retrieveCount);
}

TEST_F(IndexSeekTest, OnlyForwardCursorsAndNextMovesAreTaken)
{
    auto index = IndexNode(Cells{1});
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>(
        [&] { index->Open(ETRelationalExpr::Context(static_cast<Tavro::DSI::DSICursorType>(1), 0, false)); }));
    EXPECT_FALSE(index->IsOpen());
    // The refused Open left the node closed and still usable, so a proper Open succeeds
    // afterwards.
    index->Open(ETRelationalExpr::Context());
    EXPECT_TRUE(index->IsOpen());
    for (const auto direction : {Tavro::DSI::DSI_DIR_PRIOR, Tavro::DSI::DSI_DIR_FIRST, Tavro::DSI::DSI_DIR_ABSOLUTE})
    {
        EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([&] { index->Move(ETMoveRequest(direction, 1)); }));
    }
}

TEST_F(IndexSeekTest, AppendingAndBookmarksAreRefusedByName)
{
    auto index = IndexNode(Cells{1});
    EXPECT_EQ(0u, index->GetBookmarkSize());
    unsigned char bookmark[8] = {};
    const std::vector<std::pair<std::string, std::function<void()>>> refused = {
        {"AppendRow", [&] { index->AppendRow(); }},
        {"GetBookmark", [&] { index->GetBookmark(bookmark); }},
        {"GotoBookmark", [&] { index->GotoBookmark(bookmark); }}};
    for (const auto& call : refused)
    {
        const auto raised = Raised(call.second);
        ASSERT_TRUE(raised.has_value()) << call.first;
        // Each call runs twice, once for its parameters and once for its type, so a refusal has to
        // be repeatable.
        EXPECT_TRUE(RaisesA<SEInvalidOperationException>(call.second)) << call.first;
        EXPECT_EQ(call.first, Parameters(*raised).substr(0, call.first.size()));
    }
}

TEST_F(IndexSeekTest, AStatusOutsideTheThreeIsRefused)
{
    auto index = IndexNode(Cells{1});
    index->Open(ETRelationalExpr::Context());
    // Set after Open, which generates no condition; from here on the generator answers this value
    // instead of playing its keys.
    m_generator->m_status = static_cast<ETSeekConditionStatus>(3);
    const auto raised = Raised([&] { index->MoveToNextRow(); });
    ASSERT_TRUE(raised.has_value());
    // The error names the seek although the call was a move, since the first move of a pass is
    // what seeks.
    EXPECT_EQ("Seek", Parameters(*raised).substr(0, 4));
}

TEST_F(IndexSeekTest, CloseClosesEverythingAndTheNextPassSeeksAgain)
{
    auto index = IndexNode(Cells{3});
    index->Open(ETRelationalExpr::Context());
    EXPECT_EQ((Strings{"30", "31"}), Values(*index));
    index->Close();
    EXPECT_FALSE(index->IsOpen());
    EXPECT_EQ(1u, m_index->m_closeCount);
    EXPECT_EQ(1u, m_generator->m_closeCount);
    EXPECT_EQ(1u, m_table->m_closeCount);
    index->Open(ETRelationalExpr::Context());
    EXPECT_EQ((Strings{"30", "31"}), Values(*index));
    // The generator's Close only counts, so it keeps its condition for key 3 and answers
    // unchanged. The node must seek all the same, because Close ended the earlier seek.
    EXPECT_EQ(2u, m_index->m_seekCount) << "the generator still said unchanged, but nothing was sought yet";
}

TEST_F(IndexSeekTest, ChangesGoToTheIndexWithTheIndexColumn)
{
    auto index = IndexNode(Cells{1});
    // Logged by the fake index as type, row count and number of columns, hence "Start(1,2,1)" for
    // two rows and one column.
    index->OnStartDMLBatch(DSIExtResultSet::DSIEXT_DML_UPDATE, 2, {1});
    index->OnStartRowUpdate();
    index->WriteData(1, nullptr, 0, true);
    index->OnFinishRowUpdate();
    index->DeleteRow();
    // The fake index leaves the result it is handed untouched, so the node has none to return.
    EXPECT_TRUE(index->OnFinishDMLBatch().IsNull());
    EXPECT_EQ((Strings{"Start(1,2,1)", "StartRow", "W1=DEFAULT", "FinishRow", "Delete", "Finish"}), m_index->m_calls);
}

// ETIndexedTable --------------------------------------------------------------------------------------

class IndexedTableTest : public IndexSeekTest
{
protected:
    // The numbers are row positions, which the source hands out as bookmarks in list order.
    Tavro::Support::AutoPtr<ETIndexedTable> IndexedTable(std::vector<uint64_t> in_rows)
    {
        m_source = new ListBookmarkSource(std::move(in_rows));
        return Tavro::Support::AutoPtr<ETIndexedTable>(
            new ETIndexedTable(m_sharedTable, Tavro::Support::AutoPtr<ETBookmarkSource>(m_source), false));
    }

    // Owned by the table node made last, and valid only as long as that node.
    ListBookmarkSource* m_source = nullptr;
};

TEST_F(IndexedTableTest, TheNodeAnswersItsKind)
{
    auto table = IndexedTable({});
    EXPECT_EQ(ET_NT_RX_INDEXED_TABLE, table->GetNodeType());
    EXPECT_EQ("ETIndexedTable", table->GetLogString().GetAsUTF8());
    ASSERT_EQ(1u, table->GetChildCount());
    EXPECT_EQ(m_source, table->GetChild(0));
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([&] { table->GetChild(1); }));
    uint64_t count = 0;
    EXPECT_FALSE(table->GetRowCount(count));
    EXPECT_FALSE(table->IsOffsetSupported());
    // A missing source is refused on construction, so no node exists without one.
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([&] {
        ETIndexedTable none(m_sharedTable, Tavro::Support::AutoPtr<ETBookmarkSource>(), false);
    }));
}

TEST_F(IndexedTableTest, TheSourceIsBoundAtTheFirstMoveAndUnreachableRowsAreSkipped)
{
    auto table = IndexedTable({5, 99, 1, 42, 2});
    table->Open(ETRelationalExpr::Context());
    EXPECT_FALSE(table->IsSourceBound());
    EXPECT_EQ(0u, m_source->m_openCount);
    // Position 5 gives 31, 1 gives 10 and 2 gives 20, in the source's order; 99 and 42 lie beyond
    // the six rows and are passed over without ending the pass.
    EXPECT_EQ((Strings{"31", "10", "20"}), Values(*table));
    EXPECT_TRUE(table->IsSourceBound());
    EXPECT_EQ(1u, m_source->m_openCount);
    EXPECT_EQ(0u, m_table->m_stepCount) << "the table moves only by bookmark";
    table->Reset();
    EXPECT_EQ(1u, m_source->m_resetCount);
    EXPECT_EQ((Strings{"31", "10", "20"}), Values(*table));
    // Reset rewinds the source that is already bound, so the second pass does not open it again.
    EXPECT_EQ(1u, m_source->m_openCount);
}

TEST_F(IndexedTableTest, CloseUnbindsTheSourceAndTheNextPassBindsItAgain)
{
    auto table = IndexedTable({3});
    table->Open(ETRelationalExpr::Context());
    EXPECT_EQ(Strings{"11"}, Values(*table));
    table->Close();
    EXPECT_FALSE(table->IsSourceBound());
    EXPECT_EQ(1u, m_source->m_closeCount);
    EXPECT_EQ(1u, m_table->m_closeCount);
    // Unbound, the table reads its own rows again.
    m_table->Reset();
    ASSERT_TRUE(m_table->Move(Tavro::DSI::DSI_DIR_NEXT, 1));
    // A counted step shows that the table moved by itself and no longer follows the source.
    EXPECT_EQ(1u, m_table->m_stepCount);
    // The source's Open only counts and does not rewind; without this reset the next pass would
    // start at the end of the list and find nothing.
    m_source->Reset();
    table->Open(ETRelationalExpr::Context());
    EXPECT_EQ(Strings{"11"}, Values(*table));
    EXPECT_EQ(2u, m_source->m_openCount);
}

TEST_F(IndexedTableTest, OnlyForwardCursorsAndNextMovesAreTaken)
{
    auto table = IndexedTable({1});
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>(
        [&] { table->Open(ETRelationalExpr::Context(static_cast<Tavro::DSI::DSICursorType>(1), 0, false)); }));
    table->Open(ETRelationalExpr::Context());
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>(
        [&] { table->Move(ETMoveRequest(Tavro::DSI::DSI_DIR_PRIOR, 1)); }));
    // The direction is checked before the source is bound, so a refused move leaves the binding to
    // the first accepted one.
    EXPECT_FALSE(table->IsSourceBound());
}

} // namespace
