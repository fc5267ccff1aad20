// The join queries run end to end in the engine over generated tables in
// ample memory, each checked against SQLite's answer over the same rows, and
// a prepared join executed three times.
#include "joins_testing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace FerrowTest;

namespace {

class JoinQueriesTest : public JoinQueriesFixture
{
protected:
    JoinQueriesTest() : JoinQueriesFixture(300) {}
};

TEST_F(JoinQueriesTest, EveryJoinGivesSqlitesRows)
{
    for (const JoinCase& query : JoinCases())
    {
        EXPECT_EQ("", DifferenceFromSqlite(query.m_engineSql, {}, query.m_sqliteSql)) << query.m_engineSql;
    }
}

} // namespace

namespace {

// A prepared hash join, nested block join and join of joins executed again
// after their results were closed read the same rows each time: each
// execution materializes the statement afresh, re-pointing the columns the
// former execution pointed at its joins (the memory checker build also sees
// every tree of the former executions freed).
TEST_F(JoinQueriesTest, APreparedJoinExecutedThreeTimesGivesTheSameRows)
{
    for (const char* sql : {"SELECT t.a, u.v FROM t LEFT OUTER JOIN u ON t.c = u.k AND u.v > 0 WHERE t.b = 2",
                            "SELECT t.a, u.k FROM t RIGHT OUTER JOIN u ON t.c < u.k",
                            "SELECT t.a + u.v, s.x FROM t FULL OUTER JOIN u ON t.c = u.k INNER JOIN s ON s.k = u.k"})
    {
        std::vector<OracleRows> executions;
        const std::optional<Tavro::Support::ErrorException> raised =
            Raised([&] { executions = EngineRowsOfExecutions(sql, 3); });
        ASSERT_FALSE(raised) << sql << ": " << raised->GetMessageKeyOrText().GetAsUTF8();
        ASSERT_EQ(3u, executions.size());
        EXPECT_EQ("", DescribeDifference(executions[0], m_sqlite.Query(sql, {}), false)) << sql;
        EXPECT_EQ(executions[0], executions[1]) << sql;
        EXPECT_EQ(executions[0], executions[2]) << sql;
    }
}

} // namespace

namespace {

const uint64_t TEXT_KEY_JOIN_ROWS = 100000;

class TextKeyJoinQueriesTest : public TextKeyJoinFixture
{
protected:
    TextKeyJoinQueriesTest() : TextKeyJoinFixture(TEXT_KEY_JOIN_ROWS) {}
};

// Self joins of 100,000 rows on text keys, with and without a user data
// type, in ample memory.
TEST_F(TextKeyJoinQueriesTest, EveryTextKeyJoinGivesSqlitesRows)
{
    for (const JoinCase& query : TextKeyJoinCases())
    {
        EXPECT_EQ("", DifferenceFromSqlite(query.m_engineSql, {}, query.m_sqliteSql)) << query.m_engineSql;
    }
}

} // namespace
