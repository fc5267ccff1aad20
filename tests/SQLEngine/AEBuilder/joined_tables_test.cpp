// Joined tables of FROM lists built from parsed statements: the join kinds
// and their outer-join marks, CROSS JOIN, the ODBC outer-join escape, joins
// nested in operands, ON conditions in nested scopes and faulty join nodes.
#include "condition_testing.h"

#include "SQLEngine/AEBuilder/AEQColumnName.h"
#include "SQLEngine/AEBuilder/Relational/AEJoinedTableBuilder.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Relational/AEBinaryRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Parser/PSNullParseNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ConditionTesting;
using FerrowTest::Parameters;
using FerrowTest::Raised;

namespace {

class JoinedTableTest : public ConditionTest
{
protected:
    // The one FROM item of the statement, built in a fresh topmost scope.
    AERelationalExpr* From(const std::string& in_sql)
    {
        m_scope = AEQueryScope::CreateQueryScope(*m_engine);
        BuildFrom(in_sql, m_scope);
        return m_relations.back().Get();
    }

    size_t ColumnCount() const
    {
        size_t count = 0;
        for (AEColumnIterator columns = m_scope->GetColumns(); columns.HasNext(); columns.Next())
        {
            ++count;
        }
        return count;
    }

    static std::vector<bool> OuterMarks(AERelationalExpr* in_join)
    {
        AEBinaryRelationalExpr* join = in_join->GetAsBinaryRelationalExpr();
        return {join->GetLeftOperand()->IsOuterJoinExpr(), join->GetRightOperand()->IsOuterJoinExpr()};
    }
};

// The outline of a join of t and u on t.a = u.a.
std::string JoinOutline(const std::string& in_type)
{
    return Lines({"AEJoin: " + in_type, "    AETable: t", "    AETable: u", "    AEComparison: EQ", "        AEValueList",
                  "            AEColumn: \"t\".\"a\"", "        AEValueList", "            AEColumn: \"u\".\"a\""});
}

} // namespace

TEST_F(JoinedTableTest, JoinKindsGiveTheirTypeAndOuterJoinMarks)
{
    const struct
    {
        std::string m_join;
        std::string m_type;
        bool m_isOuter;
    } cases[] = {
        {"JOIN", "AE_INNER_JOIN", false},
        {"INNER JOIN", "AE_INNER_JOIN", false},
        {"LEFT JOIN", "AE_LEFT_OUTER_JOIN", true},
        {"RIGHT OUTER JOIN", "AE_RIGHT_OUTER_JOIN", true},
        {"FULL JOIN", "AE_FULL_OUTER_JOIN", true},
    };
    for (const auto& testCase : cases)
    {
        AERelationalExpr* join = From("SELECT t.a FROM t " + testCase.m_join + " u ON t.a = u.a");
        EXPECT_EQ(JoinOutline(testCase.m_type), Outline(join)) << testCase.m_join;
        EXPECT_EQ((std::vector<bool>{testCase.m_isOuter, testCase.m_isOuter}), OuterMarks(join)) << testCase.m_join;
        // Both operands' tables are registered for the later clauses: the
        // nine columns of t and the two of u.
        EXPECT_EQ(11u, ColumnCount()) << testCase.m_join;
    }

    AERelationalExpr* cross = From("SELECT t.a FROM t CROSS JOIN u");
    EXPECT_EQ(Lines({"AECrossJoin", "    AETable: t", "    AETable: u"}), Outline(cross));
    EXPECT_EQ((std::vector<bool>{false, false}), OuterMarks(cross));
}

TEST_F(JoinedTableTest, TheOuterJoinEscapeGivesTheJoinItEncloses)
{
    const std::string plain = Outline(From("SELECT t.a FROM t LEFT OUTER JOIN u ON t.a = u.a"));
    EXPECT_EQ(JoinOutline("AE_LEFT_OUTER_JOIN"), plain);
    EXPECT_EQ(plain, Outline(From("SELECT t.a FROM {oj t LEFT OUTER JOIN u ON t.a = u.a}")));
    AERelationalExpr* escaped = From("SELECT t.a FROM {oj t LEFT OUTER JOIN u ON t.a = u.a}");
    EXPECT_EQ((std::vector<bool>{true, true}), OuterMarks(escaped));
}

