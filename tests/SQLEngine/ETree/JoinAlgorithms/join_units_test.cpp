// The nested block join's units: the slave block with its matched bits,
// long values through its cache and the debt of that cache, and the paged
// bitmap of matched master rows.
#include "join_testing.h"

#include "SQLEngine/ETree/Relational/JoinAlgorithms/FileRowTracker.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/InMemJoinUnit.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/RelationWrapperJoinUnit.h"

#include "memory_context_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace JoinTesting;

// Exercises the join units one at a time, without a running join. Slave units are filled through
// Fill, which assigns memory, opens the relation and appends its rows; after that the tests seek,
// mark matches and read back through OuterRows what stayed unmatched. The order matters: a unit
// without assigned memory refuses rows, and the outer scan depends on the matches marked before
// it. The master unit and the row tracker are driven directly, through memory grants, repeated
// scans and page changes.
class JoinUnitTest : public SwapCheckingTest
{
protected:
    // Every row of the relation into the unit, which is given ample memory.
    static void Fill(InMemJoinUnit& io_unit, ETRelationalExpr& io_relation)
    {
        // The grant has to come before the first append. It also covers the debt of a relation
        // with a long column: 1048576 less 65532 still leaves 983044 bytes for rows.
        io_unit.AssignMemory(1 << 20);
        io_relation.Open(ETRelationalExpr::Context());
        while (io_relation.Move(Next()))
        {
            io_unit.AppendRow(&io_relation);
        }
        io_relation.Close();
    }

    // The INTEGER column of the rows MoveOuter reaches.
    static std::vector<int32_t> OuterRows(InMemJoinUnit& io_unit, uint16_t in_column)
    {
        std::vector<int32_t> values;
        ETDataRequest request(SQL_INTEGER, false);
        request.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
        // MoveOuter walks the rows whose matched bit is unset, so the unit is switched to outer
        // output before the first move.
        io_unit.SetOutputOuter();
        while (io_unit.MoveOuter())
        {
            io_unit.RetrieveData(in_column, request);
            int32_t value = 0;
            // The buffer is untyped bytes, so the value is copied out rather than read through a
            // cast pointer.
            std::memcpy(&value, request.GetSqlData()->GetBuffer(), sizeof value);
            values.push_back(value);
        }
        return values;
    }
};

TEST_F(JoinUnitTest, MoveOuterGivesTheRowsNeverMatched)
{
    std::vector<FakeRelation::Row> rows;
    for (int32_t i = 0; i < 5; ++i)
    {
        rows.push_back({TestCell::Null(), TestCell::Int32(i)});
    }
    // The list {1} leaves out the DOUBLE column that is NULL in each row. OuterRows still asks for
    // column 1, so values are addressed by the relation's column numbers and not by their position
    // among the kept ones.
    DescribedRelation filled({SQL_DOUBLE, SQL_INTEGER}, rows, {1});
    InMemJoinUnit unit(&filled);
    Fill(unit, filled);
    ASSERT_EQ(5u, unit.GetNumRows());
    EXPECT_TRUE(unit.HasOuterRows());
    EXPECT_EQ(std::vector<int32_t>({0, 1, 2, 3, 4}), OuterRows(unit, 1));

    // Rows 1 and 3 match: past the end of the bits the rows count as
    // unmatched.
    unit.Seek(nullptr);
    // Only four of the five rows are visited. The last match is at row 3, so row 4 has no bit of
    // its own and must still come out as unmatched.
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_TRUE(unit.MoveToNextRow());
        if (1 == i % 2)
        {
            unit.Match();
        }
    }
    EXPECT_EQ(std::vector<int32_t>({0, 2, 4}), OuterRows(unit, 1));
    // Seeking again puts the unit before its first row, so the loop below passes over rows 0 to 4
    // and leaves none for the outer scan.
    unit.Seek(nullptr);
    while (unit.MoveToNextRow())
    {
        unit.Match();
    }
    EXPECT_FALSE(unit.HasOuterRows());
    EXPECT_TRUE(OuterRows(unit, 1).empty());

    // Reset drops the rows themselves and not just the position, so the next move finds nothing.
    unit.Reset();
    EXPECT_EQ(0u, unit.GetNumRows());
    EXPECT_FALSE(unit.MoveToNextRow());
}

