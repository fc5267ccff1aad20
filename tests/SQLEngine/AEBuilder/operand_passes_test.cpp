// The passes over built conditions: composing HAVING operands against the
// grouping (aggregates and grouping expressions become proxies, other
// columns are refused) and processing outer references of a nested scope.
#include "condition_testing.h"

#include "SQLEngine/AEBuilder/Boolean/AEBooleanExprProcessors.h"
#include "SQLEngine/AEBuilder/Value/AERowValueListBuilder.h"
#include "SQLEngine/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AEBuilder/Value/AEValueExprComposer.h"
#include "SQLEngine/AEBuilder/Value/AEValueExprOuterRefProcessor.h"
#include "SQLEngine/AETree/Boolean/AEBooleanNodes.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ConditionTesting;
using FerrowTest::Parameters;
using FerrowTest::Raised;

namespace {

class OperandPassTest : public ConditionTest
{
protected:
    // The FROM list and the GROUP BY items of the statement, registered in
    // the scope as the SELECT block builder registers them.
    void BuildFromAndGroups(const std::string& in_sql, const SharedPtr<AEQueryScope>& in_scope)
    {
        BuildFrom(in_sql, in_scope);
        PSParseNode* groups = Parse(in_sql, PS_NT_GROUPBY_EXPRESSION_LIST);
        for (size_t index = 0; index < groups->GetChildCount(); ++index)
        {
            in_scope->SetCurrentClause(AE_QS_GROUP_BY);
            Group(in_scope, AEValueExprBuilder(in_scope).Build(groups->GetChild(index)));
        }
    }

    // The HAVING condition of a grouped statement, built and composed.
    AutoPtr<AEBooleanExpr> ComposedHaving(const std::string& in_sql)
    {
        BuildFromAndGroups(in_sql, m_scope);
        AutoPtr<AEBooleanExpr> condition = Condition(in_sql, PS_NT_HAVING, AE_QS_HAVING, m_scope);
        AEBooleanExprProcessor::Process(*condition, m_scope);
        return condition;
    }

    // The WHERE condition of the statement built in a new scope nested in
    // the fixture's, before the outer-reference pass.
    AutoPtr<AEBooleanExpr> NestedWhere(const std::string& in_sql, SharedPtr<AEQueryScope>& out_nested)
    {
        out_nested = AEQueryScope::CreateQueryScope(m_scope);
        BuildFrom(in_sql, out_nested);
        return Condition(in_sql, PS_NT_WHERE_CLAUSE, AE_QS_WHERE, out_nested);
    }

    static AEProxyColumn* Proxy(AENode* in_node)
    {
        EXPECT_EQ(AE_NT_VX_PROXYCOLUMN, in_node->GetNodeType()) << in_node->GetLogString().GetAsUTF8();
        return (AE_NT_VX_PROXYCOLUMN == in_node->GetNodeType()) ? in_node->GetAsValueExpr()->GetAsProxyColumn()
                                                                : nullptr;
    }

    static std::string Key(const Tavro::Support::ErrorException& in_error)
    {
        return in_error.GetMessageKeyOrText().GetAsUTF8();
    }
};

} // namespace

