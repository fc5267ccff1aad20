// The nested-loop joins over relations of typed rows: the rows of the five
// joins for empty operands, NULL keys (an UNKNOWN condition), a left row
// matching several right rows; the right outer join's column order; the full
// outer join's unmatched right rows past its first reservation and across a
// Reset; row counts, data-needed answers and bookmarks of both parts.
#include "JoinAlgorithms/join_testing.h"

#include "SQLEngine/ETree/Relational/ETCrossJoin.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace JoinTesting;
using FerrowTest::OracleRow;
using FerrowTest::OracleRows;

// The enumerators' values index NAMES in NameOf and TYPES in JoinNodeTest::Join, so a new or moved
// enumerator needs the same change in both arrays.
enum class JoinKind
{
    CROSS,
    INNER,
    LEFT,
    RIGHT,
    FULL
};

const char* NameOf(JoinKind in_kind)
{
    static const char* const NAMES[] = {"cross", "inner", "left", "right", "full"};
    return NAMES[static_cast<int>(in_kind)];
}

// Two INTEGER columns: key, tag; INT32_MIN is NULL.
std::vector<FakeRelation::Row> KeyTagRows(const std::vector<std::pair<int32_t, int32_t>>& in_rows)
{
    // Only the key is tested for the NULL marker: {INT32_MIN, 3} becomes the row NULL, 3, while a
    // tag of INT32_MIN would stay an ordinary integer.
    std::vector<FakeRelation::Row> rows;
    for (const auto& row : in_rows)
    {
        rows.push_back({INT32_MIN == row.first ? TestCell::Null() : TestCell::Int32(row.first),
                        TestCell::Int32(row.second)});
    }
    return rows;
}

const std::vector<int16_t> KEY_TAG = {SQL_INTEGER, SQL_INTEGER};
// The row of a join of two KEY_TAG relations: left key, left tag, right key, right tag.
const std::vector<int16_t> FOUR_INTS = {SQL_INTEGER, SQL_INTEGER, SQL_INTEGER, SQL_INTEGER};

// A relation that answers GetDataNeeded from a set of columns.
class NeedingRelation : public FakeRelation
{
public:
    // The relation has no rows, since only its answers about columns are of interest. A column
    // outside the set, even one past the row, is answered with false and not refused.
    NeedingRelation(const std::vector<int16_t>& in_types, std::set<uint16_t> in_needed)
        : FakeRelation(in_types, {}), m_needed(std::move(in_needed))
    {
    }
    bool GetDataNeeded(uint16_t in_column) override { return 0 != m_needed.count(in_column); }

private:
    std::set<uint16_t> m_needed;
};

// Builds joins of any kind from raw relations, so that a test can keep a pointer to an operand, or
// to its condition, and inspect or change it while the join owns it.
class JoinNodeTest : public RelationalOperatorTest
{
protected:
    // The join of the two relations (taken over); the condition, for all but
    // the cross join, is left.key = right.key unless one is given.
    AutoPtr<ETRelationalExpr> Join(JoinKind in_kind, FakeRelation* in_left, FakeRelation* in_right,
                                   AutoPtr<ETBooleanExpr> in_condition = AutoPtr<ETBooleanExpr>())
    {
        // Ownership is taken before anything else can throw. The raw pointers stay usable below,
        // because the relations live on inside these holders and later inside the join.
        AutoPtr<ETRelationalExpr> left(in_left);
        AutoPtr<ETRelationalExpr> right(in_right);
        // The cross join takes no condition; one passed by a test that loops over the kinds is
        // simply dropped with the parameter.
        if (JoinKind::CROSS == in_kind)
        {
            return AutoPtr<ETRelationalExpr>(new ETCrossJoin(std::move(left), std::move(right)));
        }
        if (in_condition.IsNull())
        {
            // Column 0 is the key on both sides, so relations of a single INTEGER column work with
            // the default condition too.
            in_condition = FerrowTest::CompareColumns(in_left, 0, in_right, 0, SQL_INTEGER, SE_COMP_EQ, m_functors);
        }
        // The first entry only keeps the indexes in step with JoinKind: CROSS has already returned
        // above and never reads it.
        static const AEJoinType TYPES[] = {AE_INNER_JOIN, AE_INNER_JOIN, AE_LEFT_OUTER_JOIN, AE_RIGHT_OUTER_JOIN,
                                           AE_FULL_OUTER_JOIN};
        return NestedLoopJoin(TYPES[static_cast<int>(in_kind)], std::move(left), std::move(right),
                              std::move(in_condition));
    }

