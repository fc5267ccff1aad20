// The sort operator over relations of typed rows: restricted columns,
// bookmarks, re-sorting after a dependency moved, rewinding at every Reset
// (a rescan, an EXISTS evaluated again), cancellation while the rows are
// copied, and long values read back whole.
#include "sort_testing.h"

#include "ExceptionTesting.h"
#include "SqliteOracle.h"

#include "SQLEngine/ETree/Boolean/ETExistsPredicate.h"
#include "SQLEngine/ETree/Relational/ETSort.h"
#include "SQLEngine/SortedTemporaryTableWrapper.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace FerrowTest {
namespace {

using namespace Tavro::SQLEngine;
using ETreeTesting::FakeRelation;
using ETreeTesting::TestCell;
using Tavro::Support::AutoPtr;

// A relation that raises the cancel flag once it has moved a number of times.
class CancelingRelation : public FakeRelation
{
public:
    CancelingRelation(const std::vector<int16_t>& in_types, std::vector<Row> in_rows, std::atomic<bool>& io_cancel,
                      size_t in_movesBeforeCancel)
        : FakeRelation(in_types, std::move(in_rows)), m_cancel(io_cancel), m_movesBeforeCancel(in_movesBeforeCancel)
    {
    }

    bool DoMove(const ETMoveRequest& in_request) override
    {
        if (m_moveCount + 1 == m_movesBeforeCancel)
        {
            m_cancel.store(true);
        }
        return FakeRelation::DoMove(in_request);
    }

private:
    std::atomic<bool>& m_cancel;
    size_t m_movesBeforeCancel;
};

class ETSortTest : public SortTest
{
protected:
    // A sort of the relation (which it owns) by the specifications.
    AutoPtr<ETSort> Sort(FakeRelation* in_operand, const std::vector<SESortSpec>& in_specs,
                         uint16_t in_restricted = 0, uint32_t in_length = 20)
    {
        std::vector<int16_t> types;
        for (uint16_t column = 0; column < in_operand->GetColumnCount(); ++column)
        {
            types.push_back(in_operand->GetColumnType(column)->GetSqlType());
        }
        AutoPtr<Tavro::DSI::IColumns> columns(Columns(types, in_length).release());
        return AutoPtr<ETSort>(new ETSort(m_memory, AutoPtr<ETRelationalExpr>(in_operand), std::move(columns),
                                          in_specs, in_restricted, m_cancel, &Context()));
    }

    static std::vector<std::string> Column(const OracleRows& in_rows, size_t in_column)
    {
        std::vector<std::string> values;
        for (const OracleRow& row : in_rows)
        {
            values.push_back(row.at(in_column));
        }
        return values;
    }

    std::atomic<bool> m_cancel{false};
};

TEST_F(ETSortTest, ARestrictedColumnCountHidesTheKeyOnlyColumns)
{
    // Column 1 is the key; only column 0 is shown.
    auto* operand = new FakeRelation({SQL_INTEGER, SQL_INTEGER}, IntRows({{30, 3}, {10, 1}, {20, 2}, {40, 4}}));
    AutoPtr<ETSort> sort = Sort(operand, {{1, false}}, 1);
    EXPECT_EQ(ET_NT_RX_SORT, sort->GetNodeType());
    EXPECT_EQ("ETSort", sort->GetLogString().GetAsUTF8());
    EXPECT_EQ(1u, sort->GetColumnCount());
    sort->Open(ETRelationalExpr::Context());
    EXPECT_FALSE(operand->m_openedWith.m_hasRowLimit);
    EXPECT_EQ((std::vector<std::string>{"40", "30", "20", "10"}), Column(ReadAllRows(*sort, {SQL_INTEGER}), 0));
    uint64_t count = 0;
    ASSERT_TRUE(sort->GetRowCount(count));
    EXPECT_EQ(4u, count);
    sort->Close();
}

TEST_F(ETSortTest, ABookmarkLeadsBackToItsRow)
{
    for (const bool isLimited : {false, true})
    {
        SCOPED_TRACE(isLimited ? "the heap table" : "the sorted table");
        auto* operand = new FakeRelation({SQL_INTEGER}, IntRows({{5}, {3}, {9}, {1}, {7}}));
        operand->m_isRowCountKnown = false;
        AutoPtr<ETSort> sort = Sort(operand, {{0, true}});
        sort->Open(ETRelationalExpr::Context(Tavro::DSI::DSI_FORWARD_ONLY, 5, isLimited));
        EXPECT_EQ(isLimited, sort->GetTable().UsesHeapTable());
        ASSERT_EQ(8u, sort->GetBookmarkSize());
        ASSERT_TRUE(sort->Move(ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 1)));
        ASSERT_TRUE(sort->Move(ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 1)));
        unsigned char bookmark[8] = {};
        sort->GetBookmark(bookmark);
        uint64_t row = 9;
        std::memcpy(&row, bookmark, sizeof(row));
        EXPECT_EQ(1u, row) << "rows count from 0";
        EXPECT_EQ((std::vector<std::string>{"5", "7", "9"}), Column(ReadAllRows(*sort, {SQL_INTEGER}), 0));
        ASSERT_TRUE(sort->GotoBookmark(bookmark));
        EXPECT_EQ((std::vector<std::string>{"5", "7", "9"}), Column(ReadAllRows(*sort, {SQL_INTEGER}), 0))
            << "back on row 3, the next rows follow";
        sort->Close();
    }
}

