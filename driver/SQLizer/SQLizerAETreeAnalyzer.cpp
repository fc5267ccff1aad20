/*
 * Supplies the default behaviour of a tree analyzer: hooks around query scope construction that do
 * nothing, and two tests on column nodes. One test tells whether the column's relation sits
 * directly under a join; the other builds on it and asks the query scope manager whether that
 * relation has a synthetic scope. Without a scope manager the second test answers false.
 */
#include "driver/SQLizer/SQLizerAETreeAnalyzer.h"

#include "driver/SQLizer/SQLizerQueryScopeManager.h"

#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEColumn.h"

namespace Tavro {
namespace SQLizer {

using namespace SQLEngine;

SQLizerAETreeAnalyzer::~SQLizerAETreeAnalyzer() = default;

void SQLizerAETreeAnalyzer::AnalyzeBeforeQueryScopeConstruction(AENode*) {}

void SQLizerAETreeAnalyzer::AnalyzeDuringQueryScopeConstruction(AENode*, SQLizerQueryScope&) {}

void SQLizerAETreeAnalyzer::AnalyzeQueryScopeAfterConstruction(SQLizerQueryScope*) {}

bool SQLizerAETreeAnalyzer::IsJoinTableColumnReference(AENode* in_node) const
{
    if ((nullptr == in_node) || (AE_NT_VX_COLUMN != in_node->GetNodeType()))
    {
        return false;
    }
    // Only the immediate parent counts: a relation with another node between it and the join gives
    // false.
    const AENode* relation = in_node->GetAsValueExpr()->GetAsColumn()->GetNamedRelationalExpr();
    const AENode* parent = (nullptr == relation) ? nullptr : relation->GetParent();
    return (nullptr != parent) && (AE_NT_RX_JOIN == parent->GetNodeType());
}

bool SQLizerAETreeAnalyzer::IsReferencedJoinTableColumnInSytheticSubQuery(AENode* in_node) const
{
    // Passing the first test proves a column node with a non-null relation, which the chained
    // calls below depend on.
    if (!IsJoinTableColumnReference(in_node) || (nullptr == m_queryScopeManager))
    {
        return false;
    }
    const SQLizerQueryScope* scope =
        m_queryScopeManager->GetQueryScope(in_node->GetAsValueExpr()->GetAsColumn()->GetNamedRelationalExpr());
    return (nullptr != scope) && scope->IsSyntheticQueryScope();
}

} // namespace SQLizer
} // namespace Tavro
