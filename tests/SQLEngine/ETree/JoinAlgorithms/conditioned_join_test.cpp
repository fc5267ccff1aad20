// The conditioned join over a scripted algorithm (pairs of units of INTEGER
// rows): no pair, no condition, outer master and slave rows and their NULL
// sides; its children and bookmarks; and the relation that adds computed
// columns.
#include "join_testing.h"

#include "SQLEngine/ETree/Relational/JoinAlgorithms/AbstractJoinAlgorithmAdapter.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETAddColRelation.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETConditionedJoin.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETJoinedUnitWrapper.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/IJoinUnit.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "SQLEngine/ETree/Value/ETLiteralFactory.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace JoinTesting;
using FerrowTest::OracleRow;
using FerrowTest::OracleRows;
using Cells = std::vector<std::optional<int32_t>>;

bool DeliverInt(const std::optional<int32_t>& in_value, ETDataRequest& io_request)
{
    if (!in_value)
    {
        io_request.GetSqlData()->SetNull(true);
        return false;
    }
    // The flag is set both ways because a request can be reused from row to row: without this line
    // a value read after a NULL would still look like NULL.
    io_request.GetSqlData()->SetNull(false);
    std::memcpy(io_request.GetSqlData()->GetBuffer(), &*in_value, sizeof(int32_t));
    return false;
}

// One INTEGER column per row.
class ListMasterUnit : public IMasterJoinUnit
{
public:
    explicit ListMasterUnit(Cells in_rows) : m_rows(std::move(in_rows)) {}
    bool RetrieveData(uint16_t, ETDataRequest& io_request) override { return DeliverInt(m_rows.at(m_row), io_request); }
    void Close() override { ++m_closeCount; }
    bool MoveToNextRow() override { return ++m_row < m_rows.size(); }
    void Match() override { ++m_matchCount; }
    // ListSlaveUnit::Seek ignores its argument, so the two units work together without a row view.
    IRowView* GetRow() override { return nullptr; }

    Cells m_rows;
    // Stands before row 0: the first ++m_row wraps from SIZE_MAX to 0, which unsigned arithmetic
    // defines. A retrieval before that makes at() throw std::out_of_range.
    size_t m_row = SIZE_MAX;
    int m_matchCount = 0;
    int m_closeCount = 0;
};

// A list that can be walked again for each master row. Seek rewinds the cursor but leaves
// m_matched alone, so the marks add up over the master's rows, and the rows still unmarked at the
// end are the outer ones. SetOutputOuter and MoveOuter then walk just those.
class ListSlaveUnit : public ISlaveJoinUnit
{
public:
    // m_matched takes its size from the member m_rows, not from the parameter that was moved from;
    // this relies on m_rows being declared before it.
    explicit ListSlaveUnit(Cells in_rows) : m_rows(std::move(in_rows)), m_matched(m_rows.size(), false) {}
    bool RetrieveData(uint16_t, ETDataRequest& io_request) override { return DeliverInt(m_rows.at(m_row), io_request); }
    void Close() override { ++m_closeCount; }
    bool MoveToNextRow() override { return ++m_row < m_rows.size(); }
    void Match() override { m_matched.at(m_row) = true; }
    // Offers the whole list again whatever the master row is, which leaves the choice of matches
    // to the join condition.
    void Seek(IRowView*) override { m_row = SIZE_MAX; }
    // Steps at least once and then on over marked rows. With marks {true, false, false} it stops
    // after a rewind at row 1, then at row 2, and returns false at 3. The range test comes first
    // so that m_matched is not read past its end.
    bool MoveOuter() override
    {
        do
        {
            ++m_row;
        } while ((m_row < m_rows.size()) && m_matched[m_row]);
        return m_row < m_rows.size();
    }
    void SetOutputOuter() override { m_row = SIZE_MAX; }
    // An empty list has no outer rows.
    bool HasOuterRows() override
    {
        for (const bool matched : m_matched)
        {
            if (!matched)
            {
                return true;
            }
        }
        return false;
    }

    Cells m_rows;
    std::vector<bool> m_matched;
    size_t m_row = SIZE_MAX;
    int m_closeCount = 0;
};

// Hands out its pairs in order.
class ScriptedAlgorithm : public AbstractJoinAlgorithmAdapter
{
public:
    ScriptedAlgorithm(AEJoinType in_joinType, bool in_isMasterLeft)
        : AbstractJoinAlgorithmAdapter(in_joinType), m_isMasterLeft(in_isMasterLeft)
    {
    }