    // The types must describe the join's whole output row, so a join of other than two plus two
    // INTEGER columns has to pass its own list.
    static OracleRows Run(ETRelationalExpr& io_join, const std::vector<int16_t>& in_types = FOUR_INTS)
    {
        return RunToEnd(io_join, in_types);
    }
};

// The INTEGER cells of the relation's current row.
OracleRow CurrentRow(ETRelationalExpr& io_relation)
{
    OracleRow row;
    // One request serves all columns of the row, which is why its state has to be put back before
    // every read.
    ETDataRequest request(SQL_INTEGER, false);
    for (uint16_t column = 0; column < io_relation.GetColumnCount(); ++column)
    {
        // Clears the NULL flag left by the previous column; otherwise a value following a NULL
        // could be reported as NULL as well.
        request.GetSqlData()->SetNull(false);
        io_relation.RetrieveData(column, request);
        // The buffer is read only for a cell that is not NULL; 4 is the byte length of an INTEGER.
        row.push_back(request.GetSqlData()->IsNull()
                          ? std::string("NULL")
                          : FerrowTest::OracleTextOf(SQL_INTEGER, request.GetSqlData()->GetBuffer(), 4));
    }
    return row;
}

// Lets the expected rows be written as plain lists of cell texts, with NULL spelled as the text
// "NULL", just as CurrentRow gives it.
OracleRow R(std::initializer_list<const char*> in_cells)
{
    return OracleRow(in_cells.begin(), in_cells.end());
}

TEST_F(JoinNodeTest, EachJoinGivesItsRowsLeftMajor)
{
    // Expected rows per join kind. The cross join has no field because its rows are computed from
    // the operands in the loop below.
    struct Case
    {
        const char* m_name;
        std::vector<std::pair<int32_t, int32_t>> m_left;
        std::vector<std::pair<int32_t, int32_t>> m_right;
        OracleRows m_inner;
        OracleRows m_left_outer;
        OracleRows m_right_outer;
        OracleRows m_full_outer;
    };
    const int32_t N = INT32_MIN;
    // In the third case the left outer join adds tags 2 and 3 to the inner rows. The right outer
    // join follows the right operand's order, so its right tags run 10, 30, 11, 40. The full outer
    // join gives the left outer join's rows first and then the unmatched right rows 30 and 40.
    const std::vector<Case> cases = {
        {"empty left", {}, {{1, 10}, {2, 20}}, {}, {},
         {R({"NULL", "NULL", "1", "10"}), R({"NULL", "NULL", "2", "20"})},
         {R({"NULL", "NULL", "1", "10"}), R({"NULL", "NULL", "2", "20"})}},
        {"empty right", {{1, 1}, {2, 2}}, {}, {},
         {R({"1", "1", "NULL", "NULL"}), R({"2", "2", "NULL", "NULL"})},
         {},
         {R({"1", "1", "NULL", "NULL"}), R({"2", "2", "NULL", "NULL"})}},
        // Left key 1 matches two right rows and is never NULL-extended; the
        // NULL keys compare UNKNOWN with everything and join nothing.
        {"several matches and NULL keys",
         {{1, 1}, {2, 2}, {N, 3}},
         {{1, 10}, {3, 30}, {1, 11}, {N, 40}},
         {R({"1", "1", "1", "10"}), R({"1", "1", "1", "11"})},
         {R({"1", "1", "1", "10"}), R({"1", "1", "1", "11"}), R({"2", "2", "NULL", "NULL"}),
          R({"NULL", "3", "NULL", "NULL"})},
         {R({"1", "1", "1", "10"}), R({"NULL", "NULL", "3", "30"}), R({"1", "1", "1", "11"}),
          R({"NULL", "NULL", "NULL", "40"})},
         {R({"1", "1", "1", "10"}), R({"1", "1", "1", "11"}), R({"2", "2", "NULL", "NULL"}),
          R({"NULL", "3", "NULL", "NULL"}), R({"NULL", "NULL", "3", "30"}), R({"NULL", "NULL", "NULL", "40"})}},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.m_name);
        // The left loop is the outer one, which gives the left-major order: the third case yields
        // 3 x 4 = 12 rows, starting with left tag 1 against right tags 10, 30, 11 and 40. An empty
        // operand yields none.
        OracleRows cross;
        for (const auto& left : testCase.m_left)
        {
            for (const auto& right : testCase.m_right)
            {
                const auto text = [](int32_t in_value) {
                    return INT32_MIN == in_value ? std::string("NULL") : std::to_string(in_value);
                };
                cross.push_back({text(left.first), text(left.second), text(right.first), text(right.second)});
            }
        }
        // The entries point into testCase and the local cross, both of which outlive this vector.
        const std::vector<std::pair<JoinKind, const OracleRows*>> expected = {
            {JoinKind::CROSS, &cross},
            {JoinKind::INNER, &testCase.m_inner},
            {JoinKind::LEFT, &testCase.m_left_outer},
            {JoinKind::RIGHT, &testCase.m_right_outer},
            {JoinKind::FULL, &testCase.m_full_outer}};
        for (const auto& kindAndRows : expected)
        {
            SCOPED_TRACE(NameOf(kindAndRows.first));
            // A join takes its operands over, so every kind needs relations of its own.
            AutoPtr<ETRelationalExpr> join =
                Join(kindAndRows.first, new FakeRelation(KEY_TAG, KeyTagRows(testCase.m_left)),
                     new FakeRelation(KEY_TAG, KeyTagRows(testCase.m_right)));
            EXPECT_EQ("", FerrowTest::DescribeDifference(Run(*join), *kindAndRows.second, true));
        }
    }
}

