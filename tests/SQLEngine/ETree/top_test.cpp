// TOP n, TOP p PERCENT and a row count after a skip count over a relation of
// counted rows, the bounds read from value nodes.
#include "relational_testing.h"

#include "SQLEngine/ETree/Relational/ETTop.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace RelationalTesting;

// Wraps one cell in a value node. ProbeValue takes a list of cells, so a test that needs a bound
// to change between reads builds the node itself with two cells.
SharedPtr<ETValueExpr> Bound(TestCell in_cell)
{
    return SharedPtr<ETValueExpr>(new ProbeValue({std::move(in_cell)}));
}

// Each helper call builds a new relation and hands it to the ETTop it returns, which owns it from
// then on. m_input is only a borrowed pointer into that tree: it serves to set up the relation
// before Open and to inspect it afterwards, and it is valid no longer than the returned ETTop.
class TopTest : public RelationalOperatorTest
{
protected:
    // TOP over the rows 1..n of a fresh relation (kept in m_input).
    AutoPtr<ETTop> Top(int32_t in_rows, TestCell in_count, bool in_isPercent = false)
    {
        m_input = new FakeRelation({SQL_INTEGER}, Counting(in_rows));
        return AutoPtr<ETTop>(
            new ETTop(m_statement, AutoPtr<ETRelationalExpr>(m_input), Bound(std::move(in_count)), in_isPercent));
    }
    // Uses the constructor that takes two value nodes, skip first and count second. Swapping them
    // would still compile, because both are value expressions.
    AutoPtr<ETTop> SkipTop(int32_t in_rows, TestCell in_skip, TestCell in_count)
    {
        m_input = new FakeRelation({SQL_INTEGER}, Counting(in_rows));
        return AutoPtr<ETTop>(new ETTop(m_statement, AutoPtr<ETRelationalExpr>(m_input), Bound(std::move(in_skip)),
                                        Bound(std::move(in_count))));
    }

    // Borrowed from the latest ETTop built. A second call to a helper redirects it to the new
    // relation even while the older ETTop is still alive.
    FakeRelation* m_input = nullptr;
};

