// Correlated subqueries against SQLite over a thousand rows, over tables
// with and without bookmarks: every shape gives SQLite's rows, NULL rules
// included, and reads its inner table once per execution, not once per
// outer row.
#include "correlated_testing.h"

#include <gtest/gtest.h>

using namespace FerrowTest;

namespace {

const uint64_t CORRELATED_ROWS = 1000;

class CorrelatedTest : public CorrelatedFixture, public ::testing::WithParamInterface<bool>
{
protected:
    CorrelatedTest() : CorrelatedFixture(CORRELATED_ROWS, GetParam()) {}
};

// The subqueries over the table in the text.
size_t SubqueriesOver(const std::string& in_sql, const std::string& in_table)
{
    const std::string from = "FROM " + in_table + " ";
    size_t count = 0;
    for (size_t at = in_sql.find(from); std::string::npos != at; at = in_sql.find(from, at + 1))
    {
        ++count;
    }
    return count;
}

TEST_P(CorrelatedTest, EveryShapeGivesSqlitesRowsOverRowsAndOverAnEmptyTable)
{
    for (const CorrelatedShape& shape : CorrelatedShapes())
    {
        for (const char* table : {"b", "e"})
        {
            const std::string sql = OverTable(shape.m_sql, table);
            const std::string sqliteSql = OverTable(shape.m_sqliteSql, table);
            EXPECT_EQ("", DifferenceFromSqlite(sql, {}, sqliteSql)) << sql;
        }
    }
}

// Once per subquery and execution, however many outer rows: through the
// hash of the keys, or a copy of a table that cannot find its rows again.
// A table with bookmarks is read again, by itself, by the shapes evaluated
// row by row.
TEST_P(CorrelatedTest, EachShapeReadsItsInnerTableOncePerExecution)
{
    for (const CorrelatedShape& shape : CorrelatedShapes())
    {
        const std::string sql = OverTable(shape.m_sql, "b");
        const size_t outerBefore = PassesOver("a");
        const size_t innerBefore = PassesOver("b");
        const std::vector<OracleRows> runs = EngineRowsOfExecutions(sql, 2);
        ASSERT_EQ(2u, runs.size());
        EXPECT_EQ(runs[0], runs[1]) << sql;
        EXPECT_EQ(2u, PassesOver("a") - outerBefore) << sql;
        if (shape.m_isKeyed || !GetParam())
        {
            EXPECT_EQ(2 * SubqueriesOver(sql, "b"), PassesOver("b") - innerBefore) << sql;
        }
        else
        {
            EXPECT_LT(2 * CORRELATED_ROWS - 1, PassesOver("b") - innerBefore) << sql;
        }
    }
}

// A condition of the outer row alone that no outer row passes: the inner
// table is not read at all, and the answer is still SQLite's.
TEST_P(CorrelatedTest, AnOuterConditionNoRowPassesLeavesTheInnerTableUnread)
{
    const char* const queries[] = {
        "SELECT id FROM a WHERE EXISTS (SELECT 1 FROM b WHERE b.k = a.k AND a.g > 100)",
        "SELECT id FROM a WHERE NOT EXISTS (SELECT 1 FROM b WHERE b.k = a.k AND b.id < a.id AND a.g > 100)",
        "SELECT id FROM a WHERE a.g NOT IN (SELECT b.g FROM b WHERE b.k = a.k AND a.d < -1000)",
    };
    for (const char* const sql : queries)
    {
        const size_t innerBefore = PassesOver("b");
        EXPECT_EQ("", DifferenceFromSqlite(sql, {})) << sql;
        EXPECT_EQ(0u, PassesOver("b") - innerBefore) << sql;
    }
}

// A subquery that reads nothing of its rows but the key equalities (a
// COUNT(*), an EXISTS) counts the rows whose key bytes match, integers as
// they are and text less its trailing blanks, without moving to any; the
// answer stays SQLite's, with NULL keys unmatched and duplicates counted.
// A key whose bytes do not tell its equality (a DOUBLE comparison), a row
// value read (SUM) or another condition still visits the rows.
TEST_P(CorrelatedTest, RowsJudgedByTheirKeyBytesAreVisitedOnlyWhenRead)
{
    struct Case
    {
        std::string m_sql;
        bool m_visitsRows;
    };
    const Case cases[] = {
        // g: INTEGER of eight values, negatives and NULLs among them.
        {"SELECT id, (SELECT COUNT(*) FROM T WHERE T.g = a.g) FROM a", false},
        // k: text of either case with up to two trailing blanks.
        {"SELECT id FROM a WHERE (SELECT COUNT(*) FROM T WHERE T.k = a.k) > 1", false},
        {"SELECT id FROM a WHERE EXISTS (SELECT 1 FROM T WHERE T.k = a.k AND T.g = a.g)", false},
        {"SELECT id FROM a WHERE NOT EXISTS (SELECT 1 FROM T WHERE T.g = a.g AND a.k = T.k)", false},
        {"SELECT id, (SELECT COUNT(*) FROM T WHERE T.g = a.d) FROM a", true},
        {"SELECT id, (SELECT SUM(T.g) FROM T WHERE T.k = a.k) FROM a", true},
        {"SELECT id, (SELECT COUNT(*) FROM T WHERE T.k = a.k AND T.id < a.id) FROM a", true},
    };
    for (const Case& shape : cases)
    {
        for (const char* table : {"b", "e"})
        {
            const std::string sql = OverTable(shape.m_sql, table);
            const size_t jumpsBefore = JumpsInto(table);
            EXPECT_EQ("", DifferenceFromSqlite(sql, {})) << sql;
            // Only a table with bookmarks is jumped into: the other's rows
            // are found again in a copy.
            const bool isJumpedInto = GetParam() && shape.m_visitsRows && ("b" == std::string(table));
            EXPECT_EQ(isJumpedInto, JumpsInto(table) > jumpsBefore) << sql;
        }
    }
}

// Grouped inner rows over a table without bookmarks are read as they pass,
// for each outer row.
TEST_P(CorrelatedTest, GroupedInnerRowsOverEitherTableGiveSqlitesAnswer)
{
    const char* const shapes[] = {
        "SELECT id FROM a WHERE EXISTS (SELECT T.g FROM T WHERE T.g = a.g GROUP BY T.g)",
        "SELECT id FROM a WHERE NOT EXISTS (SELECT T.k FROM T WHERE T.k = a.k AND T.id < a.id GROUP BY T.k)",
        "SELECT id FROM a WHERE a.g IN (SELECT MAX(T.g) FROM T WHERE T.k = a.k GROUP BY T.d)",
    };
    for (const char* shape : shapes)
    {
        for (const char* table : {"b", "e"})
        {
            const std::string sql = OverTable(shape, table);
            EXPECT_EQ("", DifferenceFromSqlite(sql, {})) << sql;
        }
    }
}

// A parameter of the inner rows' condition and one of the outer row's are
// read anew by each execution of one prepared statement.
TEST_P(CorrelatedTest, EachExecutionAppliesItsOwnParameters)
{
    const std::string sql = "SELECT id FROM a WHERE EXISTS (SELECT 1 FROM b WHERE b.k = a.k AND b.g = a.g AND "
                            "b.d > ?) AND a.id NOT IN (SELECT b.id FROM b WHERE b.k = a.k AND a.d < ?)";
    for (const double bound : {-1000.0, 0.0, 100.0})
    {
        EXPECT_EQ("", DifferenceFromSqlite(sql, {OracleValue::Real(bound), OracleValue::Real(bound)})) << bound;
    }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutBookmarks, CorrelatedTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& in_info) {
                             return in_info.param ? "Bookmarks" : "NoBookmarks";
                         });

} // namespace
