#include "driver/SQLizer/DruneAETreeAnalyzer.h"

#include "driver/Core/DruneSettings.h"
#include "driver/SQLizer/SQLizerPropertyManager.h"
#include "driver/SQLizer/SQLizerQueryScope.h"
#include "driver/SQLizer/SQLizerQueryScopeManager.h"

#include "driver/SQLizer/SQLizerNodeClasses.h"

#include <set>

namespace Tavro {
namespace Drune {

using namespace SQLEngine;
using namespace SQLizer;

namespace {

// Only equalities, joined by AND and OR, stay in ON.
bool IsValidJoinCond(const AENode* in_condition)
{
    if (nullptr == in_condition)
    {
        return false;
    }
    switch (in_condition->GetNodeType())
    {
    case AE_NT_BX_AND:
    case AE_NT_BX_OR:
        return IsValidJoinCond(in_condition->GetChild(0)) && IsValidJoinCond(in_condition->GetChild(1));
    case AE_NT_BX_COMPARISON:
        return SE_COMP_EQ == static_cast<const AEComparison*>(in_condition)->GetComparisonOp();
    default:
        return false;
    }
}

// The number of the aggregation's output column the value reads, through a
// rename; -1 when it is anything else.
int32_t AggregateColumnOf(const AENode* in_value, const AENode* in_aggregate)
{
    if ((nullptr != in_value) && (AE_NT_VX_RENAME == in_value->GetNodeType()))
    {
        in_value = in_value->GetChild(0);
    }
    if ((nullptr == in_value) || (AE_NT_VX_PROXYCOLUMN != in_value->GetNodeType()))
    {
        return -1;
    }
    const AEProxyColumn* proxy = static_cast<const AEProxyColumn*>(in_value);
    return (in_aggregate == proxy->GetRelationalExpr()) ? static_cast<int32_t>(proxy->GetColumnNum()) : -1;
}

// The rows of a projection over a grouping are distinct already when every
// grouping expression is among the select items: one row per group, and the
// groups differ in those items.
bool IsDistinctByGrouping(const AEProject* in_projection)
{
    const AENode* operand = in_projection->GetChild(0);
    if ((nullptr != operand) && (AE_NT_RX_SELECT == operand->GetNodeType()))
    {
        operand = operand->GetChild(0);
    }
    if ((nullptr == operand) || (AE_NT_RX_AGGREGATE != operand->GetNodeType()))
    {
        return false;
    }
    const AEValueList* grouping = static_cast<const AEAggregate*>(operand)->GetGroupingList();
    if ((nullptr == grouping) || (0 == grouping->GetChildCount()))
    {
        return false;
    }
    std::set<int32_t> selected;
    const AEValueList* items = in_projection->GetProjectionList();
    for (size_t index = 0; index < items->GetChildCount(); ++index)
    {
        selected.insert(AggregateColumnOf(items->GetChild(index), operand));
    }
    for (size_t index = 0; index < grouping->GetChildCount(); ++index)
    {
        const int32_t column = AggregateColumnOf(grouping->GetChild(index), operand);
        if ((column < 0) || (0 == selected.count(column)))
        {
            return false;
        }
    }
    return true;
}

// Every DISTINCT of the scope stands over a projection whose grouping makes
// its rows distinct. The scope's projections are found through their select
// items, which are the scope's derived columns.
bool IsEveryDistinctRedundant(const SQLizerQueryScope& in_scope)
{
    const SQLizerQueryScopeManager& manager = *in_scope.GetManager();
    std::set<const AENode*> projections;
    for (const AEValueExpr* column : in_scope.GetDerivedColumns())
    {
        const AENode* list = column->GetParent();
        const AENode* projection = (nullptr == list) ? nullptr : list->GetParent();
        if ((nullptr != projection) && (AE_NT_RX_PROJECT == projection->GetNodeType()) &&
            (manager.GetQueryScope(projection) == &in_scope))
        {
            projections.insert(projection);
        }
    }
    bool isAnyDistinct = false;
    for (const AENode* projection : projections)
    {
        const AENode* parent = projection->GetParent();
        if ((nullptr == parent) || (AE_NT_RX_DISTINCT != parent->GetNodeType()) ||
            (manager.GetQueryScope(parent) != &in_scope))
        {
            continue;
        }
        isAnyDistinct = true;
        if (!IsDistinctByGrouping(static_cast<const AEProject*>(projection)))
        {
            return false;
        }
    }
    return isAnyDistinct;
}

} // namespace

bool DruneAETreeAnalyzer::IsHiveBelow(uint16_t in_major, uint16_t in_minor) const
{
    return (m_settings.m_hiveMajorVersion < in_major) ||
           ((m_settings.m_hiveMajorVersion == in_major) && (m_settings.m_hiveMinorVersion < in_minor));
}

void DruneAETreeAnalyzer::AnalyzeBeforeQueryScopeConstruction(AENode* in_node)
{
    const AENodeType type = in_node->GetNodeType();
    if (AE_NT_RX_UNION == type)
    {
        AnalyzeUnion(in_node);
        return;
    }
    const AENode* parent = in_node->GetParent();
    if ((AE_NT_RX_JOIN == type) && (nullptr != parent) && (AE_NT_RX_JOIN == parent->GetNodeType()))
    {
        GetQueryScopeManager()->AddSyntheticQueryScopeDefinition(in_node);
    }
}

void DruneAETreeAnalyzer::AnalyzeUnion(AENode* in_node)
{
    const AENode* parent = in_node->GetParent();
    const bool isTopLevel = (nullptr != parent) && ((AE_NT_STMT_QUERY == parent->GetNodeType()) ||
                                                    (AE_NT_STMT_INSERT == parent->GetNodeType()));
    if ((IsUnionDistinct(in_node) && IsHiveBelow(1, 2)) || (isTopLevel && IsHiveBelow(0, 13)))
    {
        GetQueryScopeManager()->AddSyntheticQueryScopeDefinition(in_node);
    }
}

bool DruneAETreeAnalyzer::IsUnionDistinct(AENode* in_union) const
{
    return !in_union->GetAsRelationalExpr()->GetAsUnion()->IsAllOptPresent() || (0 != m_unionsMadeAll.count(in_union));
}

void DruneAETreeAnalyzer::AnalyzeDuringQueryScopeConstruction(AENode* in_node, SQLizerQueryScope& io_scope)
{
    if (AE_NT_RX_JOIN != in_node->GetNodeType())
    {
        return;
    }
    AEJoin* join = in_node->GetAsRelationalExpr()->GetAsJoin();
    if ((AE_INNER_JOIN == join->GetJoinType()) && !IsValidJoinCond(join->GetJoinCond()))
    {
        io_scope.SetToGenerateJoinCondInWhereClause(join);
    }
}

void DruneAETreeAnalyzer::AnalyzeQueryScopeAfterConstruction(SQLizerQueryScope* in_scope)
{
    // DISTINCT is left out only where the grouping alone makes the rows
    // distinct; elsewhere leaving it out would return duplicate rows.
    if (in_scope->HasDistinctClause() && in_scope->HasGroupByClause() && IsEveryDistinctRedundant(*in_scope))
    {
        GetPropertyManager()->SetScopeProperty(SQLIZER_PROP_OMIT_DISTINCT_KEYWORD);
    }
    if (!in_scope->IsSyntheticQueryScope())
    {
        return;
    }
    SQLizerSyntheticQueryScope* synthetic = static_cast<SQLizerSyntheticQueryScope*>(in_scope);
    AENode* root = synthetic->GetRootNode();
    if ((AE_NT_RX_UNION == root->GetNodeType()) && IsUnionDistinct(root))
    {
        // Written as SELECT DISTINCT over a UNION ALL sub-query.
        synthetic->GenerateDistinctInParentQueryScope();
        root->GetAsRelationalExpr()->GetAsUnion()->SetAllOptPresent(true);
        m_unionsMadeAll.insert(root);
    }
}

} // namespace Drune
} // namespace Tavro