TEST_F(OperandPassTest, AnAggregateInHavingBecomesAProxyAndALiteralStaysTheSameNode)
{
    const std::string sql = "SELECT a FROM t GROUP BY a HAVING SUM(x) > 10 AND a < 3";
    BuildFromAndGroups(sql, m_scope);
    AutoPtr<AEBooleanExpr> condition = Condition(sql, PS_NT_HAVING, AE_QS_HAVING, m_scope);
    // AEAnd(SUM(x) > 10, a < 3)
    AEComparison* sum = condition->GetAsBinaryBooleanExpr()->GetLeftOperand()->GetAsComparison();
    AEComparison* grouped = condition->GetAsBinaryBooleanExpr()->GetRightOperand()->GetAsComparison();
    AENode* ten = sum->GetRightOperand()->GetChild(0);
    AEBooleanExprProcessor::Process(*condition, m_scope);
    AEProxyColumn* aggregate = Proxy(sum->GetLeftOperand()->GetChild(0));
    ASSERT_NE(nullptr, aggregate);
    EXPECT_EQ(AE_NT_VX_AGGR_FN, aggregate->GetRefVal()->GetNodeType());
    EXPECT_EQ(ten, sum->GetRightOperand()->GetChild(0));
    AEProxyColumn* group = Proxy(grouped->GetLeftOperand()->GetChild(0));
    ASSERT_NE(nullptr, group);
    EXPECT_EQ(AE_NT_VX_COLUMN, group->GetRefVal()->GetNodeType());
    // The grouping expression a and the one aggregate.
    AutoPtr<AEValueList> aggregation = TakeAggregation(m_scope);
    EXPECT_EQ(2u, aggregation->GetChildCount());
}

TEST_F(OperandPassTest, AnUngroupedColumnInHavingIsRefused)
{
    for (const char* having : {"y > 1", "NOT (a = 1 AND y IS NULL)", "a IN (1, y)"})
    {
        m_scope = AEQueryScope::CreateQueryScope(*m_engine);
        const auto raised = Raised([&] { ComposedHaving(std::string("SELECT a FROM t GROUP BY a HAVING ") + having); });
        ASSERT_TRUE(raised.has_value()) << having;
        EXPECT_EQ("NonGroupingColInSelList", Key(*raised)) << having;
        EXPECT_NE(std::string::npos, Parameters(*raised).find("y")) << having;
    }
}

TEST_F(OperandPassTest, LikeOperandsAreReplacedInOrderAndASubqueryIsLeftAlone)
{
    AutoPtr<AEBooleanExpr> like = ComposedHaving("SELECT a FROM t GROUP BY a HAVING MAX(s) LIKE MIN(p) ESCAPE MAX(e)");
    AELikePredicate* predicate = like->GetAsLikePredicate();
    std::vector<uint16_t> positions;
    for (size_t child = 0; child < 3; ++child)
    {
        AEProxyColumn* proxy = Proxy(predicate->GetChild(child));
        ASSERT_NE(nullptr, proxy);
        positions.push_back(proxy->GetColumnNum());
    }
    EXPECT_LT(positions[0], positions[1]);
    EXPECT_LT(positions[1], positions[2]);

    // An IN over a subquery: the left list is composed, the subquery is not
    // entered (the composing pass would refuse its nodes).
    m_scope = AEQueryScope::CreateQueryScope(*m_engine);
    const std::string sql = "SELECT a FROM t GROUP BY a HAVING MAX(x) IN (1)";
    BuildFromAndGroups(sql, m_scope);
    AutoPtr<AEBooleanExpr> in = Condition(sql, PS_NT_HAVING, AE_QS_HAVING, m_scope);
    AEInPredicate* inPredicate = in->GetAsInPredicate();
    inPredicate->TakeRightOperand();
    AESubQuery* subquery =
        new AESubQuery(AutoPtr<AERelationalExpr>(new AETable(m_engine->OpenTable(
                           tavro_wstring(), tavro_wstring(), tavro_wstring(L"u"), m_scope->GetTableOpenType()))),
                       tavro_wstring(), false, false);
    inPredicate->SetRightOperand(AutoPtr<AENode>(subquery));
    // In the builders' order: outer references first, then the grouping (the
    // outer-reference pass refuses the proxies the grouping makes).
    AEBooleanExprOuterRefProcessor::Process(*in, m_scope);
    EXPECT_EQ(subquery, inPredicate->GetRightOperand());
    AEBooleanExprProcessor::Process(*in, m_scope);
    EXPECT_NE(nullptr, Proxy(inPredicate->GetLeftOperand()->GetChild(0)));
    EXPECT_EQ(subquery, inPredicate->GetRightOperand());
}

