// Filters, projections, TOP with a skip and UNION ALL over generated rows of
// the in-memory engine's table give the rows SQLite gives for WHERE, LIMIT
// ... OFFSET and UNION ALL over the same rows.
#include "relational_testing.h"

#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/ETree/Relational/ETSelect.h"
#include "SQLEngine/ETree/Relational/ETTop.h"
#include "SQLEngine/ETree/Relational/ETUnionAll.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace RelationalTesting;
using FerrowTest::RandomColumnSpec;

const std::vector<RandomColumnSpec> COLUMNS = {
    {"a", SQL_INTEGER, 0.1, 40}, {"b", SQL_VARCHAR, 0.1, 12}, {"c", SQL_DOUBLE, 0.2, 60}, {"d", SQL_BIGINT, 0.05, 30}};
// Runs parallel to COLUMNS: TYPES[i] must be the type of COLUMNS[i], since Filter picks the type
// by column index and Run reads whole rows with this list. Change both together.
const std::vector<int16_t> TYPES = {SQL_INTEGER, SQL_VARCHAR, SQL_DOUBLE, SQL_BIGINT};

// Holds one generated set of rows twice, in the engine's table and in SQLite, so that any
// difference between two results comes from the operators.
class RelationalSqliteTest : public RelationalOperatorTest
{
protected:
    RelationalSqliteTest() : m_rows(FerrowTest::RandomRowGenerator().Generate(COLUMNS, 3000))
    {
        m_sqlite.Load("t", COLUMNS, *m_rows);
    }

    // Each call builds a new table over the shared rows. Two scans in one tree, as under UNION
    // ALL, therefore keep separate positions.
    AutoPtr<ETTable> Scan() { return TableOver(FerrowTest::MakeGeneratedTable(L"t", COLUMNS, m_rows)); }

    // The rows of the table for which column <comparison> literal holds.
    AutoPtr<ETRelationalExpr> Filter(uint16_t in_column, SEComparisonType in_comparison, const std::string& in_literal)
    {
        AutoPtr<ETTable> table = Scan();
        // Taken before the expression below, because the order in which arguments are evaluated is
        // unspecified: a Get() written there could run after Detach() had given the table up.
        ETTable* const scanned = table.Get();
        return AutoPtr<ETRelationalExpr>(new ETSelect(
            AutoPtr<ETRelationalExpr>(table.Detach()),
            Compare(scanned, in_column, TYPES[in_column], in_comparison, in_literal)));
    }

    // Opens, drains and closes the relation in one go, so a caller needs to hand over just a built
    // tree and the types of its output columns.
    FerrowTest::OracleRows Run(ETRelationalExpr& io_relation, const std::vector<int16_t>& in_types)
    {
        io_relation.Open(ETRelationalExpr::Context());
        FerrowTest::OracleRows rows = FerrowTest::ReadAllRows(io_relation, in_types);
        io_relation.Close();
        return rows;
    }

    // Shared between the fixture and the tables made by Scan, and also the source of the row total
    // that the filter test compares with.
    std::shared_ptr<FerrowTest::MemoryTypedRows> m_rows;
    FerrowTest::SqliteOracle m_sqlite;
};

TEST_F(RelationalSqliteTest, AFilterKeepsTheRowsOfWhere)
{
    struct Case
    {
        uint16_t m_column;
        SEComparisonType m_comparison;
        const char* m_literal;
        const char* m_where;
    };
    // Two literals probe edges. 'K5' is upper case, and SQLite compares text by bytes unless told
    // otherwise, so 'k3' counts as greater (k is 107, K is 75). -1099511627776 is -(2^40), too
    // wide for 32 bits, so the comparison has to be done in BIGINT.
    const std::vector<Case> cases = {
        {0, SE_COMP_LT, "-5", "a < -5"},  {0, SE_COMP_EQ, "-20", "a = -20"}, {1, SE_COMP_EQ, "k3", "b = 'k3'"},
        {1, SE_COMP_GT, "K5", "b > 'K5'"}, {2, SE_COMP_GE, "0", "c >= 0"},  {3, SE_COMP_NE, "-1099511627776", "d <> -1099511627776"},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.m_where);
        AutoPtr<ETRelationalExpr> filter = Filter(testCase.m_column, testCase.m_comparison, testCase.m_literal);
        const FerrowTest::OracleRows engine = Run(*filter, TYPES);
        const FerrowTest::OracleRows sqlite = m_sqlite.Query(std::string("SELECT * FROM t WHERE ") + testCase.m_where);
        EXPECT_EQ("", FerrowTest::DescribeDifference(engine, sqlite));
        // Each condition keeps some rows and drops others.
        EXPECT_LT(0u, engine.size());
        EXPECT_GT(m_rows->m_rowCount, engine.size());
    }
}

