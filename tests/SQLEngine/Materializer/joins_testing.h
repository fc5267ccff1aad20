// The join queries and the generated tables they read, shared by the run in
// ample memory and the run over many rows under a small budget.
#pragma once

#include "OracleQueryTest.h"

#include <sqlext.h>

#include <cstdint>
#include <string>
#include <vector>

namespace FerrowTest {

struct JoinCase
{
    std::string m_engineSql;
    // When SQLite writes the query otherwise.
    std::string m_sqliteSql;
};

const std::vector<std::string> JOIN_TYPES = {"INNER", "LEFT OUTER", "RIGHT OUTER", "FULL OUTER"};

// Each join type on conditions that call for a hash join (equalities between
// the sides: with a small and with a large other side, with a residual,
// with a conjunct of the inner side only, between different types) and for
// a nested block join (none).
inline std::vector<JoinCase> JoinTypeCases()
{
    const std::vector<std::string> conditions = {
        "t.c = u.k",
        "t.f = r.k",
        "t.f = r.k AND t.b < r.y AND t.c <> r.y",
        "t.c = u.k AND u.v > 0",
        "t.e = u.k",
        "t.c < u.k - 12",
        "t.c <> u.k AND t.b > u.k + 3",
    };
    std::vector<JoinCase> cases;
    for (const std::string& type : JOIN_TYPES)
    {
        for (const std::string& condition : conditions)
        {
            const std::string other = (std::string::npos != condition.find("r.")) ? "r" : "u";
            const std::string list = "SELECT t.a, t.c, " + other + ".* FROM ";
            // SQLite runs a right or full join of large tables as a nested
            // loop; its left join is quick.
            std::string sqlite;
            if ("RIGHT OUTER" == type)
            {
                sqlite = list + other + " LEFT OUTER JOIN t ON " + condition;
            }
            else if ("FULL OUTER" == type)
            {
                sqlite = list + "t LEFT OUTER JOIN " + other + " ON " + condition + " UNION ALL SELECT NULL, NULL, " +
                         other + ".* FROM " + other + " LEFT OUTER JOIN t ON " + condition + " WHERE t.rowid IS NULL";
            }
            cases.push_back({list + "t " + type + " JOIN " + other + " ON " + condition, sqlite});
        }
    }
    return cases;
}

// The rest, over t of a few hundred rows: joins under conditions above
// them, joins of joins, heavily repeated keys, cross joins, self joins,
// grouping over joins and joins in correlated subqueries.
inline std::vector<JoinCase> JoinCases()
{
    std::vector<JoinCase> cases = JoinTypeCases();
    for (const std::string& type : JOIN_TYPES)
    {
        cases.push_back({"SELECT t.a, u.v FROM t " + type + " JOIN u ON t.c = u.k AND u.v > 0 WHERE t.b = 2", ""});
        cases.push_back({"SELECT t.a + u.v, s.x FROM t " + type + " JOIN u ON t.c = u.k " + type +
                             " JOIN s ON s.k = u.k - 1",
                         ""});
        cases.push_back({"SELECT s.x, t.a, u.k FROM s " + type + " JOIN (t " + type +
                             " JOIN u ON t.b < u.k) ON s.k = t.c",
                         ""});
        cases.push_back({"SELECT t.a, s.x FROM t " + type + " JOIN s ON t.c = s.k", ""});
    }
    const std::vector<JoinCase> rest = {
        // Cross joins, written both ways.
        {"SELECT u.k, s.x FROM u CROSS JOIN s", ""},
        {"SELECT u.k, s.x FROM u, s WHERE u.k > s.x", ""},
        {"SELECT t.a, u.k, s.k FROM t, u, s WHERE t.c = u.k AND s.x = t.b", ""},
        // Self joins, on text and on numbers.
        {"SELECT t1.a, t2.a FROM t t1 INNER JOIN t t2 ON t1.d = t2.d AND t1.a < t2.a", ""},
        {"SELECT t1.a, t2.b FROM t t1 LEFT OUTER JOIN t t2 ON t1.a = t2.b + 1", ""},
        {"SELECT t1.a, t2.a FROM t t1 FULL OUTER JOIN t t2 ON t1.b = t2.c", ""},
        {"SELECT t1.a, t2.a FROM t t1 CROSS JOIN t t2 WHERE t1.c > t2.b", ""},
        // Derived tables and grouping over joins.
        {"SELECT x.c, u.v FROM (SELECT DISTINCT c FROM t WHERE a > 0) x INNER JOIN u ON x.c = u.k", ""},
        {"SELECT u.k, COUNT(*), SUM(t.a) FROM t INNER JOIN u ON t.c = u.k GROUP BY u.k", ""},
        {"SELECT t.c, MAX(u.v) FROM t LEFT OUTER JOIN u ON t.c = u.k GROUP BY t.c HAVING COUNT(u.k) > 1", ""},
        // Joins in correlated subqueries, read again for every outer row.
        {"SELECT a, c FROM t WHERE EXISTS (SELECT 1 FROM u INNER JOIN s ON u.k = s.k WHERE s.x = t.c)", ""},
        {"SELECT a, (SELECT COUNT(*) FROM u LEFT OUTER JOIN s ON u.k = s.k AND s.x > t.b WHERE u.k = t.c) FROM t",
         ""},
        {"SELECT a FROM t WHERE c IN (SELECT u.k FROM u FULL OUTER JOIN s ON u.k = s.x WHERE s.k = t.b)", ""},
        {"SELECT a FROM t WHERE b > ALL (SELECT s.x FROM s RIGHT OUTER JOIN u ON s.k < u.k WHERE u.k = t.c)",
         "SELECT a FROM t WHERE NOT EXISTS (SELECT 1 FROM s RIGHT OUTER JOIN u ON s.k < u.k WHERE u.k = t.c AND "
         "NOT COALESCE(t.b > s.x, 0))"},
        // A subquery in the condition reading both sides of the pair.
        {"SELECT t.a, u.k FROM t INNER JOIN u ON t.c = u.k AND EXISTS (SELECT 1 FROM s WHERE s.x = t.b AND "
         "s.k < u.v)",
         ""},
        {"SELECT t.a, u.k FROM t LEFT OUTER JOIN u ON t.c < u.k AND t.b IN (SELECT s.x FROM s WHERE s.k = u.k - 1)",
         ""},
        // An operand that reads the row of the query around the join.
        {"SELECT a, c FROM t WHERE EXISTS (SELECT 1 FROM u INNER JOIN (SELECT k, x FROM s WHERE s.x = t.c) z "
         "ON u.k = z.k)",
         ""},
        {"SELECT a, (SELECT COUNT(*) FROM (SELECT k, x FROM s WHERE s.x = t.c) z CROSS JOIN u) FROM t", ""},
        {"SELECT a, (SELECT COUNT(*) FROM u LEFT OUTER JOIN (SELECT k, x FROM s WHERE s.x = t.c) z ON u.k < z.k) "
         "FROM t",
         ""},
    };
    cases.insert(cases.end(), rest.begin(), rest.end());
    return cases;
}

// t (columns a to f) and r (k, y) of in_rowCount rows each, t's f and r's k
// drawn from many values, so that a key repeats a few hundred times at most
// and the join on them stays about as large as its inputs; u of 60 rows
// (k, v) and s of 400 whose key k takes three values (k, x).
class JoinQueriesFixture : public OracleQueryTest
{
protected:
    static uint32_t KeyValues(uint64_t in_rowCount) { return static_cast<uint32_t>(in_rowCount * 50); }