    void RegisterManagerAgent(IMemManagerAgent*) override {}
    uint64_t Assign(uint64_t in_bytes) override { return in_bytes; }
    uint64_t GetRequiredMemory() const override { return 0; }
    bool IsMasterJoinUnitOnLeft() const override { return m_isMasterLeft; }
    void CloseRelations() override { ++m_closeCount; }
    // Opening or resetting replays the script from its first pair, but the units keep their own
    // cursors and marks.
    void Open(Tavro::DSI::DSICursorType) override { m_next = 0; }
    void Reset() override { m_next = 0; }
    bool LoadMasterSlave(std::pair<ISlaveJoinUnit*, IMasterJoinUnit*>& out_units) override
    {
        if (m_next == m_pairs.size())
        {
            return false;
        }
        // The script lists the master before the slave while the caller expects the slave first,
        // hence the swap.
        out_units = {m_pairs[m_next].second, m_pairs[m_next].first};
        ++m_next;
        return true;
    }

    // The units are borrowed. The tests declare them before the join, so that they are destroyed
    // after it.
    std::vector<std::pair<ListMasterUnit*, ListSlaveUnit*>> m_pairs;
    size_t m_next = 0;
    int m_closeCount = 0;

private:
    bool m_isMasterLeft;
};

class ConditionedJoinTest : public RelationalOperatorTest
{
protected:
    // A join of two one-column relations over the algorithm; the condition
    // compares the join's own columns 0 and 1 when asked.
    AutoPtr<ETConditionedJoin> Join(ScriptedAlgorithm* in_algorithm)
    {
        // The operands have no rows, as the values come from the algorithm's units. The join takes
        // over the algorithm, so a test may use its raw pointer only while the join lives.
        return AutoPtr<ETConditionedJoin>(new ETConditionedJoin(
            AutoPtr<ETBooleanExpr>(), AutoPtr<ETRelationalExpr>(new FakeRelation({SQL_INTEGER}, {})),
            AutoPtr<ETRelationalExpr>(new FakeRelation({SQL_INTEGER}, {})),
            AutoPtr<IJoinAlgorithmAdapter>(in_algorithm), m_isCanceled));
    }

    void CompareOwnColumns(ETConditionedJoin& io_join, SEComparisonType in_comparison)
    {
        // The condition reads its columns through the join itself, so it can be made only once the
        // join exists and is set afterwards.
        io_join.SetJoinCondition(
            FerrowTest::CompareColumns(&io_join, 0, &io_join, 1, SQL_INTEGER, in_comparison, m_functors));
    }

    static OracleRows Run(ETRelationalExpr& io_join) { return RunToEnd(io_join, {SQL_INTEGER, SQL_INTEGER}); }

    // Joins are given this flag when they are built and must notice a later change; as a member of
    // the fixture it outlives a join local to a test.
    std::atomic<bool> m_isCanceled{false};
};

// Cells are spelled as text, a NULL as the word NULL.
OracleRow R(const char* in_left, const char* in_right)
{
    return {in_left, in_right};
}

TEST_F(ConditionedJoinTest, WithoutAPairThereIsNoRow)
{
    ScriptedAlgorithm* algorithm = new ScriptedAlgorithm(AE_FULL_OUTER_JOIN, true);
    AutoPtr<ETConditionedJoin> join = Join(algorithm);
    // Even a full outer join has nothing to pad here: the rows of both sides come from units, and
    // no unit is handed out. The relations are still closed, once.
    EXPECT_TRUE(Run(*join).empty());
    EXPECT_EQ(1, algorithm->m_closeCount);
}

TEST_F(ConditionedJoinTest, WithoutAConditionEveryCandidateMatches)
{
    ListMasterUnit master({1, 2});
    ListSlaveUnit slave({10, std::nullopt});
    ScriptedAlgorithm* algorithm = new ScriptedAlgorithm(AE_INNER_JOIN, true);
    algorithm->m_pairs = {{&master, &slave}};
    AutoPtr<ETConditionedJoin> join = Join(algorithm);
    // DescribeDifference returns an empty text when the rows agree. The NULL slave value matches
    // as well, since no comparison looks at it.
    EXPECT_EQ("", FerrowTest::DescribeDifference(
                      Run(*join), {R("1", "10"), R("1", "NULL"), R("2", "10"), R("2", "NULL")}, true));
    // Match is expected once per matching pair, not once per master row: 2 master rows times 2
    // slave rows.
    EXPECT_EQ(4, master.m_matchCount);
    EXPECT_EQ(1, master.m_closeCount);
    EXPECT_EQ(1, slave.m_closeCount);
}