TEST_F(JoinNodeTest, ALeftRowWhosePairsAreAllUnknownIsNullExtended)
{
    for (const JoinKind kind : {JoinKind::LEFT, JoinKind::RIGHT, JoinKind::FULL})
    {
        SCOPED_TRACE(NameOf(kind));
        // The keys are equal on purpose: a join that looked at them instead of the condition would
        // give a matched row. UNKNOWN has to count as no match, just like FALSE.
        AutoPtr<ETRelationalExpr> join =
            Join(kind, new FakeRelation(KEY_TAG, KeyTagRows({{1, 1}})), new FakeRelation(KEY_TAG, KeyTagRows({{1, 10}})),
                 AutoPtr<ETBooleanExpr>(new FixedCondition(Tavro::SQLEngine::ET_UNKNOWN)));
        const OracleRows leftExtended = {R({"1", "1", "NULL", "NULL"})};
        const OracleRows rightExtended = {R({"NULL", "NULL", "1", "10"})};
        // The right outer join extends the right row, the other two the left row.
        OracleRows expected = (JoinKind::RIGHT == kind) ? rightExtended : leftExtended;
        if (JoinKind::FULL == kind)
        {
            // The full outer join finds the right row unmatched only after the left operand is
            // exhausted, so that row comes last.
            expected.push_back(rightExtended[0]);
        }
        EXPECT_EQ("", FerrowTest::DescribeDifference(Run(*join), expected, true));
    }
}

