// The nested block join over generated tables of the in-memory engine gives
// SQLite's rows (as multisets: the order follows the block size) for inner,
// left, right and full joins on inequality conditions, at memory from one
// row per block to ample; a master that is a DISTINCT over a sort, rewound
// for each of three blocks; and a join run again and again in its memory
// scope, as a correlated subquery's, giving everything back at each Close.
#include "join_testing.h"

#include "memory_context_testing.h"

#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/ETree/MemManager/MemScopeManager.h"
#include "SQLEngine/ETree/Relational/ETSort.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETConditionedJoin.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/NBJoinAlgorithm.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace JoinTesting;
using FerrowTest::OracleRows;

const std::vector<int16_t>& TYPES = GENERATED_TYPES;

class NBJoinSqliteTest : public GeneratedTablesTest
{
protected:
    NBJoinSqliteTest() : GeneratedTablesTest(21, 120, 22, 80) {}

    // The join of the two operands on left.c <comparison> right.c, without
    // memory yet.
    AutoPtr<ETConditionedJoin> Join(AEJoinType in_joinType, AutoPtr<ETRelationalExpr> in_left,
                                    AutoPtr<ETRelationalExpr> in_right, uint16_t in_column,
                                    SEComparisonType in_comparison, int16_t in_type)
    {
        const uint16_t leftColumns = in_left->GetColumnCount();
        AutoPtr<IJoinAlgorithmAdapter> algorithm(
            new NBJoinAlgorithm(m_memory, in_left.Get(), in_right.Get(), in_joinType, m_isCanceled));
        AutoPtr<ETConditionedJoin> join(new ETConditionedJoin(AutoPtr<ETBooleanExpr>(), std::move(in_left),
                                                              std::move(in_right), std::move(algorithm), m_isCanceled));
        join->SetJoinCondition(FerrowTest::CompareColumns(join.Get(), in_column, join.Get(),
                                                          static_cast<uint16_t>(leftColumns + in_column), in_type,
                                                          in_comparison, m_functors));
        join->RegisterManagerAgent(&m_agent);
        return join;
    }

    FerrowTest::TestMemoryContext m_memory;
    std::atomic<bool> m_isCanceled{false};
    RecordingAgent m_agent;
};

TEST_F(NBJoinSqliteTest, InequalityJoinsGiveSqlitesRowsAtEveryMemory)
{
    struct Case
    {
        uint16_t m_column;
        SEComparisonType m_comparison;
        const char* m_on;
    };
    const std::vector<Case> conditions = {
        {0, SE_COMP_LT, "l.a < r.a"}, {1, SE_COMP_NE, "l.b <> r.b"}, {2, SE_COMP_GT, "l.d > r.d"}};
    const std::vector<std::pair<AEJoinType, const char*>> kinds = {
        {AE_INNER_JOIN, "INNER"}, {AE_LEFT_OUTER_JOIN, "LEFT"}, {AE_RIGHT_OUTER_JOIN, "RIGHT"},
        {AE_FULL_OUTER_JOIN, "FULL"}};
    const std::vector<int16_t> types = JoinedTypes();
    for (const Case& condition : conditions)
    {
        for (const auto& kind : kinds)
        {
            const OracleRows sqlite = m_sqlite.Query(std::string("SELECT l.*, r.* FROM l ") + kind.second +
                                                     " JOIN r ON " + condition.m_on);
            // The least memory (one row per block), a few rows per block,
            // everything in one block.
            for (const uint64_t extra : {uint64_t(0), uint64_t(400), uint64_t(1) << 20})
            {
                SCOPED_TRACE(std::string(kind.second) + " JOIN ON " + condition.m_on + ", extra memory " +
                             std::to_string(extra));
                AutoPtr<ETConditionedJoin> join = Join(kind.first, Left(), Right(), condition.m_column,
                                                       condition.m_comparison, TYPES[condition.m_column]);
                const uint64_t memory = join->GetRequiredMemory() + extra;
                ASSERT_EQ(memory, join->Assign(memory));
                EXPECT_EQ("", FerrowTest::DescribeDifference(RunToEnd(*join, types), sqlite));
            }
        }
    }
}

