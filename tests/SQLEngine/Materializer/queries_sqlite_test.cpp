// Queries run end to end in the engine over generated tables, each checked
// against SQLite's answer over the same rows: select lists, WHERE
// conditions with parameters, SELECT without FROM, VALUES, derived tables
// and subqueries.
#include "OracleQueryTest.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <string>
#include <vector>

using namespace FerrowTest;

namespace {

// GoogleTest constructs the fixture anew for each test, so the constructor is where the tables
// every query reads are set up.
class QueriesTest : public OracleQueryTest
{
protected:
    QueriesTest()
    {
        // The queries depend on these names and types: d is the text column for the LIKE
        // conditions, and e the double compared with a real parameter.
        AddGeneratedTable("t", {{"a", SQL_INTEGER}, {"b", SQL_INTEGER, 0.2, 20}, {"c", SQL_INTEGER, 0.1, 8},
                                {"d", SQL_VARCHAR, 0.1, 30}, {"e", SQL_DOUBLE}},
                          300);
        // u is read only inside subqueries, where k is compared with t's integer columns b and c.
        AddGeneratedTable("u", {{"k", SQL_INTEGER, 0.1, 20}, {"v", SQL_BIGINT}}, 60, 7);
    }
};

struct QueryCase
{
    std::string m_engineSql;
    // One value for each ? in the order they appear: for "c = ? AND a > ?" the values 2 and -5 ask
    // for c = 2 and a > -5. Empty when the query has no marker.
    std::vector<OracleValue> m_parameters;
    // When SQLite writes the query otherwise.
    std::string m_sqliteSql;
};

// None of these queries has an ORDER BY, so the comparison is called without the ordering flag
// that the ordering tests pass.
TEST_F(QueriesTest, EveryQueryGivesSqlitesRows)
{
    // An empty last field means SQLite runs the engine's own text. A rewritten query must give the
    // same rows by other means: the filter y = 'c' over the single row (2, 'b') keeps nothing,
    // hence "SELECT 1 WHERE 0". The NOT IN subquery drops NULL keys because one NULL in the list
    // would keep the condition from ever being true, leaving an empty answer that proves little.
    // The pattern 'K2%' also tests letter case, as SQLite's LIKE by default ignores it for ASCII
    // letters.
    const std::vector<QueryCase> cases = {
        // Select lists.
        {"SELECT a, b FROM t", {}, ""},
        {"SELECT *, a FROM t", {}, ""},
        {"SELECT a + b, a * 2 - c, -a, e / 2 FROM t", {}, ""},
        {"SELECT CASE WHEN a > 0 THEN 'pos' WHEN a < 0 THEN 'neg' ELSE 'zero' END, "
         "CASE c WHEN 1 THEN 10 WHEN 2 THEN 20 END FROM t",
         {}, ""},
        // WHERE.
        {"SELECT a, d FROM t WHERE a > 3 AND c = 2", {}, ""},
        {"SELECT a FROM t WHERE a > 10 OR b < -5", {}, ""},
        {"SELECT a FROM t WHERE NOT (a > 10)", {}, ""},
        {"SELECT a, d FROM t WHERE d LIKE 'k1%'", {}, ""},
        {"SELECT a FROM t WHERE c IN (1, 3, 5)", {}, ""},
        {"SELECT a FROM t WHERE c NOT IN (1, 3, 5)", {}, ""},
        {"SELECT a FROM t WHERE a BETWEEN -3 AND 4", {}, ""},
        {"SELECT a, b FROM t WHERE b IS NULL", {}, ""},
        {"SELECT a, b FROM t WHERE b IS NOT NULL AND a IS NULL", {}, ""},
        {"SELECT a, b FROM t WHERE c = ? AND a > ?", {OracleValue::Integer(2), OracleValue::Integer(-5)}, ""},
        {"SELECT a + ? FROM t WHERE b < ?", {OracleValue::Integer(100), OracleValue::Integer(0)}, ""},
        {"SELECT a FROM t WHERE e > ?", {OracleValue::Real(-2.5)}, ""},
        // Without FROM, and VALUES.
        {"SELECT 1, 'x', 2 + 3", {}, ""},
        {"SELECT ? + 1", {OracleValue::Integer(41)}, ""},
        {"VALUES (1, 'a', 2 + 3)", {}, "SELECT 1, 'a', 5"},
        // A derived VALUES table; the filters over it are applied above it.
        {"SELECT * FROM (VALUES (1,'a')) v(x,y)", {}, "SELECT 1, 'a'"},
        {"SELECT y, x FROM (VALUES (2, 'b')) v(x, y) WHERE x > 1 AND y <> 'c'", {},
         "SELECT y, x FROM (SELECT 2 AS x, 'b' AS y) v WHERE x > 1 AND y <> 'c'"},
        {"SELECT x FROM (VALUES (2, 'b')) v(x, y) WHERE y = 'c'", {}, "SELECT 1 WHERE 0"},
        {"SELECT a, c FROM t WHERE c IN (SELECT x FROM (VALUES (2, 'b')) v(x, y) WHERE y = 'b')", {},
         "SELECT a, c FROM t WHERE c IN (SELECT x FROM (SELECT 2 AS x, 'b' AS y) v WHERE y = 'b')"},
        // Derived tables, nested.
        {"SELECT x FROM (SELECT a + 1 AS x FROM t WHERE c = 3) AS s WHERE x > 0", {}, ""},
        {"SELECT y FROM (SELECT x * 2 AS y FROM (SELECT a AS x FROM t) AS s1 WHERE x < 5) AS s2", {}, ""},
        // Subqueries: uncorrelated and correlated IN, EXISTS, scalar.
        {"SELECT a FROM t WHERE c IN (SELECT k FROM u WHERE v > 0)", {}, ""},
        {"SELECT a FROM t WHERE c NOT IN (SELECT k FROM u WHERE k IS NOT NULL)", {}, ""},
        {"SELECT a, c FROM t WHERE EXISTS (SELECT k FROM u WHERE u.k = t.c)", {}, ""},
        {"SELECT a, c FROM t WHERE NOT EXISTS (SELECT k FROM u WHERE u.k = t.c AND u.v > 0)", {}, ""},
        {"SELECT a FROM t WHERE b IN (SELECT k FROM u WHERE u.k > t.c)", {}, ""},
        {"SELECT a, (SELECT 2 * k FROM u WHERE k = 3 AND v > 0 AND v < 10000) FROM t WHERE c = 1", {}, ""},
        {"SELECT a FROM t WHERE a > (SELECT 0 - 5)", {}, ""},
        {"SELECT a, (SELECT t.a * 2) FROM t WHERE (SELECT t.c + 1) > 3", {}, ""},
        {"SELECT a, d FROM t WHERE d LIKE ? OR c IN (SELECT k FROM u WHERE k = ?)",
         {OracleValue::Text("K2%"), OracleValue::Integer(4)}, ""},
    };
    for (const QueryCase& query : cases)
    {
        // An empty description means the answers agree. EXPECT lets the remaining queries run
        // after a mismatch, and the streamed text tells which query failed.
        EXPECT_EQ("", DifferenceFromSqlite(query.m_engineSql, query.m_parameters, query.m_sqliteSql))
            << query.m_engineSql;
    }
}

} // namespace