TEST_F(JoinNodeTest, TheRightOuterJoinMapsColumnsBackToTheQueryOrder)
{
    // The query's left operand has three columns, its right one two: the
    // first three output columns are the left's, and their NULLs extend.
    AutoPtr<ETRelationalExpr> join =
        Join(JoinKind::RIGHT,
             new FakeRelation({SQL_INTEGER, SQL_INTEGER, SQL_INTEGER},
                              {{TestCell::Int32(2), TestCell::Int32(21), TestCell::Int32(22)}}),
             new FakeRelation(KEY_TAG, KeyTagRows({{1, 10}, {2, 20}})));
    // Operands of different widths (3 + 2) expose a wrong mapping that two operands of equal width
    // could hide.
    EXPECT_EQ(5, join->GetColumnCount());
    // Right key 1 finds no partner and gets three NULLs in front; right key 2 joins the left row
    // 2, 21, 22. The rows follow the right operand, the columns the query.
    EXPECT_EQ("", FerrowTest::DescribeDifference(
                      Run(*join, {SQL_INTEGER, SQL_INTEGER, SQL_INTEGER, SQL_INTEGER, SQL_INTEGER}),
                      {R({"NULL", "NULL", "NULL", "1", "10"}), R({"2", "21", "22", "2", "20"})}, true));

    // Each operand needs one column, at different positions, so that an answer taken from the
    // wrong operand or with the wrong offset shows up.
    AutoPtr<ETRelationalExpr> needing(new ETRightOuterJoin(
        AutoPtr<ETRelationalExpr>(new NeedingRelation({SQL_INTEGER, SQL_INTEGER, SQL_INTEGER}, {1})),
        AutoPtr<ETRelationalExpr>(new NeedingRelation(KEY_TAG, {0})),
        AutoPtr<ETBooleanExpr>(new FixedCondition(Tavro::SQLEngine::ET_TRUE))));
    std::vector<bool> needed;
    for (uint16_t column = 0; column < 5; ++column)
    {
        needed.push_back(needing->GetDataNeeded(column));
    }
    // Column 1 is the left operand's column 1, and column 3 is the right operand's column 0 behind
    // the three left ones (3 + 0).
    EXPECT_EQ(std::vector<bool>({false, true, false, true, false}), needed);
}

TEST_F(JoinNodeTest, DataNeededPastTheRowIsRefused)
{
    for (const JoinKind kind : {JoinKind::CROSS, JoinKind::INNER, JoinKind::LEFT, JoinKind::RIGHT, JoinKind::FULL})
    {
        SCOPED_TRACE(NameOf(kind));
        AutoPtr<ETRelationalExpr> join = Join(kind, new FakeRelation({SQL_INTEGER}, {}),
                                              new FakeRelation(KEY_TAG, {}),
                                              AutoPtr<ETBooleanExpr>(new FixedCondition(Tavro::SQLEngine::ET_TRUE)));
        // The row has 1 + 2 = 3 columns, so 2 is the last valid index and 3 the first one refused.
        EXPECT_TRUE(join->GetDataNeeded(2));
        EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidArgumentException>([&] { join->GetDataNeeded(3); }));
        EXPECT_TRUE(join->IsJoinExpr());
        // The answer must be the node itself; the cast brings both pointers to the same type for
        // the comparison.
        EXPECT_EQ(join.Get(), static_cast<ETRelationalExpr*>(join->GetAsJoin()));
    }
}

TEST_F(JoinNodeTest, AMissingConditionIsRefusedAndTheOperandsGo)
{
    bool isLeftDestroyed = false;
    bool isRightDestroyed = false;
    FakeRelation* left = new FakeRelation({SQL_INTEGER}, {});
    FakeRelation* right = new FakeRelation({SQL_INTEGER}, {});
    // The flags are locals of the test and so can still be read once the relations that set them
    // are gone.
    left->m_isDestroyed = &isLeftDestroyed;
    right->m_isDestroyed = &isRightDestroyed;
    EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidArgumentException>([&] {
        // The braces are needed: with parentheses the line would declare a function. As the
        // constructor throws, no join object ever exists, and the operands must be released by the
        // pointers that were handed over.
        ETInnerJoin join{AutoPtr<ETRelationalExpr>(left), AutoPtr<ETRelationalExpr>(right), AutoPtr<ETBooleanExpr>()};
    }));
    EXPECT_TRUE(isLeftDestroyed);
    EXPECT_TRUE(isRightDestroyed);
}