// With an empty column list the unit needs no memory and keeps no values. Rows still count and can
// be moved over, which is enough for a join that reads nothing from this side, but asking for a
// value raises an exception.
TEST_F(JoinUnitTest, ASlaveWithoutNeededColumnsOnlyCountsRows)
{
    DescribedRelation relation({SQL_INTEGER, SQL_INTEGER, SQL_INTEGER},
                               {{TestCell::Int32(1), TestCell::Int32(2), TestCell::Int32(3)},
                                {TestCell::Int32(4), TestCell::Int32(5), TestCell::Int32(6)}},
                               {}, false);
    InMemJoinUnit unit(&relation);
    EXPECT_EQ(0u, unit.GetRequiredMemory());
    Fill(unit, relation);
    EXPECT_EQ(2u, unit.GetNumRows());
    ASSERT_TRUE(unit.MoveToNextRow());
    ETDataRequest request(SQL_INTEGER, false);
    EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidOperationException>([&] { unit.RetrieveData(0, request); }));
}

TEST_F(JoinUnitTest, AFullBlockRefusesARow)
{
    // No memory is assigned here, so the limit is zero and even a single INTEGER row does not fit.
    // A caller asks CanAppendRow first; AppendRow without room raises an exception that names the
    // method in its parameters.
    DescribedRelation relation({SQL_INTEGER}, {{TestCell::Int32(1)}}, {0});
    InMemJoinUnit unit(&relation);
    relation.Open(ETRelationalExpr::Context());
    ASSERT_TRUE(relation.Move(Next()));
    EXPECT_FALSE(unit.CanAppendRow());
    const auto raised = FerrowTest::Raised([&] { unit.AppendRow(&relation); });
    ASSERT_TRUE(raised.has_value());
    EXPECT_NE(std::string::npos, FerrowTest::Parameters(*raised).find("AppendRow"));
    relation.Close();
}

TEST_F(JoinUnitTest, LongValuesAreCachedAndReadInPiecesAndNullsStayNull)
{
    std::string text(100000, 'x');
    // The letters repeat every 23 bytes, and 30000 is not a multiple of 23 (the remainder is 8). A
    // piece read again or skipped would therefore shift the pattern and show in the comparison.
    for (size_t i = 0; i < text.size(); ++i)
    {
        text[i] = static_cast<char>('a' + i % 23);
    }
    DescribedRelation relation({SQL_INTEGER, SQL_LONGVARCHAR},
                               {{TestCell::Int32(1), TestCell::Text(text)}, {TestCell::Int32(2), TestCell::Null()}},
                               {0, 1});
    InMemJoinUnit unit(&relation);
    // The cache's piece is owed before the block gets anything.
    EXPECT_EQ(-65532, unit.GetMemoryBalance());
    Fill(unit, relation);
    ASSERT_TRUE(unit.MoveToNextRow());
    ETDataRequest piece(SQL_LONGVARCHAR, false);
    piece.SetMaxSize(30000);
    std::string read;
    bool hasMore = true;
    // With at most 30000 bytes a piece, 100000 bytes take at least four reads. The offset advances
    // by the length received, not the length asked for, so a shorter piece leaves no gap.
    while (hasMore)
    {
        hasMore = unit.RetrieveData(1, piece);
        read.append(static_cast<const char*>(piece.GetSqlData()->GetBuffer()), piece.GetSqlData()->GetLength());
        piece.SetOffset(piece.GetOffset() + piece.GetSqlData()->GetLength());
    }
    // Comparing to a bool keeps a failure from printing two strings of 100000 characters.
    EXPECT_TRUE(text == read);
    ASSERT_TRUE(unit.MoveToNextRow());
    // The request is reused and its offset stands at 100000 after the loop, so it goes back to the
    // start for the next row's value.
    piece.SetOffset(0);
    EXPECT_FALSE(unit.RetrieveData(1, piece));
    EXPECT_TRUE(piece.GetSqlData()->IsNull());
}

TEST_F(JoinUnitTest, AssignedMemoryPaysTheLongDataDebtFirst)
{
    DescribedRelation relation({SQL_LONGVARBINARY}, {}, {0});
    InMemJoinUnit unit(&relation);
    ASSERT_EQ(-65532, unit.GetMemoryBalance());
    unit.AssignMemory(0);
    EXPECT_EQ(-65532, unit.GetMemoryBalance());
    // A grant goes to the debt until it is paid, and only the rest raises the block's limit. Here
    // 65532 - 60000 leaves 5532 owed and a limit of 0; the next 6000 pay that and leave 468; the
    // last 1000 go to the block whole, giving 1468.
    unit.AssignMemory(60000);
    EXPECT_EQ(-5532, unit.GetMemoryBalance());
    EXPECT_EQ(0u, unit.GetMemLimit());
    unit.AssignMemory(6000);
    EXPECT_EQ(0, unit.GetMemoryBalance());
    EXPECT_EQ(468u, unit.GetMemLimit());
    unit.AssignMemory(1000);
    EXPECT_EQ(1468u, unit.GetMemLimit());
    unit.RecycleMemory();
    EXPECT_EQ(0u, unit.GetMemLimit());
}

