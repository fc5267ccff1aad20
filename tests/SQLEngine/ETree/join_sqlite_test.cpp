// The nested-loop joins over generated tables of the in-memory engine give
// the rows SQLite's joins give over the same rows (as multisets), with
// equality and inequality conditions on integer, text and big integer keys;
// and an inner side that is a DISTINCT over a sort, rewound by its Reset for
// every left row.
#include "JoinAlgorithms/join_testing.h"

#include "memory_context_testing.h"

#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/ETree/Relational/ETCrossJoin.h"
#include "SQLEngine/ETree/Relational/ETFullOuterJoin.h"
#include "SQLEngine/ETree/Relational/ETInnerJoin.h"
#include "SQLEngine/ETree/Relational/ETRightOuterJoin.h"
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
using FerrowTest::RandomColumnSpec;

const std::vector<RandomColumnSpec> COLUMNS = {
    {"a", SQL_INTEGER, 0.1, 30}, {"b", SQL_VARCHAR, 0.1, 15}, {"d", SQL_BIGINT, 0.1, 40}};
const std::vector<int16_t> TYPES = {SQL_INTEGER, SQL_VARCHAR, SQL_BIGINT};

class JoinSqliteTest : public RelationalOperatorTest
{
protected:
    JoinSqliteTest()
        : m_leftRows(FerrowTest::RandomRowGenerator(11).Generate(COLUMNS, 300)),
          m_rightRows(FerrowTest::RandomRowGenerator(12).Generate(COLUMNS, 200))
    {
        m_sqlite.Load("l", COLUMNS, *m_leftRows);
        m_sqlite.Load("r", COLUMNS, *m_rightRows);
    }

    AutoPtr<ETTable> Left() { return TableOver(FerrowTest::MakeGeneratedTable(L"l", COLUMNS, m_leftRows)); }
    AutoPtr<ETTable> Right() { return TableOver(FerrowTest::MakeGeneratedTable(L"r", COLUMNS, m_rightRows)); }

    static OracleRows Run(ETRelationalExpr& io_relation, const std::vector<int16_t>& in_types)
    {
        io_relation.Open(ETRelationalExpr::Context());
        OracleRows rows = FerrowTest::ReadAllRows(io_relation, in_types);
        io_relation.Close();
        return rows;
    }

    std::shared_ptr<FerrowTest::MemoryTypedRows> m_leftRows;
    std::shared_ptr<FerrowTest::MemoryTypedRows> m_rightRows;
    FerrowTest::SqliteOracle m_sqlite;
};

TEST_F(JoinSqliteTest, TheJoinsGiveSqlitesRows)
{
    struct Case
    {
        uint16_t m_column;
        SEComparisonType m_comparison;
        const char* m_on;
    };
    const std::vector<Case> conditions = {
        {0, SE_COMP_EQ, "l.a = r.a"}, {1, SE_COMP_EQ, "l.b = r.b"}, {2, SE_COMP_GT, "l.d > r.d"}};
    const std::vector<const char*> kinds = {"INNER", "LEFT", "RIGHT", "FULL"};
    std::vector<int16_t> types = TYPES;
    types.insert(types.end(), TYPES.begin(), TYPES.end());
    for (const Case& condition : conditions)
    {
        for (const char* kind : kinds)
        {
            SCOPED_TRACE(std::string(kind) + " JOIN ON " + condition.m_on);
            AutoPtr<ETTable> left = Left();
            AutoPtr<ETTable> right = Right();
            AutoPtr<ETBooleanExpr> on = FerrowTest::CompareColumns(
                left.Get(), condition.m_column, right.Get(), condition.m_column, TYPES[condition.m_column],
                condition.m_comparison, m_functors);
            AutoPtr<ETRelationalExpr> leftOperand(left.Detach());
            AutoPtr<ETRelationalExpr> rightOperand(right.Detach());
            AutoPtr<ETRelationalExpr> join;
            const std::string name(kind);
            if ("INNER" == name)
            {
                join.Attach(new ETInnerJoin(std::move(leftOperand), std::move(rightOperand), std::move(on)));
            }
            else if ("LEFT" == name)
            {
                join.Attach(new ETLeftOuterJoin(std::move(leftOperand), std::move(rightOperand), std::move(on)));
            }
            else if ("RIGHT" == name)
            {
                join.Attach(new ETRightOuterJoin(std::move(leftOperand), std::move(rightOperand), std::move(on)));
            }
            else
            {
                join.Attach(new ETFullOuterJoin(std::move(leftOperand), std::move(rightOperand), std::move(on)));
            }
            const OracleRows engine = Run(*join, types);
            const OracleRows sqlite = m_sqlite.Query(std::string("SELECT l.*, r.* FROM l ") + kind + " JOIN r ON " +
                                                     condition.m_on);
            EXPECT_EQ("", FerrowTest::DescribeDifference(engine, sqlite));
            EXPECT_LT(0u, engine.size());
        }
    }
}

TEST_F(JoinSqliteTest, ACrossJoinGivesEveryPair)
{
    ETCrossJoin join(AutoPtr<ETRelationalExpr>(Left().Detach()), AutoPtr<ETRelationalExpr>(Right().Detach()));
    std::vector<int16_t> types = TYPES;
    types.insert(types.end(), TYPES.begin(), TYPES.end());
    EXPECT_EQ("", FerrowTest::DescribeDifference(Run(join, types), m_sqlite.Query("SELECT l.*, r.* FROM l, r")));
}

TEST_F(JoinSqliteTest, AnInnerSideOfDistinctSortedRowsIsRewoundForEveryLeftRow)
{
    std::unique_ptr<FerrowTest::MemoryDataEngine> engine = Engine();
    engine->CreateContext();
    FerrowTest::TestMemoryContext memory;
    const std::atomic<bool> isCanceled{false};
    Tavro::SQLEngine::AEValueList described;
    AutoPtr<ETTable> scan = Right();
    ETTable* scanned = scan.Get();
    AutoPtr<ETRelationalExpr> keys =
        FerrowTest::ProjectColumns(AutoPtr<ETRelationalExpr>(scan.Detach()), scanned, {0}, described);
    AutoPtr<ETRelationalExpr> sort(new ETSort(memory, std::move(keys), ColumnsOf({SQL_INTEGER}), {SESortSpec(0, true)},
                                              0, isCanceled, engine->GetContext()));
    AdjacentDistinct* distinct = new AdjacentDistinct(std::move(sort), {SQL_INTEGER});
    AutoPtr<ETTable> left = Left();
    AutoPtr<ETBooleanExpr> on =
        FerrowTest::CompareColumns(left.Get(), 0, distinct, 0, SQL_INTEGER, SE_COMP_EQ, m_functors);
    ETInnerJoin join(AutoPtr<ETRelationalExpr>(left.Detach()), AutoPtr<ETRelationalExpr>(distinct), std::move(on));
    const OracleRows rows = Run(join, {SQL_INTEGER, SQL_VARCHAR, SQL_BIGINT, SQL_INTEGER});
    EXPECT_EQ("", FerrowTest::DescribeDifference(
                      rows, m_sqlite.Query("SELECT l.*, s.a FROM l JOIN (SELECT DISTINCT a FROM r) s ON l.a = s.a")));
    EXPECT_EQ(300u, distinct->m_resetCount);
}

} // namespace