// The left operand is empty, so all 1500 right rows are unmatched and each must be remembered
// until the end.
TEST_F(JoinNodeTest, TheFullOuterJoinGivesUnmatchedRightRowsPastItsFirstReservation)
{
    std::vector<std::pair<int32_t, int32_t>> rows;
    for (int32_t i = 0; i < 1500; ++i)
    {
        rows.push_back({i, i});
    }
    FakeRelation* right = new FakeRelation(KEY_TAG, KeyTagRows(rows));
    // With no row count to go by, the join cannot size its record of right rows up front and has
    // to extend it while reading.
    right->m_isRowCountKnown = false;
    AutoPtr<ETRelationalExpr> join = Join(JoinKind::FULL, new FakeRelation(KEY_TAG, {}), right);
    const OracleRows result = Run(*join);
    ASSERT_EQ(1500u, result.size());
    // The last row proves that the record reaches index 1499 and that order is kept.
    EXPECT_EQ(R({"NULL", "NULL", "1499", "1499"}), result.back());
}

TEST_F(JoinNodeTest, TheFullOuterJoinReservesNoMoreThanItsCapForAHugeReportedCount)
{
    FakeRelation* right = new FakeRelation(KEY_TAG, KeyTagRows({{1, 10}, {2, 20}}));
    // The relation reports 2^40 rows but holds two; reserving by the report would ask for an
    // enormous block of memory.
    right->m_reportedRowCount = uint64_t(1) << 40;
    AutoPtr<ETRelationalExpr> join = Join(JoinKind::FULL, new FakeRelation(KEY_TAG, KeyTagRows({{2, 2}})), right);
    // The test opens the join itself, instead of using Run, to look at the reservation between
    // opening and the first row.
    join->Open(ETRelationalExpr::Context());
    auto* full = static_cast<ETFullOuterJoin*>(join.Get());
    // The cap bounds only the first reservation; the rows read next show that the result does not
    // depend on the reported count.
    EXPECT_LE(full->GetRightFlagCapacity(), ETFullOuterJoin::LARGEST_FIRST_RESERVATION);
    EXPECT_EQ("", FerrowTest::DescribeDifference(FerrowTest::ReadAllRows(*join, FOUR_INTS),
                                                 {R({"2", "2", "2", "20"}), R({"NULL", "NULL", "1", "10"})}, true));
    join->Close();
}

TEST_F(JoinNodeTest, ASecondExecutionThroughResetReportsOnlyItsOwnUnmatchedRows)
{
    // The join owns the condition; the raw pointer is kept to change its value between the two
    // executions and is valid only while the join lives.
    FixedCondition* condition = new FixedCondition(Tavro::SQLEngine::ET_TRUE);
    AutoPtr<ETRelationalExpr> join =
        Join(JoinKind::FULL, new FakeRelation(KEY_TAG, KeyTagRows({{1, 1}})),
             new FakeRelation(KEY_TAG, KeyTagRows({{7, 70}, {8, 80}})), AutoPtr<ETBooleanExpr>(condition));
    join->Open(ETRelationalExpr::Context());
    EXPECT_EQ("", FerrowTest::DescribeDifference(FerrowTest::ReadAllRows(*join, FOUR_INTS),
                                                 {R({"1", "1", "7", "70"}), R({"1", "1", "8", "80"})}, true));
    // Every right row matched in the first execution; in the second none
    // does, so both come out unmatched.
    condition->m_value = Tavro::SQLEngine::ET_FALSE;
    // The condition is changed before the Reset, so the second execution sees FALSE from its first
    // pair on. Match flags surviving from the first execution would suppress the rows 7, 70 and 8,
    // 80.
    join->Reset();
    EXPECT_EQ("", FerrowTest::DescribeDifference(
                      FerrowTest::ReadAllRows(*join, FOUR_INTS),
                      {R({"1", "1", "NULL", "NULL"}), R({"NULL", "NULL", "7", "70"}), R({"NULL", "NULL", "8", "80"})},
                      true));
    join->Close();
}