TEST_F(NBJoinSqliteTest, ADistinctMasterIsRewoundForEachOfThreeBlocks)
{
    std::unique_ptr<FerrowTest::MemoryDataEngine> engine = Engine();
    engine->CreateContext();
    FerrowTest::TestMemoryContext sortMemory;
    const std::atomic<bool> isCanceled{false};
    Tavro::SQLEngine::AEValueList described;
    AutoPtr<ETTable> scan = TableOver(FerrowTest::MakeGeneratedTable(L"r", GENERATED_COLUMNS, m_rightRows));
    ETTable* scanned = scan.Get();
    AutoPtr<ETRelationalExpr> keys =
        FerrowTest::ProjectColumns(AutoPtr<ETRelationalExpr>(scan.Detach()), scanned, {0}, described);
    AutoPtr<ETRelationalExpr> sort(new ETSort(sortMemory, std::move(keys), ColumnsOf({SQL_INTEGER}),
                                              {SESortSpec(0, true)}, 0, isCanceled, engine->GetContext()));
    AdjacentDistinct* distinct = new AdjacentDistinct(std::move(sort), {SQL_INTEGER});
    // Three slave rows, one per block.
    std::vector<FakeRelation::Row> slaveRows;
    for (const int32_t key : {-3, 0, 100})
    {
        slaveRows.push_back({TestCell::Int32(key)});
    }
    AutoPtr<ETConditionedJoin> join =
        Join(AE_INNER_JOIN, AutoPtr<ETRelationalExpr>(new DescribedRelation({SQL_INTEGER}, slaveRows)),
             AutoPtr<ETRelationalExpr>(distinct), 0, SE_COMP_LT, SQL_INTEGER);
    ASSERT_EQ(join->GetRequiredMemory(), join->Assign(join->GetRequiredMemory()));
    m_sqlite.Execute("CREATE TABLE s (k INTEGER)");
    m_sqlite.Execute("INSERT INTO s VALUES (-3), (0), (100)");
    EXPECT_EQ("", FerrowTest::DescribeDifference(
                      RunToEnd(*join, {SQL_INTEGER, SQL_INTEGER}),
                      m_sqlite.Query("SELECT s.k, d.a FROM s JOIN (SELECT DISTINCT a FROM r) d ON s.k < d.a")));
    EXPECT_EQ(2u, distinct->m_resetCount);
}

TEST_F(NBJoinSqliteTest, AJoinRunAgainInItsScopeGivesAllItsMemoryBackAtEachClose)
{
    AutoPtr<ETConditionedJoin> join = Join(AE_FULL_OUTER_JOIN, Left(), Right(), 0, SE_COMP_EQ, SQL_INTEGER);
    Tavro::Support::AutoVector<MemScopeManager> noChildren;
    MemScopeManager scope({join.Get()}, noChildren);
    // A little more than the least, so that the slave side takes several
    // blocks.
    scope.Assign(600);
    const OracleRows sqlite = m_sqlite.Query("SELECT l.*, r.* FROM l FULL JOIN r ON l.a = r.a");
    const std::vector<int16_t> types = JoinedTypes();
    for (int execution = 0; execution < 3; ++execution)
    {
        SCOPED_TRACE(execution);
        // Allocating asserts that nothing of the scope is out.
        ASSERT_EQ(scope.GetTotal(), scope.GetAvailable());
        scope.Allocate();
        EXPECT_GT(scope.GetTotal(), scope.GetAvailable());
        EXPECT_EQ("", FerrowTest::DescribeDifference(RunToEnd(*join, types), sqlite));
    }
    EXPECT_EQ(scope.GetTotal(), scope.GetAvailable());
}

} // namespace