TEST_F(TopTest, TheWindowHoldsTheRowsItsBoundsSay)
{
    struct Case
    {
        const char* m_name;
        int32_t m_rows;
        // Without a value the case runs through Top, otherwise through SkipTop, where m_isPercent
        // has no effect.
        std::optional<int64_t> m_skip;
        TestCell m_count;
        bool m_isPercent;
        ETRelationalExpr::Context m_context;
        std::vector<std::string> m_expected;
        // The row limit the operand is opened with; none for a percentage.
        std::optional<uint64_t> m_operandLimit;
        // Moves of the operand once the window is read.
        size_t m_operandMoves;
    };
    const ETRelationalExpr::Context unlimited;
    // Skip 2 and count 3 open the operand with the limit 2 + 3 = 5. Over 4 rows that takes five
    // moves: two skipped, two delivered and one that finds the end. TOP 3 of 5 stops after three
    // moves, as the window is full without asking the operand again. 10 % of 25 is 2.5 and gives 2
    // rows. The last case adds 2^63 - 1 twice, which is 2^64 - 2 and fits only an unsigned sum.
    const std::vector<Case> cases = {
        {"TOP 0", 5, std::nullopt, TestCell::Of<int64_t>(0), false, unlimited, {}, 0, 0},
        {"TOP 3 of 5", 5, std::nullopt, TestCell::Of<int64_t>(3), false, unlimited, {"1", "2", "3"}, 3, 3},
        {"skip 2, 3 of 4", 4, 2, TestCell::Of<int64_t>(3), false, unlimited, {"3", "4"}, 5, 5},
        {"skip 2, 3 of 1", 1, 2, TestCell::Of<int64_t>(3), false, unlimited, {}, 5, 2},
        {"10 % of 25", 25, std::nullopt, TestCell::Of(10.0), true, unlimited, {"1", "2"}, std::nullopt, 2},
        {"0 % of 25", 25, std::nullopt, TestCell::Of(0.0), true, unlimited, {}, std::nullopt, 0},
        {"100 % of 7", 7, std::nullopt, TestCell::Of(100.0), true, unlimited,
         {"1", "2", "3", "4", "5", "6", "7"}, std::nullopt, 7},
        {"TOP 5 under a limit of 2", 9, std::nullopt, TestCell::Of<int64_t>(5),
         false, ETRelationalExpr::Context(Tavro::DSI::DSI_FORWARD_ONLY, 2, true),
         {"1", "2", "3", "4", "5"}, 2, 5},
        {"a skip and count near 2^63 each", 3, INT64_MAX, TestCell::Of<int64_t>(INT64_MAX), false, unlimited, {},
         UINT64_MAX - 1, 4},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.m_name);
        AutoPtr<ETTop> top = testCase.m_skip
                                 ? SkipTop(testCase.m_rows, TestCell::Of<int64_t>(*testCase.m_skip), testCase.m_count)
                                 : Top(testCase.m_rows, testCase.m_count, testCase.m_isPercent);
        // The context's own limit reaches the operand when it is the smaller one: min(2, 5) = 2 in
        // the limited case. FakeRelation still hands out more rows, and the window passes on all
        // five, so a context limit is a hint to the operand and does not cut the window.
        top->Open(testCase.m_context);
        EXPECT_TRUE(top->IsOpen());
        EXPECT_EQ(testCase.m_operandLimit.has_value(), m_input->m_openedWith.m_hasRowLimit);
        // The limit's value is compared only where one is expected, since a percentage case has no
        // number to compare with.
        if (testCase.m_operandLimit)
        {
            EXPECT_EQ(*testCase.m_operandLimit, m_input->m_openedWith.m_rowLimit);
        }
        EXPECT_EQ(testCase.m_expected, FirstColumn(*top));
        // Checked before the extra move below, so the number covers just the reading of the window
        // up to its end.
        EXPECT_EQ(testCase.m_operandMoves, m_input->m_moveCount);
        // A window read to its end keeps answering false.
        EXPECT_FALSE(top->Move(Next()));
        top->Close();
        EXPECT_FALSE(top->IsOpen());
    }
}

// The count is what remains of the operand's count after the skip, capped by the bound. For skip
// 8, count 3 and 10 rows, 2 remain; for skip 12 the answer is 0 rather than a wrapped difference.
// In the last case 2^64 - 2 less 2^63 - 1 leaves 2^63 - 1, exactly the bound.
TEST_F(TopTest, TheRowCountIsTheWindowOfTheOperandsCount)
{
    struct Case
    {
        std::optional<int64_t> m_skip;
        int64_t m_count;
        uint64_t m_operandCount;
        uint64_t m_expected;
    };
    for (const Case& testCase : std::vector<Case>{{std::nullopt, 3, 10, 3},
                                                  {8, 3, 10, 2},
                                                  {12, 3, 10, 0},
                                                  {INT64_MAX, INT64_MAX, UINT64_MAX - 1, UINT64_MAX - 1 - INT64_MAX}})
    {
        SCOPED_TRACE(testCase.m_count);
        AutoPtr<ETTop> top = testCase.m_skip ? SkipTop(10, TestCell::Of<int64_t>(*testCase.m_skip),
                                                       TestCell::Of<int64_t>(testCase.m_count))
                                             : Top(10, TestCell::Of<int64_t>(testCase.m_count));
        // Replaces the count the relation reports, so the huge case needs no rows. It has to go
        // through m_input because the ETTop already owns the relation.
        m_input->m_reportedRowCount = testCase.m_operandCount;
        top->Open(ETRelationalExpr::Context());
        uint64_t count = 0;
        EXPECT_TRUE(top->GetRowCount(count));
        EXPECT_EQ(testCase.m_expected, count);
    }
    AutoPtr<ETTop> top = Top(10, TestCell::Of<int64_t>(3));
    // An operand that does not know its count makes the window's count unknown as well, even
    // though the bound 3 is known.
    m_input->m_isRowCountKnown = false;
    top->Open(ETRelationalExpr::Context());
    uint64_t count = 0;
    EXPECT_FALSE(top->GetRowCount(count));
}

