// Queries that rest on row order and grouping, run end to end in the engine
// and checked against SQLite's answer over the same rows: ORDER BY,
// DISTINCT, GROUP BY with the aggregate functions, HAVING, UNION, TOP and
// LIMIT, and a DISTINCT subquery read once per outer row.
#include "ordering_testing.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <optional>
#include <string>
#include <vector>

using namespace FerrowTest;

namespace {

class OrderingQueriesTest : public OrderingQueriesFixture
{
protected:
    OrderingQueriesTest() : OrderingQueriesFixture(400) {}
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

TEST_F(OrderingQueriesTest, EveryQueryGivesSqlitesRows)
{
    for (const OrderingCase& query : Cases())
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