// A known count requires two known operand counts whose product fits 64 bits, except that a known
// empty left operand settles the answer as 0 whatever the right one says.
TEST_F(JoinNodeTest, ACrossJoinCountsItsRowsUnlessUnknownOrOverflowing)
{
    struct Case
    {
        const char* m_name;
        uint64_t m_left;
        bool m_isLeftKnown;
        uint64_t m_right;
        bool m_isRightKnown;
        bool m_isKnown;
        uint64_t m_count;
    };
    // The overflow case multiplies 2^33 by 2^31, which is 2^64 and just one more than fits. The
    // largest case is 2^32 x (2^32 - 1) = 2^64 - 2^32, written so that no step of the expression
    // overflows.
    const std::vector<Case> cases = {
        {"product", 3, true, 4, true, true, 12},
        {"empty left", 0, true, 9, false, false, 0},
        {"empty left, right known", 0, true, 9, true, true, 0},
        {"unknown right", 3, true, 4, false, false, 0},
        {"unknown left", 3, false, 4, true, false, 0},
        {"overflow", uint64_t(1) << 33, true, uint64_t(1) << 31, true, false, 0},
        {"largest", uint64_t(1) << 32, true, (uint64_t(1) << 32) - 1, true, true, UINT64_MAX - (uint64_t(1) << 32) + 1},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.m_name);
        FakeRelation* left = new FakeRelation({SQL_INTEGER}, {});
        FakeRelation* right = new FakeRelation({SQL_INTEGER}, {});
        left->m_reportedRowCount = testCase.m_left;
        left->m_isRowCountKnown = testCase.m_isLeftKnown;
        right->m_reportedRowCount = testCase.m_right;
        right->m_isRowCountKnown = testCase.m_isRightKnown;
        AutoPtr<ETRelationalExpr> join = Join(JoinKind::CROSS, left, right);
        // A value that no case expects, so a join that answers true without writing the count is
        // caught.
        uint64_t count = 77;
        EXPECT_EQ(testCase.m_isKnown, join->GetRowCount(count));
        // The count is not checked when the join answers that it is unknown.
        if (testCase.m_isKnown)
        {
            EXPECT_EQ(testCase.m_count, count);
        }
    }
}

TEST_F(JoinNodeTest, BookmarksHoldBothPartsAndTheRightOuterJoinsPutsTheRightOperandFirst)
{
    // The second pair of the inner join: left row 1, right row 2.
    AutoPtr<ETRelationalExpr> inner = Join(JoinKind::INNER, new FakeRelation(KEY_TAG, KeyTagRows({{1, 1}, {2, 2}})),
                                           new FakeRelation(KEY_TAG, KeyTagRows({{2, 20}, {1, 10}, {2, 21}})));
    // Eight bytes for the row number of either operand.
    ASSERT_EQ(16u, inner->GetBookmarkSize());
    inner->Open(ETRelationalExpr::Context());
    // Left row 1 pairs with right row 2, then left row 2 with right row 1; the second Move
    // therefore stands on a pair whose two parts differ, which shows their order.
    ASSERT_TRUE(inner->Move(Next()));
    ASSERT_TRUE(inner->Move(Next()));
    unsigned char bookmark[16];
    inner->GetBookmark(bookmark);
    uint64_t parts[2];
    // Copied because a byte array need not be aligned for 64-bit integers. The parts are row
    // numbers counted from 1.
    std::memcpy(parts, bookmark, sizeof parts);
    EXPECT_EQ(2u, parts[0]);
    EXPECT_EQ(1u, parts[1]);
    // Moves on to the pair with tag 21, so that GotoBookmark really has to go back to the one with
    // tag 20.
    ASSERT_TRUE(inner->Move(Next()));
    ASSERT_TRUE(inner->GotoBookmark(bookmark));
    EXPECT_EQ(R({"2", "2", "2", "20"}), CurrentRow(*inner));
    inner->Close();

    // The right outer join: the query's right row 2 with the query's left
    // row 1; positioning on a pair the condition rejects makes its left
    // columns NULL.
    AutoPtr<ETRelationalExpr> right = Join(JoinKind::RIGHT, new FakeRelation(KEY_TAG, KeyTagRows({{5, 50}, {6, 60}})),
                                           new FakeRelation(KEY_TAG, KeyTagRows({{9, 90}, {5, 51}})));
    ASSERT_EQ(16u, right->GetBookmarkSize());
    right->Open(ETRelationalExpr::Context());
    // The right operand leads: its row 1 (key 9) comes out unmatched, then its row 2 (key 5) with
    // the left row 1. The bookmark's first part is thus the right row number.
    ASSERT_TRUE(right->Move(Next()));
    ASSERT_TRUE(right->Move(Next()));
    right->GetBookmark(bookmark);
    std::memcpy(parts, bookmark, sizeof parts);
    EXPECT_EQ(2u, parts[0]);
    EXPECT_EQ(1u, parts[1]);
    // Names right row 1 and left row 1, whose keys 9 and 5 differ. Positioning still succeeds, and
    // the row reads as the unmatched right row.
    const uint64_t rejected[2] = {1, 1};
    std::memcpy(bookmark, rejected, sizeof rejected);
    ASSERT_TRUE(right->GotoBookmark(bookmark));
    EXPECT_EQ(R({"NULL", "NULL", "9", "90"}), CurrentRow(*right));
    right->Close();

    // One operand without bookmarks leaves the whole join without them: the size is 0, not the
    // other operand's share.
    FakeRelation* unbookmarked = new FakeRelation(KEY_TAG, {});
    unbookmarked->m_bookmarkSize = 0;
    AutoPtr<ETRelationalExpr> none = Join(JoinKind::CROSS, new FakeRelation(KEY_TAG, {}), unbookmarked);
    EXPECT_EQ(0u, none->GetBookmarkSize());
}

