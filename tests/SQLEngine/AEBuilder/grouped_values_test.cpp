// Grouped and correlated values built from parsed statements: grouping
// expressions and aggregates of a block become proxy columns of its
// aggregation, outer references into a grouping block become that block's
// proxies, each case the outline of the built tree or the error raised.
#include "statement_builder_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace StatementBuilderTesting;

namespace {

class GroupedValueTest : public StatementBuildTest
{
protected:
    void ExpectAll(const std::vector<std::pair<std::string, std::vector<std::string>>>& in_cases)
    {
        for (const auto& testCase : in_cases)
        {
            EXPECT_EQ(Lines(testCase.second), Outcome(testCase.first)) << testCase.first;
        }
    }
};

TEST_F(GroupedValueTest, GroupingExpressionsAndAggregatesBecomeProxies)
{
    ExpectAll({
        {"SELECT a + 1 FROM t GROUP BY a",
         {"AEQuery", "    AEProject", "        AEAggregate", "            AETable: t", "            AEValueList",
          "                AEColumn: \"t\".\"a\"", "            AEValueList", "                AEProxyColumn: t.a",
          "        AEValueList", "            AERename: EXPR_1", "                AEAdd",
          "                    AEProxyColumn: t.a", "                    AELiteral: 1; Approximate Numeric Literal"}},
        // The whole sum equals the grouping expression: one proxy.
        {"SELECT a + 1 FROM t GROUP BY a + 1",
         {"AEQuery", "    AEProject", "        AEAggregate", "            AETable: t", "            AEValueList",
          "                AEAdd", "                    AEColumn: \"t\".\"a\"",
          "                    AELiteral: 1; Approximate Numeric Literal", "            AEValueList",
          "                AEProxyColumn: AEAggregate - column #0", "        AEValueList",
          "            AERename: EXPR_1", "                AEProxyColumn: AEAggregate - column #0"}},
        {"SELECT b FROM t GROUP BY a", {"error: NonGroupingColInSelList|t.b"}},
        // One registered aggregate, read by two proxies.
        {"SELECT SUM(b), SUM(b) FROM t GROUP BY a",
         {"AEQuery", "    AEProject", "        AEAggregate", "            AETable: t", "            AEValueList",
          "                AEColumn: \"t\".\"a\"", "                AEAggrFunction: SUM ALL",
          "                    AEColumn: \"t\".\"b\"", "            AEValueList", "                AEProxyColumn: t.a",
          "        AEValueList", "            AERename: EXPR_1",
          "                AEProxyColumn: AEAggregate - column #1", "            AERename: EXPR_2",
          "                AEProxyColumn: AEAggregate - column #1"}},
        {"SELECT COUNT(*) FROM t GROUP BY a",
         {"AEQuery", "    AEProject", "        AEAggregate", "            AETable: t", "            AEValueList",
          "                AEColumn: \"t\".\"a\"", "                AECountStarAggrFunction", "            AEValueList",
          "                AEProxyColumn: t.a", "        AEValueList", "            AERename: EXPR_1",
          "                AEProxyColumn: AEAggregate - column #1"}},
        // Values that read no column of the block stay as they are.
        {"SELECT 5, ?, (SELECT g FROM w), NULL FROM t GROUP BY a",
         {"AEQuery",
          "    AEProject",
          "        AEAggregate",
          "            AETable: t",
          "            AEValueList",
          "                AEColumn: \"t\".\"a\"",
          "            AEValueList",
          "                AEProxyColumn: t.a",
          "        AEValueList",
          "            AERename: EXPR_1",
          "                AELiteral: 5; Unsigned Integer Literal",
          "            AERename: EXPR_2",
          "                AEParameter",
          "            AERename: EXPR_3",
          "                AEValueSubQuery",
          "                    AEProject",
          "                        AETable: w",
          "                        AEValueList",
          "                            AEColumn: \"w\".\"g\"",
          "            AERename: EXPR_4",
          "                AENull"}},
        // The alias stays over the proxy.
        {"SELECT a AS n FROM t GROUP BY a",
         {"AEQuery", "    AEProject", "        AEAggregate", "            AETable: t", "            AEValueList",
          "                AEColumn: \"t\".\"a\"", "            AEValueList", "                AEProxyColumn: t.a",
          "        AEValueList", "            AERename: n", "                AEProxyColumn: t.a"}},
        // An aggregate of HAVING only is registered for the aggregation too.
        {"SELECT a FROM t GROUP BY a HAVING SUM(b) > 1",
         {"AEQuery", "    AEProject", "        AESelect", "            AEAggregate", "                AETable: t",
          "                AEValueList", "                    AEColumn: \"t\".\"a\"",
          "                    AEAggrFunction: SUM ALL", "                        AEColumn: \"t\".\"b\"",
          "                AEValueList", "                    AEProxyColumn: t.a", "            AEComparison: GT",
          "                AEValueList", "                    AEProxyColumn: AEAggregate - column #1",
          "                AEValueList", "                    AELiteral: 1; Unsigned Integer Literal",
          "        AEValueList", "            AEProxyColumn: t.a"}},
        // The condition is composed by the boolean pass, the THEN value becomes an
        // aggregate proxy, the ELSE literal stays.
        {"SELECT CASE WHEN a > 0 THEN SUM(b) ELSE 0 END FROM t GROUP BY a",
         {"AEQuery",
          "    AEProject",
          "        AEAggregate",
          "            AETable: t",
          "            AEValueList",
          "                AEColumn: \"t\".\"a\"",
          "                AEAggrFunction: SUM ALL",
          "                    AEColumn: \"t\".\"b\"",
          "            AEValueList",
          "                AEProxyColumn: t.a",
          "        AEValueList",
          "            AERename: EXPR_1",
          "                AESearchedCase",
          "                    AEValueList",
          "                        AESearchedWhenClause",
          "                            AEComparison: GT",
          "                                AEValueList",
          "                                    AEProxyColumn: t.a",
          "                                AEValueList",
          "                                    AELiteral: 0; Unsigned Integer Literal",
          "                            AEProxyColumn: AEAggregate - column #1",
          "                    AELiteral: 0; Unsigned Integer Literal"}},
        {"SELECT CASE WHEN a = 1 THEN 'x' ELSE 'y' END FROM t GROUP BY CASE WHEN a = 1 THEN 'x' ELSE 'y' END",
         {"AEQuery",
          "    AEProject",
          "        AEAggregate",
          "            AETable: t",
          "            AEValueList",
          "                AESearchedCase",
          "                    AEValueList",
          "                        AESearchedWhenClause",
          "                            AEComparison: EQ",
          "                                AEValueList",
          "                                    AEColumn: \"t\".\"a\"",
          "                                AEValueList",
          "                                    AELiteral: 1; Unsigned Integer Literal",
          "                            AELiteral: x; Character String Literal",
          "                    AELiteral: y; Character String Literal",
          "            AEValueList",
          "                AEProxyColumn: AEAggregate - column #0",
          "        AEValueList",
          "            AERename: EXPR_1",
          "                AEProxyColumn: AEAggregate - column #0"}},
        // An outer column passes the subquery's composition unchanged.
        {"SELECT (SELECT MAX(w.g) + u.f FROM w) FROM u",
         {"AEQuery", "    AEProject", "        AETable: u", "        AEValueList", "            AERename: EXPR_1",
          "                AEValueSubQuery", "                    AEProject", "                        AEAggregate",
          "                            AETable: w", "                            AEValueList",
          "                                AEAggrFunction: MAX ALL",
          "                                    AEColumn: \"w\".\"g\"", "                        AEValueList",
          "                            AERename: EXPR_1", "                                AEAdd",
          "                                    AEProxyColumn: AEAggregate - column #0",
          "                                    AEColumn: \"u\".\"f\""}},
    });
}

TEST_F(GroupedValueTest, OuterReferencesFollowTheGroupingOfTheirBlock)
{
    ExpectAll({
        // The outer column becomes the outer block's grouping proxy, in the
        // subquery's condition or select list.
        {"SELECT a, (SELECT MAX(w.g) FROM w WHERE w.a = u.a) FROM u GROUP BY a",
         {"AEQuery",
          "    AEProject",
          "        AEAggregate",
          "            AETable: u",
          "            AEValueList",
          "                AEColumn: \"u\".\"a\"",
          "            AEValueList",
          "                AEProxyColumn: u.a",
          "        AEValueList",
          "            AEProxyColumn: u.a",
          "            AERename: EXPR_1",
          "                AEValueSubQuery",
          "                    AEProject",
          "                        AEAggregate",
          "                            AESelect",
          "                                AETable: w",
          "                                AEComparison: EQ",
          "                                    AEValueList",
          "                                        AEColumn: \"w\".\"a\"",
          "                                    AEValueList",
          "                                        AEProxyColumn: u.a",
          "                            AEValueList",
          "                                AEAggrFunction: MAX ALL",
          "                                    AEColumn: \"w\".\"g\"",
          "                        AEValueList",
          "                            AERename: EXPR_1",
          "                                AEProxyColumn: AEAggregate - column #0"}},
        {"SELECT a, (SELECT MAX(w.g) + u.a FROM w) FROM u GROUP BY a",
         {"AEQuery",
          "    AEProject",
          "        AEAggregate",
          "            AETable: u",
          "            AEValueList",
          "                AEColumn: \"u\".\"a\"",
          "            AEValueList",
          "                AEProxyColumn: u.a",
          "        AEValueList",
          "            AEProxyColumn: u.a",
          "            AERename: EXPR_1",
          "                AEValueSubQuery",
          "                    AEProject",
          "                        AEAggregate",
          "                            AETable: w",
          "                            AEValueList",
          "                                AEAggrFunction: MAX ALL",
          "                                    AEColumn: \"w\".\"g\"",
          "                        AEValueList",
          "                            AERename: EXPR_1",
          "                                AEAdd",
          "                                    AEProxyColumn: AEAggregate - column #0",
          "                                    AEProxyColumn: u.a"}},
        // Not grouped in the outer block.
        {"SELECT a, (SELECT MAX(w.g) FROM w WHERE w.a = u.f) FROM u GROUP BY a",
         {"error: NonGroupingColInSelList|u.f"}},
        // The outer aggregate is computed by the outer block, read by a proxy.
        {"SELECT (SELECT SUM(u.f) FROM w) FROM u",
         {"AEQuery", "    AEProject", "        AEAggregate", "            AETable: u", "            AEValueList",
          "                AEAggrFunction: SUM ALL", "                    AEColumn: \"u\".\"f\"", "        AEValueList",
          "            AERename: EXPR_1", "                AEValueSubQuery", "                    AEProject",
          "                        AETable: w", "                        AEValueList",
          "                            AERename: EXPR_1",
          "                                AEProxyColumn: AEAggregate - column #0"}},
        {"SELECT (SELECT SUM(w.g + u.f) FROM w) FROM u", {"error: MultiColumnsInAggrFn"}},
        // A subquery of HAVING sees the groups as well.
        {"SELECT a FROM u GROUP BY a HAVING EXISTS (SELECT g FROM w WHERE w.a = u.a)",
         {"AEQuery",
          "    AEProject",
          "        AESelect",
          "            AEAggregate",
          "                AETable: u",
          "                AEValueList",
          "                    AEColumn: \"u\".\"a\"",
          "                AEValueList",
          "                    AEProxyColumn: u.a",
          "            AEExistsPredicate",
          "                AESubQuery: ",
          "                    AEProject",
          "                        AESelect",
          "                            AETable: w",
          "                            AEComparison: EQ",
          "                                AEValueList",
          "                                    AEColumn: \"w\".\"a\"",
          "                                AEValueList",
          "                                    AEProxyColumn: u.a",
          "                        AEValueList",
          "                            AEColumn: \"w\".\"g\"",
          "        AEValueList",
          "            AEProxyColumn: u.a"}},
        {"SELECT a FROM u GROUP BY a HAVING EXISTS (SELECT g FROM w WHERE w.a = u.f)",
         {"error: NonGroupingColInSelList|u.f"}},
        {"SELECT a, (SELECT CASE WHEN w.g > 0 THEN u.a ELSE 0 END FROM w) FROM u GROUP BY a",
         {"AEQuery",
          "    AEProject",
          "        AEAggregate",
          "            AETable: u",
          "            AEValueList",
          "                AEColumn: \"u\".\"a\"",
          "            AEValueList",
          "                AEProxyColumn: u.a",
          "        AEValueList",
          "            AEProxyColumn: u.a",
          "            AERename: EXPR_1",
          "                AEValueSubQuery",
          "                    AEProject",
          "                        AETable: w",
          "                        AEValueList",
          "                            AERename: EXPR_1",
          "                                AESearchedCase",
          "                                    AEValueList",
          "                                        AESearchedWhenClause",
          "                                            AEComparison: GT",
          "                                                AEValueList",
          "                                                    AEColumn: \"w\".\"g\"",
          "                                                AEValueList",
          "                                                    AELiteral: 0; Unsigned Integer Literal",
          "                                            AEProxyColumn: u.a",
          "                                    AELiteral: 0; Unsigned Integer Literal"}},
        // Without aggregation in the outer block the column stays.
        {"SELECT (SELECT w.g FROM w WHERE w.a = u.a) FROM u",
         {"AEQuery", "    AEProject", "        AETable: u", "        AEValueList", "            AERename: EXPR_1",
          "                AEValueSubQuery", "                    AEProject", "                        AESelect",
          "                            AETable: w", "                            AEComparison: EQ",
          "                                AEValueList", "                                    AEColumn: \"w\".\"a\"",
          "                                AEValueList", "                                    AEColumn: \"u\".\"a\"",
          "                        AEValueList", "                            AEColumn: \"w\".\"g\""}},
        // The outer block aggregates once its list is complete: the column the
        // subquery read is not grouped.
        {"SELECT (SELECT w.g FROM w WHERE w.a = u.a), COUNT(*) FROM u", {"error: NonGroupingColInSelList|u.a"}},
        // The same when a later subquery's outer aggregate makes the block
        // aggregate.
        {"SELECT (SELECT w.g FROM w WHERE w.a = u.a), (SELECT SUM(u.f) FROM w) FROM u",
         {"error: NonGroupingColInSelList|u.a"}},
    });
}

} // namespace