TEST_F(JoinedTableTest, AJoinInTheLeftOperandIsBuiltWithItsConditionFirst)
{
    // The outer condition reads columns of all three tables.
    AERelationalExpr* join = From("SELECT t.a FROM t JOIN u ON t.a = u.a LEFT JOIN w ON w.g = u.f AND w.a = t.b");
    EXPECT_EQ(Lines({"AEJoin: AE_LEFT_OUTER_JOIN",
                     "    AEJoin: AE_INNER_JOIN",
                     "        AETable: t",
                     "        AETable: u",
                     "        AEComparison: EQ",
                     "            AEValueList",
                     "                AEColumn: \"t\".\"a\"",
                     "            AEValueList",
                     "                AEColumn: \"u\".\"a\"",
                     "    AETable: w",
                     "    AEAnd",
                     "        AEComparison: EQ",
                     "            AEValueList",
                     "                AEColumn: \"w\".\"g\"",
                     "            AEValueList",
                     "                AEColumn: \"u\".\"f\"",
                     "        AEComparison: EQ",
                     "            AEValueList",
                     "                AEColumn: \"w\".\"a\"",
                     "            AEValueList",
                     "                AEColumn: \"t\".\"b\""}),
              Outline(join));
    // The inner join is an outer join's operand, marked as such.
    EXPECT_EQ((std::vector<bool>{true, true}), OuterMarks(join));
    EXPECT_EQ((std::vector<bool>{false, false}), OuterMarks(join->GetAsBinaryRelationalExpr()->GetLeftOperand()));
}

TEST_F(JoinedTableTest, TheOuterReferencePassRunsOnAnOnConditionOfANestedScopeOnly)
{
    // The enclosing block is grouped by w.g and builds its HAVING clause.
    BuildFrom("SELECT g FROM w", m_scope);
    m_scope->SetCurrentClause(AE_QS_GROUP_BY);
    AEQColumnName grouped;
    grouped.m_columnName = tavro_wstring(L"g");
    AEColumnInfo info;
    m_scope->ResolveColumn(grouped, info);
    Group(m_scope, SharedPtr<AEValueExpr>(new AEColumn(info)));
    m_scope->SetCurrentClause(AE_QS_HAVING);

    SharedPtr<AEQueryScope> nested = AEQueryScope::CreateQueryScope(m_scope);
    BuildFrom("SELECT t.a FROM t JOIN u ON t.a = w.g", nested);
    AEJoin* join = m_relations.back()->GetAsJoin();
    AENode* outer = join->GetJoinCond()->GetAsComparison()->GetRightOperand()->GetChild(0);
    EXPECT_EQ(AE_NT_VX_PROXYCOLUMN, outer->GetNodeType());
    EXPECT_EQ(AE_NT_VX_COLUMN, join->GetJoinCond()->GetAsComparison()->GetLeftOperand()->GetChild(0)->GetNodeType());

    // An ungrouped outer column is refused by the pass.
    SharedPtr<AEQueryScope> other = AEQueryScope::CreateQueryScope(m_scope);
    const auto raised = Raised([&] { BuildFrom("SELECT t.a FROM t JOIN u ON t.a = w.a", other); });
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ("NonGroupingColInSelList", raised->GetMessageKeyOrText().GetAsUTF8());
}

TEST_F(JoinedTableTest, AFailedConditionLeavesNoCurrentJoinBehind)
{
    const auto raised = Raised([&] { From("SELECT t.a FROM t JOIN u ON t.a = zz"); });
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ("ColumnNotFound", raised->GetMessageKeyOrText().GetAsUTF8());
    // The failed join is gone; a name resolved in the FROM clause now finds
    // no join to search instead of reading the destroyed one.
    AEQColumnName name;
    name.m_columnName = tavro_wstring(L"a");
    AEColumnInfo info;
    const auto afterwards = Raised([&] { m_scope->ResolveColumn(name, info); });
    ASSERT_TRUE(afterwards.has_value());
    EXPECT_EQ("ColumnNotFound", afterwards->GetMessageKeyOrText().GetAsUTF8());
}

TEST_F(JoinedTableTest, FaultyJoinNodesAreRefused)
{
    PSParseNode* join = Parse("SELECT t.a FROM t JOIN u ON t.a = u.a", PS_NT_INNER_JOIN);
    AutoPtr<PSParseNode> absent(new PSNullParseNode());
    join->SetChild(2, absent.Get());
    const auto nullCondition = Raised([&] { AEJoinedTableBuilder(m_scope).Build(join); });
    ASSERT_TRUE(nullCondition.has_value());
    EXPECT_EQ("InvalidParseTree", nullCondition->GetMessageKeyOrText().GetAsUTF8());
    EXPECT_EQ("AEBuilder/Relational/AEJoinedTableBuilder", Parameters(*nullCondition).substr(0, 41));

    PSParseNode* table = Parse("SELECT t.a FROM t", PS_NT_TABLE_NAME);
    const auto notAJoin = Raised([&] { AEJoinedTableBuilder(m_scope).Build(table); });
    ASSERT_TRUE(notAJoin.has_value());
    EXPECT_EQ("InvalidParseTree", notAJoin->GetMessageKeyOrText().GetAsUTF8());

    for (PSNonTerminalType kind : {PS_NT_CROSS_JOIN, PS_NT_OUTER_JOIN_VT, PS_NT_AND})
    {
        const auto raised = Raised([&] { TranslateJoinType(kind); });
        ASSERT_TRUE(raised.has_value());
        EXPECT_EQ("InvalidArgument", raised->GetMessageKeyOrText().GetAsUTF8());
    }
    EXPECT_EQ(AE_FULL_OUTER_JOIN, TranslateJoinType(PS_NT_FULL_OUTER_JOIN));
}