TEST_F(ConditionedJoinTest, OuterRowsComeOutWithTheOtherSideNull)
{
    struct Case
    {
        const char* m_name;
        AEJoinType m_joinType;
        // Decides which unit feeds column 0: the master when true, the slave when false.
        bool m_isMasterLeft;
        OracleRows m_rows;
    };
    // Master 1 matches slave 1; master 2 has only a FALSE and an UNKNOWN
    // pair (the NULL slave key); slaves 3 and NULL match nothing. Rows are
    // (left column, right column); the master is the right one when it is
    // not on the left.
    const std::vector<Case> cases = {
        {"inner", AE_INNER_JOIN, true, {R("1", "1")}},
        {"left outer, master left", AE_LEFT_OUTER_JOIN, true, {R("1", "1"), R("2", "NULL")}},
        {"left outer, master right", AE_LEFT_OUTER_JOIN, false, {R("1", "1"), R("3", "NULL"), R("NULL", "NULL")}},
        {"right outer, master left", AE_RIGHT_OUTER_JOIN, true, {R("1", "1"), R("NULL", "3"), R("NULL", "NULL")}},
        {"full outer", AE_FULL_OUTER_JOIN, true,
         {R("1", "1"), R("2", "NULL"), R("NULL", "3"), R("NULL", "NULL")}},
    };
    // With the master on the right, a left outer join preserves the slave: its rows 3 and NULL
    // come out padded, and master row 2 is dropped.
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.m_name);
        // New units for each case, because the cursors and the slave's marks would otherwise carry
        // over into the next one.
        ListMasterUnit master({1, 2});
        ListSlaveUnit slave({1, 3, std::nullopt});
        ScriptedAlgorithm* algorithm = new ScriptedAlgorithm(testCase.m_joinType, testCase.m_isMasterLeft);
        algorithm->m_pairs = {{&master, &slave}};
        AutoPtr<ETConditionedJoin> join = Join(algorithm);
        CompareOwnColumns(*join, SE_COMP_EQ);
        EXPECT_EQ("", FerrowTest::DescribeDifference(Run(*join), testCase.m_rows, true));
    }
}

TEST_F(ConditionedJoinTest, AnOuterMasterRowReadsNullOnTheSlaveSideAndMarksNothing)
{
    ListMasterUnit master({5});
    ListSlaveUnit slave({6});
    ScriptedAlgorithm* algorithm = new ScriptedAlgorithm(AE_LEFT_OUTER_JOIN, true);
    algorithm->m_pairs = {{&master, &slave}};
    AutoPtr<ETConditionedJoin> join = Join(algorithm);
    // UNKNOWN has to count as no match, so the pair (5, 6) is rejected and master row 5 comes out
    // with a NULL beside it.
    join->SetJoinCondition(AutoPtr<ETBooleanExpr>(new FixedCondition(Tavro::SQLEngine::ET_UNKNOWN)));
    join->Open(ETRelationalExpr::Context());
    ETDataRequest request(SQL_INTEGER, false);
    // There is no current row before the first move.
    EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidArgumentException>([&] { join->RetrieveData(0, request); }));
    ASSERT_TRUE(join->Move(Next()));
    // Cleared so that the NULL seen below can come only from the retrieval.
    request.GetSqlData()->SetNull(false);
    EXPECT_FALSE(join->RetrieveData(1, request));
    EXPECT_TRUE(request.GetSqlData()->IsNull());
    // The same request now reads the master's 5, so the NULL flag left by column 1 has to be taken
    // back.
    join->RetrieveData(0, request);
    EXPECT_FALSE(request.GetSqlData()->IsNull());
    EXPECT_FALSE(join->MarkCell(0));
    // Slave row 6 is unmatched too, but this join preserves only the left side, which is the
    // master.
    EXPECT_FALSE(join->Move(Next()));
    join->Close();
}

