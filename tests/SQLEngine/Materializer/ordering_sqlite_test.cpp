// Queries that rest on row order and grouping, run end to end in the engine
// and checked against SQLite's answer over the same rows: ORDER BY,
// DISTINCT, GROUP BY with the aggregate functions, HAVING, UNION, TOP and
// LIMIT, and a DISTINCT subquery read once per outer row.
#include "OracleQueryTest.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <optional>
#include <string>
#include <vector>

using namespace FerrowTest;

namespace {

class OrderingQueriesTest : public OracleQueryTest
{
protected:
    OrderingQueriesTest()
    {
        AddGeneratedTable("t", {{"a", SQL_INTEGER, 0.1, 12}, {"b", SQL_INTEGER, 0.2, 6}, {"c", SQL_INTEGER, 0.1, 8},
                                {"d", SQL_VARCHAR, 0.1, 5}, {"e", SQL_DOUBLE}},
                          400);
        AddGeneratedTable("u", {{"k", SQL_INTEGER, 0.1, 20}, {"v", SQL_BIGINT}}, 60, 7);
    }
};

std::string MaterializerTestingText(const Tavro::Support::ErrorException& in_error)
{
    std::string text = in_error.GetMessageKeyOrText().GetAsUTF8();
    for (const Tavro::Support::tavro_wstring& parameter : in_error.GetMessageParams())
    {
        text += "|" + parameter.GetAsUTF8();
    }
    return text;
}

struct OrderingCase
{
    std::string m_engineSql;
    // When SQLite writes the query otherwise.
    std::string m_sqliteSql;
    // Whether the order of the rows is part of the answer.
    bool m_isOrdered;
};

TEST_F(OrderingQueriesTest, EveryQueryGivesSqlitesRows)
{
    const std::vector<OrderingCase> cases = {
        // ORDER BY on several keys both ways, NULLs among them; the last key
        // is unique so that the order is total.
        {"SELECT a, b, c, e FROM t ORDER BY b, c DESC, e, a", "", true},
        {"SELECT a, b, c, e FROM t ORDER BY e DESC, b, c DESC, a", "", true},
        {"SELECT a + 1, b FROM t WHERE c > 2 ORDER BY 2 DESC, 1, e", "", true},
        // DISTINCT, with and without an order above it.
        {"SELECT DISTINCT b FROM t", "", false},
        {"SELECT DISTINCT b, c FROM t WHERE a > 0", "", false},
        {"SELECT DISTINCT b, c, a FROM t ORDER BY a DESC", "SELECT DISTINCT b, c, a FROM t ORDER BY a DESC, b, c", true},
        {"SELECT DISTINCT x FROM (SELECT DISTINCT b + c AS x, a FROM t) AS s", "", false},
        // GROUP BY with the aggregate functions, and HAVING.
        {"SELECT b, COUNT(*), COUNT(a), SUM(a), MIN(c), MAX(e) FROM t GROUP BY b", "", false},
        {"SELECT b, c, AVG(e), COUNT(DISTINCT a) FROM t GROUP BY b, c", "", false},
        {"SELECT b, SUM(a * 2) FROM t GROUP BY b HAVING COUNT(*) > 40", "", false},
        {"SELECT b, COUNT(*) FROM t GROUP BY b ORDER BY b DESC", "", true},
        {"SELECT COUNT(*), SUM(a), MAX(c) FROM t", "", false},
        {"SELECT COUNT(*), SUM(a) FROM t WHERE a > 1000", "", false},
        {"SELECT b, COUNT(*) FROM t WHERE a > 1000 GROUP BY b", "", false},
        // UNION and UNION ALL, of the same and of differing types.
        {"SELECT b FROM t UNION SELECT k FROM u", "", false},
        {"SELECT b, c FROM t UNION ALL SELECT k, v FROM u", "", false},
        {"SELECT b FROM t UNION ALL SELECT e FROM t WHERE a < 0", "", false},
        {"SELECT c FROM t UNION SELECT k FROM u ORDER BY 1 DESC", "", true},
        // TOP and LIMIT ... OFFSET, with and without an order.
        {"SELECT TOP 5 a, b FROM t ORDER BY b DESC, e, a, c", "SELECT a, b FROM t ORDER BY b DESC, e, a, c LIMIT 5", true},
        {"SELECT a, e FROM t ORDER BY e, a, b, c LIMIT 3, 7", "", true},
        {"SELECT TOP 10 PERCENT a, e FROM t ORDER BY e DESC, a, b, c", "SELECT a, e FROM t ORDER BY e DESC, a, b, c LIMIT 40", true},
        {"SELECT COUNT(*) FROM (SELECT TOP 12 a FROM t) AS s", "SELECT COUNT(*) FROM (SELECT a FROM t LIMIT 12) AS s", false},
        {"SELECT COUNT(*) FROM (SELECT a FROM t LIMIT 395, 9) AS s", "", false},
        // A DISTINCT subquery read again for every outer row.
        {"SELECT a, c FROM t WHERE EXISTS (SELECT DISTINCT k FROM u WHERE u.k = t.c)", "", false},
        {"SELECT a FROM t WHERE c IN (SELECT DISTINCT k FROM u WHERE k > t.b)", "", false},
    };
    for (const OrderingCase& query : cases)
    {
        EXPECT_EQ("", DifferenceFromSqlite(query.m_engineSql, {}, query.m_sqliteSql, query.m_isOrdered))
            << query.m_engineSql;
    }
}

// A prepared GROUP BY and DISTINCT ... ORDER BY executed again after their
// results were closed read the same rows each time (the memory checker
// build also sees every tree of the former executions freed).
TEST_F(OrderingQueriesTest, APreparedQueryExecutedThreeTimesGivesTheSameRows)
{
    for (const char* sql : {"SELECT b, COUNT(*), SUM(a) FROM t GROUP BY b", "SELECT DISTINCT b, c FROM t ORDER BY c DESC"})
    {
        std::vector<OracleRows> executions;
        const std::optional<Tavro::Support::ErrorException> raised =
            Raised([&] { executions = EngineRowsOfExecutions(sql, 3); });
        ASSERT_FALSE(raised) << sql << ": " << MaterializerTestingText(*raised);
        ASSERT_EQ(3u, executions.size());
        EXPECT_EQ("", DescribeDifference(executions[0], m_sqlite.Query(sql, {}), false)) << sql;
        EXPECT_EQ(executions[0], executions[1]) << sql;
        EXPECT_EQ(executions[0], executions[2]) << sql;
    }
}

} // namespace
