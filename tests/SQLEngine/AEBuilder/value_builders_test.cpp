// Values, column references, select lists, GROUP BY lists and row values
// built from parsed statements through the tree builder's entry, each case
// the outline of the built tree or the error raised.
#include "statement_builder_testing.h"

#include "SQLEngine/AETree/AEUtils.h"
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

} // namespace