TEST_F(OperandPassTest, ANodeWithoutARuleIsRefusedByEachPass)
{
    AEBooleanTrue always;
    const auto composing = Raised([&] { AEBooleanExprProcessor::Process(always, m_scope); });
    ASSERT_TRUE(composing.has_value());
    EXPECT_EQ("InvalidOperation", Key(*composing));
    EXPECT_EQ("DefaultVisit|AEBuilder/Boolean/AEBooleanExprProcessor", Parameters(*composing).substr(0, 53));
    const auto outer = Raised([&] { AEBooleanExprOuterRefProcessor::Process(always, m_scope); });
    ASSERT_TRUE(outer.has_value());
    EXPECT_EQ("NonGroupingColInSelList", Key(*outer));
    EXPECT_EQ(always.GetLogString().GetAsUTF8(), Parameters(*outer));
}

TEST_F(OperandPassTest, AnOuterColumnBecomesTheEnclosingBlocksGroupingProxy)
{
    // The enclosing block is grouped by w.g and builds its HAVING clause.
    const std::string outerSql = "SELECT g FROM w GROUP BY g";
    BuildFromAndGroups(outerSql, m_scope);
    m_scope->SetCurrentClause(AE_QS_HAVING);

    SharedPtr<AEQueryScope> nested;
    AutoPtr<AEBooleanExpr> condition = NestedWhere("SELECT a FROM t WHERE t.a = w.g AND w.g IN (1, t.b)", nested);
    AEBooleanExprOuterRefProcessor::Process(*condition, nested);
    // AEAnd(t.a = w.g, w.g IN (1, t.b))
    AEComparison* equals = condition->GetAsBinaryBooleanExpr()->GetLeftOperand()->GetAsComparison();
    AEInPredicate* in = condition->GetAsBinaryBooleanExpr()->GetRightOperand()->GetAsInPredicate();
    EXPECT_EQ(AE_NT_VX_COLUMN, equals->GetLeftOperand()->GetChild(0)->GetNodeType());
    AEProxyColumn* proxy = Proxy(equals->GetRightOperand()->GetChild(0));
    ASSERT_NE(nullptr, proxy);
    EXPECT_EQ(m_scope.Get(), proxy->GetQueryScopeResolved());
    EXPECT_NE(nullptr, Proxy(in->GetLeftOperand()->GetChild(0)));
    EXPECT_EQ(AE_NT_VX_COLUMN, in->GetRightOperand()->GetChild(1)->GetNodeType());

    // An ungrouped column of the enclosing block is refused there.
    SharedPtr<AEQueryScope> other;
    AutoPtr<AEBooleanExpr> refused = NestedWhere("SELECT a FROM t WHERE t.a = w.a", other);
    const auto raised = Raised([&] { AEBooleanExprOuterRefProcessor::Process(*refused, other); });
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ("NonGroupingColInSelList", Key(*raised));
}

TEST_F(OperandPassTest, AnOuterColumnOfAnUngroupedSelectListIsRegisteredThere)
{
    BuildFrom("SELECT g FROM w", m_scope);
    m_scope->SetCurrentClause(AE_QS_SELECT_LIST);
    SharedPtr<AEQueryScope> nested;
    AutoPtr<AEBooleanExpr> condition = NestedWhere("SELECT a FROM t WHERE t.a = w.g", nested);
    AEBooleanExprOuterRefProcessor::Process(*condition, nested);
    AENode* outer = condition->GetAsComparison()->GetRightOperand()->GetChild(0);
    ASSERT_EQ(AE_NT_VX_COLUMN, outer->GetNodeType());
    EXPECT_EQ(std::vector<AEColumn*>{outer->GetAsValueExpr()->GetAsColumn()}, m_scope->GetSelListSubQueryColRefs());
    EXPECT_TRUE(nested->GetSelListSubQueryColRefs().empty());
}

namespace {

class ValuePassTest : public OperandPassTest
{
protected:
    // The first row of values of the statement, built in the scope as select
    // items.
    AutoPtr<AEValueList> Items(const std::string& in_sql, const SharedPtr<AEQueryScope>& in_scope)
    {
        PSParseNode* row = Parse(in_sql, PS_NT_ROW_VALUE_LIST);
        in_scope->SetCurrentClause(AE_QS_SELECT_LIST);
        return AERowValueListBuilder(in_scope).Build(row);
    }