TEST_F(ETSortTest, EveryResetRewindsAndAMovedDependencySortsAgain)
{
    for (const bool isCounted : {true, false})
    {
        SCOPED_TRACE(isCounted ? "the heap table" : "the sorted table");
        auto* operand = new FakeRelation({SQL_INTEGER}, IntRows({{2}, {3}, {1}}));
        operand->m_isRowCountKnown = isCounted;
        AutoPtr<ETSort> sort = Sort(operand, {{0, true}});
        FakeRelation outer({SQL_INTEGER}, IntRows({{1}, {2}}));
        outer.RegisterCacheInvalidationListener(sort.Get());
        outer.Open(ETRelationalExpr::Context());
        sort->Open(ETRelationalExpr::Context());
        EXPECT_EQ(isCounted, sort->GetTable().UsesHeapTable());
        const std::vector<std::string> sorted = {"1", "2", "3"};
        EXPECT_EQ(sorted, Column(ReadAllRows(*sort, {SQL_INTEGER}), 0));
        const size_t movesAfterSort = operand->m_moveCount;

        // Nothing moved: the rows stay, and the rescan sees them all again.
        sort->Reset();
        EXPECT_EQ(sorted, Column(ReadAllRows(*sort, {SQL_INTEGER}), 0));
        ASSERT_TRUE(sort->Move(ETMoveRequest(Tavro::DSI::DSI_DIR_FIRST, 0)));
        sort->Reset();
        EXPECT_EQ(sorted, Column(ReadAllRows(*sort, {SQL_INTEGER}), 0)) << "from the first row, not the second";
        EXPECT_EQ(movesAfterSort, operand->m_moveCount) << "nothing read again";
        EXPECT_EQ(0u, operand->m_resetCount);

        // The outer relation moved: the operand is reset and read again.
        ASSERT_TRUE(outer.Move(ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 1)));
        EXPECT_TRUE(sort->IsInvalidated());
        sort->Reset();
        EXPECT_FALSE(sort->IsInvalidated());
        EXPECT_EQ(1u, operand->m_resetCount);
        EXPECT_EQ(2 * movesAfterSort, operand->m_moveCount);
        EXPECT_EQ(sorted, Column(ReadAllRows(*sort, {SQL_INTEGER}), 0));
        sort->Close();
    }
}

TEST_F(ETSortTest, AnExistsOverASortHoldsForEveryOuterRow)
{
    // EXISTS (SELECT DISTINCT ... ) uncorrelated: it resets the sort before
    // each evaluation, and the sort's row limit of 1 makes it a heap of one.
    auto* operand = new FakeRelation({SQL_INTEGER}, IntRows({{2}, {1}}));
    ETExistsPredicate exists(AutoPtr<ETRelationalExpr>(Sort(operand, {{0, true}}).Detach()));
    exists.Open();
    for (int outerRow = 0; outerRow < 3; ++outerRow)
    {
        EXPECT_EQ(ET_TRUE, exists.Evaluate()) << outerRow;
    }
    exists.Close();
}

TEST_F(ETSortTest, ACancelStopsTheCopyOfTheRows)
{
    std::vector<std::vector<int32_t>> values;
    for (int32_t row = 0; row < 100; ++row)
    {
        values.push_back({100 - row});
    }
    auto* operand = new CancelingRelation({SQL_INTEGER}, IntRows(values), m_cancel, 10);
    operand->m_isRowCountKnown = false;
    AutoPtr<ETSort> sort = Sort(operand, {{0, true}});
    EXPECT_EQ("OperationCanceled", RaisedKey([&] { sort->Open(ETRelationalExpr::Context()); }));
    EXPECT_EQ(10u, operand->m_moveCount) << "no move after the cancel";
    EXPECT_EQ("OperationCanceled", RaisedKey([&] { sort->Move(ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 1)); }));
    sort->Close();
}

