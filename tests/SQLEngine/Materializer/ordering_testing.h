// The queries that rest on row order and grouping, and the two generated
// tables they read, shared by the run in memory and the run over many rows
// spilled to swap files.
#pragma once

#include "OracleQueryTest.h"

#include <sqlext.h>

#include <cstdint>
#include <string>
#include <vector>

namespace FerrowTest {

struct OrderingCase
{
    std::string m_engineSql;
    // When SQLite writes the query otherwise.
    std::string m_sqliteSql;
    // Whether the order of the rows is part of the answer.
    bool m_isOrdered;
};

// ORDER BY, DISTINCT, GROUP BY with the aggregate functions, HAVING, UNION,
// TOP and LIMIT, and a DISTINCT subquery read once per outer row, over t of
// in_rowCount rows.
inline std::vector<OrderingCase> OrderingCases(uint64_t in_rowCount)
{
    // TOP p PERCENT keeps p percent of t, rounded down.
    const std::string tenth = std::to_string(in_rowCount / 10);
    return {
        // ORDER BY on several keys both ways, NULLs among them; the last
        // key is unique so that the order is total.
        {"SELECT a, b, c, e FROM t ORDER BY b, c DESC, e, a", "", true},
        {"SELECT a, b, c, e FROM t ORDER BY e DESC, b, c DESC, a", "", true},
        {"SELECT a + 1, b FROM t WHERE c > 2 ORDER BY 2 DESC, 1, e", "", true},
        // DISTINCT, with and without an order above it.
        {"SELECT DISTINCT b FROM t", "", false},
        {"SELECT DISTINCT b, c FROM t WHERE a > 0", "", false},
        {"SELECT DISTINCT b, c, a FROM t ORDER BY a DESC", "SELECT DISTINCT b, c, a FROM t ORDER BY a DESC, b, c",
         true},
        {"SELECT DISTINCT x FROM (SELECT DISTINCT b + c AS x, a FROM t) AS s", "", false},
        // GROUP BY with the aggregate functions, and HAVING.
        {"SELECT b, COUNT(*), COUNT(a), SUM(a), MIN(c), MAX(e) FROM t GROUP BY b", "", false},
        {"SELECT b, c, AVG(e), COUNT(DISTINCT a) FROM t GROUP BY b, c", "", false},
        {"SELECT b, SUM(a * 2) FROM t GROUP BY b HAVING COUNT(*) > " + std::to_string(in_rowCount / 10), "", false},
        {"SELECT b, COUNT(*) FROM t GROUP BY b ORDER BY b DESC", "", true},
        {"SELECT COUNT(*), SUM(a), MAX(c) FROM t", "", false},
        {"SELECT COUNT(*), SUM(a) FROM t WHERE a > 1000", "", false},
        {"SELECT b, COUNT(*) FROM t WHERE a > 1000 GROUP BY b", "", false},
        // Groups over two columns with NULLs in both, and a group per row.
        {"SELECT c, b, COUNT(*), MIN(a), SUM(e), COUNT(DISTINCT a) FROM t GROUP BY c, b", "", false},
        {"SELECT e, COUNT(*), MAX(a) FROM t GROUP BY e", "", false},
        // UNION and UNION ALL, of the same and of differing types.
        {"SELECT b FROM t UNION SELECT k FROM u", "", false},
        {"SELECT b, c FROM t UNION ALL SELECT k, v FROM u", "", false},
        {"SELECT b FROM t UNION ALL SELECT e FROM t WHERE a < 0", "", false},
        {"SELECT c FROM t UNION SELECT k FROM u ORDER BY 1 DESC", "", true},
        // TOP and LIMIT ... OFFSET, with and without an order.
        {"SELECT TOP 5 a, b FROM t ORDER BY b DESC, e, a, c", "SELECT a, b FROM t ORDER BY b DESC, e, a, c LIMIT 5",
         true},
        {"SELECT a, e FROM t ORDER BY e, a, b, c LIMIT 3, 7", "", true},
        {"SELECT TOP 10 PERCENT a, e FROM t ORDER BY e DESC, a, b, c",
         "SELECT a, e FROM t ORDER BY e DESC, a, b, c LIMIT " + tenth, true},
        {"SELECT COUNT(*) FROM (SELECT TOP 12 a FROM t) AS s", "SELECT COUNT(*) FROM (SELECT a FROM t LIMIT 12) AS s",
         false},
        {"SELECT COUNT(*) FROM (SELECT a FROM t LIMIT " + std::to_string(in_rowCount - 5) + ", 9) AS s", "", false},
        // Columns of no width: an empty literal and a NULL.
        {"SELECT DISTINCT '' FROM t", "", false},
        {"SELECT DISTINCT NULL FROM t", "", false},
        {"SELECT x, COUNT(*) FROM (SELECT '' AS x FROM t) AS s GROUP BY x", "", false},
        // A DISTINCT subquery read again for every outer row.
        {"SELECT a, c FROM t WHERE EXISTS (SELECT DISTINCT k FROM u WHERE u.k = t.c)", "", false},
        {"SELECT a FROM t WHERE c IN (SELECT DISTINCT k FROM u WHERE k > t.b)", "", false},
    };
}

// t of in_rowCount rows (columns a to e) and u of 60 (k, v).
class OrderingQueriesFixture : public OracleQueryTest
{
protected:
    explicit OrderingQueriesFixture(uint64_t in_rowCount) : m_rowCount(in_rowCount)
    {
        AddGeneratedTable("t",
                          {{"a", SQL_INTEGER, 0.1, 12},
                           {"b", SQL_INTEGER, 0.2, 6},
                           {"c", SQL_INTEGER, 0.1, 8},
                           {"d", SQL_VARCHAR, 0.1, 5},
                           {"e", SQL_DOUBLE}},
                          in_rowCount);
        AddGeneratedTable("u", {{"k", SQL_INTEGER, 0.1, 20}, {"v", SQL_BIGINT}}, 60, 7);
    }

    std::vector<OrderingCase> Cases() const { return OrderingCases(m_rowCount); }

    const uint64_t m_rowCount;
};

} // namespace FerrowTest