TEST_F(RelationalSqliteTest, AProjectionOverAFilterGivesTheSelectList)
{
    AutoPtr<ETTable> table = Scan();
    ETTable* const scanned = table.Get();
    // Column c is filtered on but is not in the select list, so the condition must read it from
    // the table below the projection.
    AutoPtr<ETBooleanExpr> condition = Compare(scanned, 2, SQL_DOUBLE, SE_COMP_LT, "2.5");
    AEValueList described;
    AutoPtr<ETRelationalExpr> project = FerrowTest::ProjectColumns(
        AutoPtr<ETRelationalExpr>(new ETSelect(AutoPtr<ETRelationalExpr>(table.Detach()), std::move(condition))),
        scanned, {3, 1, 0}, described);
    // The types follow the projected order 3, 1, 0 (d, b, a) and not the table's order.
    EXPECT_EQ("", FerrowTest::DescribeDifference(Run(*project, {SQL_BIGINT, SQL_VARCHAR, SQL_INTEGER}),
                                                 m_sqlite.Query("SELECT d, b, a FROM t WHERE c < 2.5")));
}

TEST_F(RelationalSqliteTest, TopWithASkipGivesLimitAndOffsetInTableOrder)
{
    struct Case
    {
        int64_t m_skip;
        int64_t m_count;
    };
    // Covers a skip inside the rows, no skip, a skip near the end and a count of zero. Of 3000
    // rows at most 3000 - 2990 = 10 can remain after the third skip, so its count of 40 cannot be
    // filled.
    for (const Case& testCase : std::vector<Case>{{10, 25}, {0, 7}, {2990, 40}, {400, 0}})
    {
        SCOPED_TRACE(testCase.m_skip);
        // ETTop takes the skip first and the count second; LIMIT ? OFFSET ? binds them the other
        // way round.
        ETTop top(m_statement, Filter(0, SE_COMP_GT, "0"),
                  SharedPtr<ETValueExpr>(new ProbeValue({TestCell::Of(testCase.m_skip)})),
                  SharedPtr<ETValueExpr>(new ProbeValue({TestCell::Of(testCase.m_count)})));
        // LIMIT without an order leaves the choice of rows open. Sorting by rowid pins SQLite to
        // the order of insertion, which is the order the engine scans in.
        const FerrowTest::OracleRows sqlite =
            m_sqlite.Query("SELECT * FROM (SELECT * FROM t WHERE a > 0 ORDER BY rowid) LIMIT ? OFFSET ?",
                           {FerrowTest::OracleValue::Integer(testCase.m_count),
                            FerrowTest::OracleValue::Integer(testCase.m_skip)});
        EXPECT_EQ("", FerrowTest::DescribeDifference(Run(top, TYPES), sqlite, true));
    }
}

TEST_F(RelationalSqliteTest, UnionAllKeepsTheRowsOfBothSides)
{
    // Each side gets its own filter and its own scan. A row with a < 0 and b = 'k3' passes both
    // and must come out twice, which the smaller UNION result below confirms.
    ETUnionAll all(Filter(0, SE_COMP_LT, "0"), Filter(1, SE_COMP_EQ, "k3"), ColumnsOf(TYPES));
    const FerrowTest::OracleRows engine = Run(all, TYPES);
    EXPECT_EQ("", FerrowTest::DescribeDifference(
                      engine, m_sqlite.Query("SELECT * FROM t WHERE a < 0 UNION ALL SELECT * FROM t WHERE b = 'k3'")));
    // The same rows on both sides count twice.
    EXPECT_LT(m_sqlite.Query("SELECT * FROM t WHERE a < 0 UNION SELECT * FROM t WHERE b = 'k3'").size(), engine.size());
}

} // namespace