// AssignMemory returns what the unit took, so the caller can hand the rest elsewhere. A unit that
// does not track takes nothing and raises an exception when asked about matches. A tracking one
// takes its single page of 4096 bytes and no more: 4000, then 96, then 0.
TEST_F(JoinUnitTest, AMasterUnitTracksOnlyWhenAskedAndTakesNoMoreThanItsPage)
{
    FerrowTest::TestMemoryContext memory;
    const std::atomic<bool> isCanceled{false};
    DescribedRelation relation({SQL_INTEGER}, {{TestCell::Int32(1)}, {TestCell::Int32(2)}});
    RelationWrapperJoinUnit plain(memory, &relation, false, isCanceled);
    EXPECT_EQ(0u, plain.GetRequiredMemory());
    EXPECT_EQ(0u, plain.AssignMemory(100));
    EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidArgumentException>([&] { plain.IsCurRowUnmatched(); }));

    RelationWrapperJoinUnit tracking(memory, &relation, true, isCanceled);
    EXPECT_EQ(RelationWrapperJoinUnit::TRACKING_MEMORY, tracking.GetRequiredMemory());
    EXPECT_EQ(4000u, tracking.AssignMemory(4000));
    EXPECT_EQ(96u, tracking.AssignMemory(4000));
    EXPECT_EQ(0u, tracking.AssignMemory(4000));
    // Copied once: the relation is closed, the scans read the copy, and the
    // matched rows are remembered from scan to scan.
    tracking.OpenRelation();
    EXPECT_FALSE(relation.IsOpen());
    for (int scan = 0; scan < 2; ++scan)
    {
        SCOPED_TRACE(scan);
        std::vector<bool> unmatched;
        while (tracking.MoveToNextRow())
        {
            // The state is read before Match marks the row, so the first scan sees both rows
            // unmatched. The second scan sees {true, false}, because ResetRelation rewinds the
            // rows but keeps the bits.
            unmatched.push_back(tracking.IsCurRowUnmatched());
            if (0 == scan && 2 == unmatched.size())
            {
                tracking.Match();
            }
        }
        EXPECT_EQ(std::vector<bool>({true, 0 == scan}), unmatched);
        tracking.ResetRelation();
    }
    tracking.CloseRelation();
}

// One bit stands for one row, so a page of 4096 bytes covers 32768 rows: row 40000 is on page 1,
// row 98305 on page 3 and row 163840 is the first of page 5. One page is held at a time, and
// moving to another writes a changed page out first.
TEST_F(JoinUnitTest, TheTrackerWritesEarlierPagesBeforeLaterOnesAndReadsNothingUnwritten)
{
    FileRowTracker tracker(4096);
    // Row 40,000 lies on page 1: page 0, untouched, goes to the file first.
    tracker.Set(40000);
    EXPECT_TRUE(tracker.HasFile());
    EXPECT_EQ(0, tracker.GetLastWrittenPage());
    EXPECT_TRUE(tracker.IsSet(40000));
    EXPECT_FALSE(tracker.IsSet(39999));
    // Page 3 was never written: no read, and the file stays as it was.
    EXPECT_FALSE(tracker.IsSet(3 * 4096 * 8 + 1));
    EXPECT_EQ(0, tracker.GetLastWrittenPage());
    // Reading page 0 back writes page 1 first.
    EXPECT_FALSE(tracker.IsSet(5));
    EXPECT_EQ(1, tracker.GetLastWrittenPage());
    // Row 7 is set on page 0, then page 1 is read and page 0 again. The bit survives only if the
    // changed page 0 was written back over its earlier copy.
    tracker.Set(7);
    EXPECT_TRUE(tracker.IsSet(40000));
    EXPECT_TRUE(tracker.IsSet(7));
    // A page far ahead: the pages between are written zeroed.
    tracker.Set(5 * 4096 * 8);
    EXPECT_EQ(4, tracker.GetLastWrittenPage());
    EXPECT_FALSE(tracker.IsSet(3 * 4096 * 8 + 1));
    EXPECT_TRUE(tracker.IsSet(7));
    EXPECT_TRUE(tracker.IsSet(5 * 4096 * 8));

    tracker.Reset();
    EXPECT_FALSE(tracker.IsSet(7));
    EXPECT_FALSE(tracker.IsSet(40000));
    tracker.Close();
    EXPECT_FALSE(tracker.HasFile());

    // Asking about row 100000, on page 3, of a tracker without any set row answers false and
    // creates no file.
    FileRowTracker untouched(4096);
    EXPECT_FALSE(untouched.IsSet(100000));
    EXPECT_FALSE(untouched.HasFile());
}

} // namespace