TEST_F(JoinNodeTest, OnlyTheLeftOperandHearsThatCachesAreDisabledAndOpensHaveNoRowLimit)
{
    // Counts the calls instead of only noting one, so that a repeated notification would be seen
    // too.
    class DisablingRelation : public FakeRelation
    {
    public:
        using FakeRelation::FakeRelation;
        void DisableCacheSelectivelyInSubtree() override { ++m_disabled; }
        int m_disabled = 0;
    };
    DisablingRelation* left = new DisablingRelation({SQL_INTEGER}, {});
    DisablingRelation* right = new DisablingRelation({SQL_INTEGER}, {});
    AutoPtr<ETRelationalExpr> join = Join(JoinKind::INNER, left, right);
    join->DisableCacheSelectivelyInSubtree();
    EXPECT_EQ(1, left->m_disabled);
    EXPECT_EQ(0, right->m_disabled);
    // A limit on the join's rows says nothing about how many operand rows are needed: five joined
    // rows may take many more input rows when pairs fail the condition. The limit must therefore
    // not reach the operands.
    join->Open(ETRelationalExpr::Context(Tavro::DSI::DSI_FORWARD_ONLY, 5, true));
    EXPECT_FALSE(left->m_openedWith.m_hasRowLimit);
    EXPECT_FALSE(right->m_openedWith.m_hasRowLimit);
    EXPECT_TRUE(join->IsOpen());
    join->Close();
    // The open state has to follow both calls, not just the first Open.
    EXPECT_FALSE(join->IsOpen());
}

// The answers are asked of joins that were never opened, so they cannot depend on an execution.
TEST_F(JoinNodeTest, TheNodesAnswerTheirTypesAndNames)
{
    const std::vector<std::pair<JoinKind, std::pair<ETNodeType, const char*>>> cases = {
        {JoinKind::CROSS, {ET_NT_RX_CROSS_JOIN, "ETCrossJoin"}},
        {JoinKind::INNER, {ET_NT_RX_INNER_JOIN, "ETInnerJoin"}},
        {JoinKind::LEFT, {ET_NT_RX_LEFT_OUTER_JOIN, "ETLeftOuterJoin"}},
        {JoinKind::RIGHT, {ET_NT_RX_RIGHT_OUTER_JOIN, "ETRightOuterJoin"}},
        {JoinKind::FULL, {ET_NT_RX_FULL_OUTER_JOIN, "ETFullOuterJoin"}}};
    for (const auto& testCase : cases)
    {
        AutoPtr<ETRelationalExpr> join = Join(testCase.first, new FakeRelation({SQL_INTEGER}, {}),
                                              new FakeRelation({SQL_INTEGER}, {}));
        EXPECT_EQ(testCase.second.first, join->GetNodeType());
        EXPECT_EQ(testCase.second.second, join->GetLogString().GetAsUTF8());
    }
}

} // namespace