    explicit JoinQueriesFixture(uint64_t in_rowCount)
    {
        AddGeneratedTable("t",
                          {{"a", SQL_INTEGER, 0.1, 40},
                           {"b", SQL_INTEGER, 0.2, 12},
                           {"c", SQL_INTEGER, 0.1, 16},
                           {"d", SQL_VARCHAR, 0.1, 30},
                           {"e", SQL_DOUBLE},
                           {"f", SQL_INTEGER, 0.05, KeyValues(in_rowCount)}},
                          in_rowCount);
        AddGeneratedTable("r",
                          {{"k", SQL_INTEGER, 0.05, KeyValues(in_rowCount)},
                           {"y", SQL_INTEGER, 0.1, 12}},
                          in_rowCount, 5);
        AddGeneratedTable("u", {{"k", SQL_INTEGER, 0.1, 20}, {"v", SQL_BIGINT}}, 60, 7);
        AddGeneratedTable("s", {{"k", SQL_INTEGER, 0.05, 3}, {"x", SQL_INTEGER, 0.1, 12}}, 400, 11);
    }
};

// Equi-joins on text keys, which hash as the collator compares them:
// ignoring trailing blanks, telling case apart. w's k carries a driver's
// user data type (as a server's VARCHAR does beside its STRING), its p none;
// the aggregates are the checksum of the pairs joined.
inline std::vector<JoinCase> TextKeyJoinCases()
{
    const std::string sums = "SELECT COUNT(*), SUM(w1.a), SUM(w2.a), COUNT(w2.k) FROM w w1 ";
    return {
        {sums + "INNER JOIN w w2 ON w1.k = w2.k", ""},
        {sums + "INNER JOIN w w2 ON w1.p = w2.p", ""},
        {sums + "INNER JOIN w w2 ON w1.k = w2.p", ""},
        {sums + "INNER JOIN w w2 ON w1.k = w2.k AND w1.a = w2.a", ""},
        {sums + "LEFT OUTER JOIN w w2 ON w1.k = w2.k AND w2.a > 0", ""},
        // Which of the keys equal but for trailing blanks names a group is
        // not fixed: the groups are compared by their sums.
        {"SELECT COUNT(*), SUM(w2.a), MIN(w1.a) FROM w w1 INNER JOIN w w2 ON w1.k = w2.k WHERE w1.a < -15 "
         "GROUP BY w1.k",
         ""},
    };
}

// w of in_rowCount rows: text keys k and p drawn from many values, so that a
// key repeats a few hundred times at most, and a number a.
class TextKeyJoinFixture : public OracleQueryTest
{
protected:
    explicit TextKeyJoinFixture(uint64_t in_rowCount)
    {
        const auto keyValues = static_cast<uint32_t>(in_rowCount * 50);
        RandomColumnSpec withUserType{"k", SQL_VARCHAR, 0.05, keyValues};
        withUserType.m_userDataType = 1;
        AddGeneratedTable("w", {withUserType, {"p", SQL_VARCHAR, 0.05, keyValues}, {"a", SQL_INTEGER, 0.1, 40}},
                          in_rowCount, 13);
    }
};

} // namespace FerrowTest
