// IN, NOT IN, EXISTS and NOT EXISTS against SQLite over a few thousand
// rows: the shapes read through a set of the subquery's values, and those
// still compared row by row, give SQLite's rows, NULL rules included.
#include "membership_testing.h"

#include <gtest/gtest.h>

using namespace FerrowTest;

namespace {

class MembershipTest : public MembershipFixture
{
protected:
    MembershipTest() : MembershipFixture(2000) {}
};

TEST_F(MembershipTest, EveryShapeGivesSqlitesRows)
{
    for (const std::vector<MembershipCase>& cases : {SetMembershipCases(), ScannedMembershipCases()})
    {
        for (const MembershipCase& query : cases)
        {
            EXPECT_EQ("", DifferenceFromSqlite(query.m_sql, query.m_parameters)) << query.m_sql;
        }
    }
}

// The set is read again for each execution, with that execution's
// parameter.
TEST_F(MembershipTest, EachExecutionReadsTheSubqueryWithItsOwnParameter)
{
    const std::string sql = "SELECT id FROM p WHERE i IN (SELECT i FROM q WHERE d > ?) AND "
                            "NOT EXISTS (SELECT 1 FROM r WHERE r.k = p.k AND r.d < ?)";
    for (const double bound : {-100.0, 0.0, 50.0, 1000.0})
    {
        const std::vector<OracleValue> parameters = {OracleValue::Real(bound), OracleValue::Real(-bound)};
        EXPECT_EQ("", DifferenceFromSqlite(sql, parameters)) << bound;
    }
    const std::vector<OracleRows> runs =
        EngineRowsOfExecutions(sql, 2, {OracleValue::Real(0.0), OracleValue::Real(0.0)});
    EXPECT_EQ(runs[0].size(), runs[1].size());
}

} // namespace