// NULL and negative bounds are refused instead of read as huge counts; a
// bound that fails is reported as the TOP error with the failure.
TEST_F(TopTest, BoundsThatAreNotCountsAreRefused)
{
    struct Case
    {
        const char* m_name;
        std::optional<TestCell> m_skip;
        TestCell m_count;
        bool m_isPercent;
        // The expected text carries the message key and then the refused bound, written as NULL
        // when the cell is null.
        std::string m_error;
    };
    const std::vector<Case> cases = {
        {"NULL count", std::nullopt, TestCell::Null(), false, "4|InvalidValueForTopN|NULL"},
        {"negative count", std::nullopt, TestCell::Of<int64_t>(-1), false, "4|InvalidValueForTopN|-1"},
        {"NULL skip", TestCell::Null(), TestCell::Of<int64_t>(3), false, "4|InvalidValueForTopN|NULL"},
        {"negative skip", TestCell::Of<int64_t>(-5), TestCell::Of<int64_t>(3), false, "4|InvalidValueForTopN|-5"},
        {"NULL percentage", std::nullopt, TestCell::Null(), true, "4|InvalidValueForTopPercent|NULL"},
        {"100.5 %", std::nullopt, TestCell::Of(100.5), true, "4|InvalidValueForTopPercent|100.5"},
        {"-1 %", std::nullopt, TestCell::Of(-1.0), true, "4|InvalidValueForTopPercent|-1"},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.m_name);
        AutoPtr<ETTop> top = testCase.m_skip ? SkipTop(5, *testCase.m_skip, testCase.m_count)
                                             : Top(5, testCase.m_count, testCase.m_isPercent);
        EXPECT_EQ(testCase.m_error, FerrowTest::RaisedErrorText([&] { top->Open(ETRelationalExpr::Context()); }));
        // The bounds are read and checked before the operand is opened, so a refused bound leaves
        // the operand untouched.
        EXPECT_EQ(0u, m_input->m_openCount);
    }
    for (const bool isPercent : {false, true})
    {
        // Here the bound's node itself fails when it is read. Only the key is compared, and it
        // follows the kind of TOP.
        AutoPtr<ETTop> top = Top(5, TestCell::Failure(), isPercent);
        EXPECT_EQ(isPercent ? "InvalidValueForTopPercent" : "InvalidValueForTopN",
                  FerrowTest::RaisedKey([&] { top->Open(ETRelationalExpr::Context()); }));
    }
    // A missing value node is refused by the constructor already, before there is anything to
    // open. The first call lacks the count, the second has a count but lacks the skip.
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Relational/ETTop.cpp", [&] {
        ETTop(m_statement, AutoPtr<ETRelationalExpr>(new FakeRelation({SQL_INTEGER}, {})), SharedPtr<ETValueExpr>(),
              false);
    }));
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Relational/ETTop.cpp", [&] {
        ETTop(m_statement, AutoPtr<ETRelationalExpr>(new FakeRelation({SQL_INTEGER}, {})), SharedPtr<ETValueExpr>(),
              Bound(TestCell::Of<int64_t>(1)));
    }));
}

// The usual TOP p PERCENT ... ORDER BY has a sort below, which knows its
// size only once opened: the operand is opened first, without a limit.
TEST_F(TopTest, APercentageOfAnOperandThatCountsOnceOpenIsTakenAfterOpening)
{
    // 40 % of 5 rows is 2.
    AutoPtr<ETTop> top = Top(5, TestCell::Of(40.0), true);
    m_input->m_isRowCountKnownOnlyOpen = true;
    // The context allows one row, yet no limit is passed down: the percentage needs the count of
    // the whole operand. Both rows of the window come out all the same.
    top->Open(ETRelationalExpr::Context(Tavro::DSI::DSI_FORWARD_ONLY, 1, true));
    EXPECT_FALSE(m_input->m_openedWith.m_hasRowLimit);
    EXPECT_EQ((std::vector<std::string>{"1", "2"}), FirstColumn(*top));

    AutoPtr<ETTop> unknown = Top(5, TestCell::Of(40.0), true);
    // m_input now means the second relation. With no count before or after opening there is
    // nothing to take 40 % of, so Open fails.
    m_input->m_isRowCountKnown = false;
    EXPECT_EQ("TopPercentCantComputeRowCount",
              FerrowTest::RaisedKey([&] { unknown->Open(ETRelationalExpr::Context()); }));
}

