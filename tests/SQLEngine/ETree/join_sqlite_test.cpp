// The nested-loop joins over generated tables of the in-memory engine give
// the rows SQLite's joins give over the same rows (as multisets), with
// equality and inequality conditions on integer, text and big integer keys;
// and an inner side that is a DISTINCT over a sort, rewound by its Reset for
// every left row.
#include "JoinAlgorithms/join_testing.h"

#include "memory_context_testing.h"

#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/ETree/Relational/ETCrossJoin.h"
#include "SQLEngine/ETree/Relational/ETInnerJoin.h"
#include "SQLEngine/ETree/Relational/ETSort.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace JoinTesting;
using FerrowTest::OracleRows;

// Runs each join twice, once through the engine's operators and once as SQL text in SQLite, and
// compares the two results without regard to row order. Left() and Right() supply the inputs over
// the generated rows, which m_sqlite holds as tables l and r. The join operators take over their
// inputs, so raw pointers needed for a condition or a later check are taken before the move.
const std::vector<int16_t>& TYPES = GENERATED_TYPES;

class JoinSqliteTest : public GeneratedTablesTest
{
protected:
    JoinSqliteTest() : GeneratedTablesTest(11, 300, 12, 200) {}
};

TEST_F(JoinSqliteTest, TheJoinsGiveSqlitesRows)
{
    // m_on must say in SQL what m_column and m_comparison say to the engine: {2, SE_COMP_GT} goes
    // with "l.d > r.d". The same column index is used on both sides.
    struct Case
    {
        uint16_t m_column;
        SEComparisonType m_comparison;
        const char* m_on;
    };
    const std::vector<Case> conditions = {
        {0, SE_COMP_EQ, "l.a = r.a"}, {1, SE_COMP_EQ, "l.b = r.b"}, {2, SE_COMP_GT, "l.d > r.d"}};
    const std::vector<std::pair<AEJoinType, const char*>> kinds = {
        {AE_INNER_JOIN, "INNER"}, {AE_LEFT_OUTER_JOIN, "LEFT"}, {AE_RIGHT_OUTER_JOIN, "RIGHT"},
        {AE_FULL_OUTER_JOIN, "FULL"}};
    const std::vector<int16_t> types = JoinedTypes();
    for (const Case& condition : conditions)
    {
        for (const auto& kind : kinds)
        {
            SCOPED_TRACE(std::string(kind.second) + " JOIN ON " + condition.m_on);
            AutoPtr<ETRelationalExpr> left = Left();
            AutoPtr<ETRelationalExpr> right = Right();
            // Built before the join, as CompareColumns needs both inputs while left and right
            // still hold them.
            AutoPtr<ETBooleanExpr> on = FerrowTest::CompareColumns(
                left.Get(), condition.m_column, right.Get(), condition.m_column, TYPES[condition.m_column],
                condition.m_comparison, m_functors);
            AutoPtr<ETRelationalExpr> join =
                NestedLoopJoin(kind.first, std::move(left), std::move(right), std::move(on));
            const OracleRows engine = RunToEnd(*join, types);
            const OracleRows sqlite = m_sqlite.Query(std::string("SELECT l.*, r.* FROM l ") + kind.second + " JOIN r ON " +
                                                     condition.m_on);
            EXPECT_EQ("", FerrowTest::DescribeDifference(engine, sqlite));
            // Two empty results would also compare equal, so a case must give at least one row to
            // count.
            EXPECT_LT(0u, engine.size());
        }
    }
}

TEST_F(JoinSqliteTest, ACrossJoinGivesEveryPair)
{
    ETCrossJoin join(Left(), Right());
    const std::vector<int16_t> types = JoinedTypes();
    EXPECT_EQ("", FerrowTest::DescribeDifference(RunToEnd(join, types), m_sqlite.Query("SELECT l.*, r.* FROM l, r")));
}

TEST_F(JoinSqliteTest, AnInnerSideOfDistinctSortedRowsIsRewoundForEveryLeftRow)
{
    std::unique_ptr<FerrowTest::MemoryDataEngine> engine = Engine();
    engine->CreateContext();
    FerrowTest::TestMemoryContext memory;
    const std::atomic<bool> isCanceled{false};
    Tavro::SQLEngine::AEValueList described;
    AutoPtr<ETRelationalExpr> scan = Right();
    // Read ahead of the call below: the order in which arguments are evaluated is not fixed, so
    // scan could already be moved from there.
    ETRelationalExpr* scanned = scan.Get();
    AutoPtr<ETRelationalExpr> keys = FerrowTest::ProjectColumns(std::move(scan), scanned, {0}, described);
    AutoPtr<ETRelationalExpr> sort(new ETSort(memory, std::move(keys), ColumnsOf({SQL_INTEGER}), {SESortSpec(0, true)},
                                              0, isCanceled, engine->GetContext()));
    // Kept as a raw pointer so that m_resetCount can be read after the run; the join takes
    // ownership below. The sort underneath brings equal keys next to each other.
    AdjacentDistinct* distinct = new AdjacentDistinct(std::move(sort), {SQL_INTEGER});
    AutoPtr<ETRelationalExpr> left = Left();
    AutoPtr<ETBooleanExpr> on =
        FerrowTest::CompareColumns(left.Get(), 0, distinct, 0, SQL_INTEGER, SE_COMP_EQ, m_functors);
    ETInnerJoin join(std::move(left), AutoPtr<ETRelationalExpr>(distinct), std::move(on));
    const OracleRows rows = RunToEnd(join, {SQL_INTEGER, SQL_VARCHAR, SQL_BIGINT, SQL_INTEGER});
    EXPECT_EQ("", FerrowTest::DescribeDifference(
                      rows, m_sqlite.Query("SELECT l.*, s.a FROM l JOIN (SELECT DISTINCT a FROM r) s ON l.a = s.a")));
    // One rewind for each of the 300 left rows, the first included.
    EXPECT_EQ(300u, distinct->m_resetCount);
}

} // namespace