TEST_F(ConditionedJoinTest, TheConditionIsAChildOnlyWhenThereIsOneAndThereAreNoBookmarks)
{
    AutoPtr<ETConditionedJoin> join = Join(new ScriptedAlgorithm(AE_INNER_JOIN, true));
    // These are the two operands; index 2 becomes valid once a condition is set.
    EXPECT_EQ(2u, join->GetChildCount());
    EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidArgumentException>([&] { join->GetChild(2); }));
    FixedCondition* condition = new FixedCondition(Tavro::SQLEngine::ET_TRUE);
    // The join takes over the condition; the raw pointer is kept to compare with GetChild(2).
    join->SetJoinCondition(AutoPtr<ETBooleanExpr>(condition));
    EXPECT_EQ(3u, join->GetChildCount());
    EXPECT_EQ(condition, join->GetChild(2));
    EXPECT_EQ(ET_NT_RX_CONDITIONED_JOIN, join->GetNodeType());
    EXPECT_EQ("ETConditionedJoin", join->GetLogString().GetAsUTF8());
    EXPECT_EQ(0u, join->GetBookmarkSize());
    unsigned char bookmark[8] = {};
    EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidOperationException>([&] { join->GetBookmark(bookmark); }));
    EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidOperationException>([&] { join->GotoBookmark(bookmark); }));
    // The join has columns 0 and 1, so 2 is the first index out of range.
    EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidArgumentException>([&] { join->GetDataNeeded(2); }));
    EXPECT_FALSE(join->IsJoinExpr());
}

TEST_F(ConditionedJoinTest, TheCancelFlagStopsTheNextPair)
{
    ListMasterUnit master({1});
    ListSlaveUnit slave({1});
    ScriptedAlgorithm* algorithm = new ScriptedAlgorithm(AE_INNER_JOIN, true);
    algorithm->m_pairs = {{&master, &slave}};
    AutoPtr<ETConditionedJoin> join = Join(algorithm);
    join->Open(ETRelationalExpr::Context());
    // Set after Open, so that the move itself has to look at the flag; the waiting pair would
    // otherwise give the row (1, 1).
    m_isCanceled.store(true);
    const auto raised = FerrowTest::Raised([&] { join->Move(Next()); });
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ("OperationCanceled", raised->GetMessageKeyOrText().GetAsUTF8());
    join->Close();
}

TEST_F(ConditionedJoinTest, AddedColumnsFollowTheOperandsAndAreAlwaysNeeded)
{
    DescribedRelation operand({SQL_INTEGER}, {{TestCell::Int32(4)}}, {}, false);
    AutoPtr<SqlTypeMetadata> type = TypeOf(SQL_INTEGER);
    ETValueList values;
    values.AppendNode(SharedPtr<ETValueExpr>(
        ETLiteralFactory::MakeNewLiteral(Tavro::Support::tavro_wstring("9"), type.Get()).Get()));
    // The operand and the values are passed as plain pointers and declared earlier, so they still
    // exist when this relation is destroyed.
    ETAddColRelation added(&operand, &values, ColumnsOf({SQL_INTEGER}), nullptr);
    EXPECT_EQ(ET_NT_RX_TABLE, added.GetNodeType());
    // A walker that goes by the count visits neither the operand nor the values here, although
    // GetChild hands out both.
    EXPECT_EQ(0u, added.GetChildCount());
    EXPECT_EQ(&operand, added.GetChild(0));
    EXPECT_EQ(&values, added.GetChild(1));
    EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidArgumentException>([&] { added.GetChild(2); }));
    // One operand column plus one added: index 0 is the operand's and index 1 the computed one.
    EXPECT_EQ(2, added.GetColumnCount());
    EXPECT_FALSE(added.GetDataNeeded(0));
    EXPECT_TRUE(added.GetDataNeeded(1));
    EXPECT_EQ(2u, added.GetColumns()->GetColumnCount());
    EXPECT_EQ("", FerrowTest::DescribeDifference(Run(added), {R("4", "9")}, true));
    // The null pointer is no obstacle, since the call is expected to raise whatever the visitor.
    EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidOperationException>([&] { added.AcceptVisitor(nullptr); }));

    // The wrapper must answer with the unit's 31 and not with the operand's 4.
    ListMasterUnit unit({31});
    ETJoinedUnitWrapper wrapper(&operand);
    wrapper.SetJoinUnit(&unit);
    // The test moves the unit directly, because the wrapper refuses to move; without this step the
    // unit's retrieval would throw.
    ASSERT_TRUE(unit.MoveToNextRow());
    ETDataRequest request(SQL_INTEGER, false);
    wrapper.RetrieveData(0, request);
    int32_t value = 0;
    std::memcpy(&value, request.GetSqlData()->GetBuffer(), sizeof value);
    EXPECT_EQ(31, value);
    EXPECT_TRUE(wrapper.IsOpen());
    EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidOperationException>([&] { wrapper.Move(Next()); }));
}

} // namespace