    static std::string KeyOf(const std::function<void()>& in_call)
    {
        const auto raised = Raised(in_call);
        return raised ? Key(*raised) + "|" + Parameters(*raised) : std::string();
    }
};

} // namespace

// The list is rewritten in place as the walk goes: an item that fails leaves
// the items before it replaced (the caller drops the statement).
TEST_F(ValuePassTest, ComposingStopsAtAnUngroupedItemWithTheItemsBeforeReplaced)
{
    const std::string sql = "SELECT a FROM t GROUP BY a HAVING (a, b, SUM(x)) = (1, 2, 3)";
    BuildFromAndGroups(sql, m_scope);
    AutoPtr<AEValueList> items = Items(sql, m_scope);
    EXPECT_EQ("NonGroupingColInSelList|t.b", KeyOf([&] { AEValueExprComposer::Compose(*items, m_scope); }));
    EXPECT_NE(nullptr, Proxy(items->GetChild(0)));
    EXPECT_EQ(AE_NT_VX_COLUMN, items->GetChild(1)->GetNodeType());
    EXPECT_EQ(AE_NT_VX_AGGR_FN, items->GetChild(2)->GetNodeType());
}

TEST_F(ValuePassTest, ADefaultAndAnEmptyListAreRefused)
{
    BuildFromAndGroups("SELECT a FROM t GROUP BY a", m_scope);
    AEValueList list;
    list.AddNode(SharedPtr<AEValueExpr>(new AEDefault()));
    EXPECT_EQ("NonGroupingColInSelList|AEDefault", KeyOf([&] { AEValueExprComposer::Compose(list, m_scope); }));
    EXPECT_EQ("NonGroupingColInSelList|AEDefault",
              KeyOf([&] { AEValueExprOuterRefProcessor::Process(list, m_scope); }));
    AEValueList empty;
    EXPECT_EQ("InvalidArgument", Key(*Raised([&] { AEValueExprComposer::Compose(empty, m_scope); })));
    EXPECT_EQ("InvalidArgument", Key(*Raised([&] { AEValueExprOuterRefProcessor::Process(empty, m_scope); })));
}

// An aggregate over the enclosing block's columns belongs to that block: the
// outer-reference pass hands it there before the nested block composes, so
// the composer meeting one is an internal fault.
TEST_F(ValuePassTest, AnOuterAggregateIsHandedToItsBlockNotComposed)
{
    BuildFrom("SELECT g FROM w", m_scope);
    m_scope->SetCurrentClause(AE_QS_SELECT_LIST);
    SharedPtr<AEQueryScope> nested = AEQueryScope::CreateQueryScope(m_scope);
    const std::string sql = "SELECT a FROM t HAVING (SUM(w.g), COUNT(*)) = (1, 2)";
    BuildFrom(sql, nested);
    AutoPtr<AEValueList> items = Items(sql, nested);
    SharedPtr<AEValueExpr> outerSum = items->GetChild(0);
    EXPECT_EQ("LogicError", Key(*Raised([&] { AEValueExprComposer::Compose(*outerSum, nested); })));

    AEValueExprOuterRefProcessor::Process(*items, nested);
    AEProxyColumn* proxy = Proxy(items->GetChild(0));
    ASSERT_NE(nullptr, proxy);
    EXPECT_EQ(m_scope.Get(), proxy->GetQueryScopeResolved());
    EXPECT_EQ(outerSum.Get(), proxy->GetRefVal().Get());
    // COUNT(*) counts the nested block's rows.
    EXPECT_EQ(AE_NT_VX_COUNTSTAR, items->GetChild(1)->GetNodeType());
    // The enclosing block's aggregation list now holds the aggregate.
    m_groupedScopes.push_back(m_scope);
}