TEST_F(TopTest, ResetKeepsTheBoundsAndEveryDirectionButLastIsServed)
{
    // The count's node would give 4 the second time; Reset does not read it.
    m_input = new FakeRelation({SQL_INTEGER}, Counting(6));
    ETTop top(m_statement, AutoPtr<ETRelationalExpr>(m_input), Bound(TestCell::Of<int64_t>(1)),
              SharedPtr<ETValueExpr>(new ProbeValue({TestCell::Of<int64_t>(3), TestCell::Of<int64_t>(4)})));
    EXPECT_EQ(ET_NT_RX_TOP, top.GetNodeType());
    EXPECT_EQ("ETTop", top.GetLogString().GetAsUTF8());
    top.Open(ETRelationalExpr::Context());
    EXPECT_EQ((std::vector<std::string>{"2", "3", "4"}), FirstColumn(top));
    top.Reset();
    // Reading the count again would have given 4 and a fourth row, "5".
    EXPECT_EQ((std::vector<std::string>{"2", "3", "4"}), FirstColumn(top));

    // The window is operand rows 2 to 4.
    const auto at = [&](Tavro::DSI::DSIDirection in_direction, int64_t in_offset) {
        if (!top.Move(ETMoveRequest(in_direction, in_offset)))
        {
            return std::string("none");
        }
        ETDataRequest value(SQL_INTEGER, false);
        top.RetrieveData(0, value);
        return std::to_string(*static_cast<int32_t*>(value.GetSqlData()->GetBuffer()));
    };
    // Absolute positions count operand rows, not window rows: 1 lies in the skipped part, 4 is the
    // last row of the window and 5 is past it.
    EXPECT_EQ("none", at(Tavro::DSI::DSI_DIR_ABSOLUTE, 1));
    EXPECT_EQ("4", at(Tavro::DSI::DSI_DIR_ABSOLUTE, 4));
    EXPECT_EQ("none", at(Tavro::DSI::DSI_DIR_ABSOLUTE, 5));
    // Gives 3, so the refused move to 5 left the cursor on row 4.
    EXPECT_EQ("3", at(Tavro::DSI::DSI_DIR_PRIOR, 1));
    EXPECT_EQ("2", at(Tavro::DSI::DSI_DIR_RELATIVE, -1));
    EXPECT_EQ("none", at(Tavro::DSI::DSI_DIR_RELATIVE, -1));
    // Gives 3 because the refused step back left the cursor on row 2.
    EXPECT_EQ("3", at(Tavro::DSI::DSI_DIR_RELATIVE, 1));
    // From row 3 this offset would exceed the signed 64-bit range. The move has to be refused
    // rather than wrap round into the window.
    EXPECT_EQ("none", at(Tavro::DSI::DSI_DIR_RELATIVE, INT64_MAX));
    // A first move ignores the skip.
    EXPECT_EQ("1", at(Tavro::DSI::DSI_DIR_FIRST, 0));
    // The second direction is a bare number cast to the enumeration. It is refused with the same
    // error as a last move.
    for (const auto direction : {Tavro::DSI::DSI_DIR_LAST, static_cast<Tavro::DSI::DSIDirection>(5)})
    {
        EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Relational/ETTop.cpp",
                                   [&] { top.Move(ETMoveRequest(direction, 0)); }));
    }
    top.Close();
    // Opening again, unlike Reset, reads the bounds anew: the count's node now gives 4, so the
    // window grows to rows 2 to 5.
    top.Open(ETRelationalExpr::Context());
    EXPECT_EQ((std::vector<std::string>{"2", "3", "4", "5"}), FirstColumn(top));
}

} // namespace