TEST_F(ETSortTest, LongValuesComeBackWhole)
{
    // Longer than a row keeps (the rest comes through the operand's
    // bookmarks), read in pieces of 1000 bytes; NULL and short values too.
    std::vector<FakeRelation::Row> rows;
    const std::vector<size_t> lengths = {4000, 0, 300, 10, 70000};
    for (size_t at = 0; at < lengths.size(); ++at)
    {
        std::string text(lengths[at], static_cast<char>('a' + at));
        rows.push_back({TestCell::Int32(static_cast<int32_t>(lengths.size() - at)),
                        0 == lengths[at] ? TestCell::Null() : TestCell::Text(text)});
    }
    auto* operand = new FakeRelation({SQL_INTEGER, SQL_LONGVARCHAR}, rows);
    AutoPtr<ETSort> sort = Sort(operand, {{0, true}}, 0, 0);
    sort->Open(ETRelationalExpr::Context(Tavro::DSI::DSI_FORWARD_ONLY, 10, true));
    EXPECT_FALSE(sort->GetTable().UsesHeapTable()) << "long data forces the sorted table";
    std::vector<std::string> texts;
    RowBlockTesting::BytesData data(operand->GetColumnType(1));
    while (sort->Move(ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 1)))
    {
        std::string value;
        for (int64_t offset = 0;; offset += static_cast<int64_t>(data.GetLength()))
        {
            data.SetNull(false);
            ETDataRequest request(&data, offset, 1000);
            const bool more = sort->RetrieveData(1, request);
            if (data.IsNull())
            {
                value = "NULL";
                break;
            }
            value += data.Bytes();
            if (!more)
            {
                break;
            }
        }
        texts.push_back(value);
    }
    const std::vector<std::string> expected = {std::string(70000, 'e'), std::string(10, 'd'),
                                               std::string(300, 'c'), "NULL", std::string(4000, 'a')};
    EXPECT_EQ(expected, texts);
    sort->Close();
}

// UTF-8 text with the engine's comparison: trailing spaces and tabs do not
// count.
std::string TrimmedRight(const std::string& in_text)
{
    return in_text.substr(0, in_text.find_last_not_of(" \t") + 1);
}

TEST_F(ETSortTest, WideTextLongerThanItsCellSortsAsItsWholeValue)
{
    // VARCHAR(20) in UTF-8: a row keeps 24 bytes of a value, the rest comes
    // through the operand's bookmarks or from the long-data cache. Values
    // cut there that share their kept bytes; ones whose kept bytes end in
    // blanks, beside the value those bytes trim to and one that sorts
    // between the kept bytes and the whole value (a control character after
    // them sorts below a blank); values whole in the row and two identical
    // ones. Ordered by the text, then by id descending, so that two values
    // taken as equal by mistake change places.
    const std::string e11 = [] {
        std::string text;
        for (int i = 0; i < 11; ++i)
        {
            text += "\u00e9";
        }
        return text;
    }();
    const std::string nihongo = "\u65e5\u672c\u8a9e";
    const std::vector<std::string> texts = {e11 + "  b",
                                            e11,
                                            e11 + "  a",
                                            e11 + "!",
                                            e11 + "\x01",
                                            e11 + "\t\tb",
                                            e11 + "\u00e9x",
                                            e11 + "\u00e9y",
                                            nihongo + nihongo + nihongo + nihongo + nihongo + nihongo,
                                            nihongo + nihongo + nihongo + nihongo + nihongo + "\u65e5\u672cx",
                                            std::string(20, 'a'),
                                            e11 + "  b",
                                            "b"};
    for (const uint32_t bookmarkSize : {8u, 0u})
    {
        SCOPED_TRACE(0 == bookmarkSize ? "the long-data cache" : "the operand's bookmarks");
        std::vector<FakeRelation::Row> rows;
        std::vector<std::pair<std::string, int32_t>> expected;
        for (size_t at = 0; at < texts.size(); ++at)
        {
            const int32_t id = static_cast<int32_t>(at);
            rows.push_back({TestCell::Int32(id), TestCell::Text(texts[at])});
            expected.emplace_back(texts[at], id);
        }
        std::sort(expected.begin(), expected.end(), [](const auto& in_left, const auto& in_right) {
            const int order = TrimmedRight(in_left.first).compare(TrimmedRight(in_right.first));
            return 0 != order ? order < 0 : in_left.second > in_right.second;
        });
        auto* operand = new FakeRelation({SQL_INTEGER, SQL_VARCHAR}, rows);
        operand->m_bookmarkSize = bookmarkSize;
        operand->m_isRowCountKnown = false;
        AutoPtr<ETSort> sort = Sort(operand, {{1, true}, {0, false}});
        sort->Open(ETRelationalExpr::Context());
        ASSERT_FALSE(sort->GetTable().UsesHeapTable());
        std::vector<std::pair<std::string, int32_t>> sorted;
        RowBlockTesting::BytesData id(operand->GetColumnType(0));
        RowBlockTesting::BytesData text(operand->GetColumnType(1));
        while (sort->Move(ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 1)))
        {
            ETDataRequest idRequest(&id, 0, -1);
            sort->RetrieveData(0, idRequest);
            ETDataRequest textRequest(&text, 0, -1);
            sort->RetrieveData(1, textRequest);
            int32_t value = 0;
            std::memcpy(&value, id.GetBuffer(), sizeof value);
            sorted.emplace_back(text.Bytes(), value);
        }
        EXPECT_EQ(expected, sorted);
        sort->Close();
    }
}

} // namespace
} // namespace FerrowTest
