// Values, column references, select lists, GROUP BY lists and row values
// built from parsed statements through the tree builder's entry, each case
// the outline of the built tree or the error raised.
#include "statement_builder_testing.h"

#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace StatementBuilderTesting;

namespace {

class ValueBuilderTest : public StatementBuildTest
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

TEST_F(ValueBuilderTest, ColumnsResolveThroughTheScopesOrFailNamingThemselves)
{
    ExpectAll({
        {"SELECT f FROM u", {"AEQuery", "    AEProject", "        AETable: u", "        AEValueList",
                             "            AEColumn: \"u\".\"f\""}},
        {"SELECT c FROM u", {"error: ColumnNotFound|c"}},
        {"SELECT t.c FROM u", {"error: MultiPartColNameNotBound|t.c"}},
        {"SELECT u.c FROM u", {"error: MultiPartColNameNotBound|u.c"}},
        {"SELECT a FROM u, w", {"error: NonUniqueColRef|a"}},
        {"SELECT w.a FROM u, w", {"AEQuery", "    AEProject", "        AECrossJoin", "            AETable: u",
                                  "            AETable: w", "        AEValueList", "            AEColumn: \"w\".\"a\""}},
        // Without catalogs a three-part column names a schema the source lacks.
        {"SELECT s.u.f FROM u", {"error: SchemaNotSupported"}},
    });
}


// The correlation flags of the statement's subqueries in pre-order, and the
// outer-reference flag of each column, as "sub:1", "col u.f:outer".
std::string CorrelationOf(AENode* in_root)
{
    std::string text;
    for (AETreeWalker walker(in_root); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (AE_NT_RX_SUBQUERY == node->GetNodeType())
        {
            text += std::string(" sub:") + (node->GetAsRelationalExpr()->GetAsSubQuery()->IsCorrelated() ? "1" : "0");
        }
        else if (AE_NT_VX_SUBQUERY == node->GetNodeType())
        {
            text += std::string(" vsub:") + (dynamic_cast<AEValueSubQuery&>(*node).IsCorrelated() ? "1" : "0");
        }
        else if (AE_NT_VX_COLUMN == node->GetNodeType())
        {
            AEColumn* column = node->GetAsValueExpr()->GetAsColumn();
            text += " " + AEUtils::GetQColString(column).GetAsUTF8() + (column->IsOuterRef() ? ":outer" : "");
        }
    }
    return text;
}

TEST_F(ValueBuilderTest, AnOuterReferenceMarksEveryScopeUpToItsOwnerCorrelated)
{
    AutoPtr<AEStatement> statement =
        Statement("SELECT f FROM u WHERE EXISTS (SELECT g FROM w WHERE EXISTS (SELECT i FROM v WHERE i = u.f))");
    EXPECT_EQ(" sub:1 sub:1 v.i u.f:outer v.i w.g u.f", CorrelationOf(statement.Get()));
    statement = Statement("SELECT f FROM u WHERE EXISTS (SELECT g FROM w WHERE EXISTS (SELECT i FROM v WHERE i = w.g))");
    EXPECT_EQ(" sub:0 sub:1 v.i w.g:outer v.i w.g u.f", CorrelationOf(statement.Get()));
}

TEST_F(ValueBuilderTest, StarsExpandInScopeOrderAndAliasesRename)
{
    ExpectAll({
        {"SELECT * FROM u, w",
         {"AEQuery", "    AEProject", "        AECrossJoin", "            AETable: u", "            AETable: w",
          "        AEValueList", "            AEColumn: \"u\".\"a\"", "            AEColumn: \"u\".\"f\"",
          "            AEColumn: \"w\".\"a\"", "            AEColumn: \"w\".\"g\""}},
        {"SELECT w.*, u.f FROM u, w",
         {"AEQuery", "    AEProject", "        AECrossJoin", "            AETable: u", "            AETable: w",
          "        AEValueList", "            AEColumn: \"w\".\"a\"", "            AEColumn: \"w\".\"g\"",
          "            AEColumn: \"u\".\"f\""}},
        {"SELECT x.* FROM u, w", {"error: InvalidColumnPrefix|x"}},
        {"SELECT y.* FROM u y", {"AEQuery", "    AEProject", "        AETable: y as y", "        AEValueList",
                                 "            AEColumn: \"y\".\"a\"", "            AEColumn: \"y\".\"f\""}},
        {"SELECT a AS n, f FROM u",
         {"AEQuery", "    AEProject", "        AETable: u", "        AEValueList", "            AERename: n",
          "                AEColumn: \"u\".\"a\"", "            AEColumn: \"u\".\"f\""}},
    });
}

// The grouping list with its proxies, or the error of the GROUP BY clause.
TEST_F(ValueBuilderTest, GroupByItemsOrdinalsAndTheirErrors)
{
    const std::vector<std::string> groupedByA = {
        "AEQuery", "    AEProject", "        AEAggregate", "            AETable: u", "            AEValueList",
        "                AEColumn: \"u\".\"a\"", "            AEValueList", "                AEProxyColumn: u.a",
        "        AEValueList", "            AEProxyColumn: u.a"};
    ExpectAll({
        {"SELECT a FROM u GROUP BY 1", groupedByA},
        {"SELECT a FROM u GROUP BY a, 1, a", groupedByA},
        {"SELECT a FROM u GROUP BY 0", {"error: GroupByPositionNumberOutOfRange"}},
        {"SELECT a FROM u GROUP BY 2", {"error: GroupByPositionNumberOutOfRange"}},
        {"SELECT a FROM u GROUP BY 70000", {"error: GroupByPositionNumberOutOfRange"}},
        {"SELECT * FROM u GROUP BY 1", {"error: GroupByPositionNumberWithStar"}},
        // A star anywhere in the select list leaves its positions uncounted.
        {"SELECT a, * FROM u GROUP BY 1", {"error: GroupByPositionNumberWithStar"}},
        {"SELECT a FROM u GROUP BY COUNT(f)", {"error: AggrFnAndSubQueryInGroupBy"}},
        {"SELECT a FROM u GROUP BY 'k'", {"error: ExprInGroupByNotRowBased"}},
        // The enclosing query's columns are out of reach in a GROUP BY.
        {"SELECT f FROM u WHERE EXISTS (SELECT g FROM w GROUP BY u.f)", {"error: MultiPartColNameNotBound|u.f"}},
        {"SELECT a, f FROM u GROUP BY f, 2, a, f",
         {"AEQuery", "    AEProject", "        AEAggregate", "            AETable: u", "            AEValueList",
          "                AEColumn: \"u\".\"f\"", "                AEColumn: \"u\".\"a\"", "            AEValueList",
          "                AEProxyColumn: u.f", "                AEProxyColumn: u.a", "        AEValueList",
          "            AEProxyColumn: u.a", "            AEProxyColumn: u.f"}},
    });
}

// The aggregate's map from grouping-list position to the 0-based select-list
// position an ordinal named, as "list:select" pairs.
TEST_F(ValueBuilderTest, OrdinalsAreMappedToTheirSelectListPositions)
{
    const auto mapOf = [this](const std::string& in_sql) {
        AutoPtr<AEStatement> statement = Statement(in_sql);
        std::string text;
        for (AETreeWalker walker(statement.Get()); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            if (AE_NT_RX_AGGREGATE == node->GetNodeType())
            {
                for (const auto& entry : node->GetAsRelationalExpr()->GetAsAggregate()->GetOrdinalReferences())
                {
                    text += " " + std::to_string(entry.first) + ":" + std::to_string(entry.second);
                }
            }
        }
        return text;
    };
    EXPECT_EQ(" 1:1", mapOf("SELECT a, f FROM u GROUP BY a, 2"));
    EXPECT_EQ(" 0:1 1:0", mapOf("SELECT a, f FROM u GROUP BY 2, 1"));
    // A dropped repetition takes no position.
    EXPECT_EQ(" 1:0", mapOf("SELECT a, f FROM u GROUP BY f, 2, 1"));
}

} // namespace
