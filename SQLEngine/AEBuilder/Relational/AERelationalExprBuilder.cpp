/*
 * Dispatches a query expression to the builder for its kind: set operation, native query, select
 * block, sorted select or table value list. Besides the node it records whether the query is
 * correlated, which is known once the build is done. The new-scope flag decides whether a query is
 * built in a child of the caller's scope or in the caller's own. A sorted select is handled here
 * by building its block through a second instance and putting the limit and sort on top.
 */
#include "SQLEngine/AEBuilder/Relational/AERelationalExprBuilder.h"

#include "SQLEngine/AEBuilder/AEBuilderUtilities.h"
#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Relational/AENativeRelationExprBuilder.h"
#include "SQLEngine/AEBuilder/Relational/AESelectBlockBuilder.h"
#include "SQLEngine/AEBuilder/Relational/AESetOperationBuilder.h"
#include "SQLEngine/AEBuilder/Relational/AETableConstructorListBuilder.h"
#include "SQLEngine/AETree/AETopNSort.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "AEBuilder/Relational/AERelationalExprBuilder";

} // namespace

// With in_isNewScope false a select block is built directly in the caller's scope, so the caller
// can set it up beforehand, as BuildSortedSelectStatement does with the sort list.
AERelationalExprBuilder::AERelationalExprBuilder(Support::SharedPtr<AEQueryScope> in_queryScope, bool in_isNewScope)
    : m_queryScope(std::move(in_queryScope)), m_isNewScope(in_isNewScope), m_isQueryCorrelated(false)
{
    if (m_queryScope.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
}

AERelationalExprBuilder::~AERelationalExprBuilder() = default;

void AERelationalExprBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    TAVRO_ASSERT(!m_queryScope.IsNull());
    switch (in_node->GetNonTerminalType())
    {
    case PS_NT_UNION:
    case PS_NT_UNION_ALL:
    case PS_NT_EXCEPT:
    case PS_NT_EXCEPT_ALL:
    case PS_NT_INTERSECT:
    case PS_NT_INTERSECT_ALL:
        BuildSetOperation(in_node);
        return;
    case PS_NT_NATIVE_QUERY:
        BuildNativeQuery(in_node);
        return;
    case PS_NT_SELECT_STATEMENT:
        BuildSelectStatement(in_node);
        return;
    case PS_NT_SORTED_SELECT_STATEMENT:
        BuildSortedSelectStatement(in_node);
        return;
    case PS_NT_TABLE_VALUE_LIST:
        BuildTableValueList(in_node);
        return;
    default:
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
}

// Each call may create another scope, so a caller keeps the result and asks the same object for
// the correlation afterwards.
Support::SharedPtr<AEQueryScope> AERelationalExprBuilder::ScopeForQuery() const
{
    return m_isNewScope ? AEQueryScope::CreateQueryScope(m_queryScope) : m_queryScope;
}

void AERelationalExprBuilder::BuildSetOperation(PSNonTerminalParseNode* in_node)
{
    // With a new scope the flag stays off the caller's, where it would restrict the ORDER BY of a
    // query that is not itself a set operation.
    if (!m_isNewScope)
    {
        // The top-level ORDER BY may then only name select items.
        m_queryScope->SetHasSetOperation(true);
    }
    AESetOperationBuilder operation(m_queryScope, m_isNewScope);
    m_nodePtr = operation.Build(in_node);
    m_isQueryCorrelated = operation.IsQueryCorrelated();
}

void AERelationalExprBuilder::BuildTableValueList(PSNonTerminalParseNode* in_node)
{
    // Rows cannot refer to an enclosing query: never correlated.
    m_nodePtr = AETableConstructorListBuilder(m_queryScope).Build(in_node);
}

void AERelationalExprBuilder::BuildSelectStatement(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node && (PS_NT_SELECT_STATEMENT == in_node->GetNonTerminalType()));
    Support::SharedPtr<AEQueryScope> scope = ScopeForQuery();
    m_nodePtr = AESelectBlockBuilder(scope).Build(in_node);
    m_isQueryCorrelated = scope->IsQueryCorrelated();
}

void AERelationalExprBuilder::BuildNativeQuery(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node && (PS_NT_NATIVE_QUERY == in_node->GetNonTerminalType()));
    Support::SharedPtr<AEQueryScope> scope = ScopeForQuery();
    m_nodePtr = AENativeRelationExprBuilder(scope).Build(in_node);
    m_isQueryCorrelated = scope->IsQueryCorrelated();
}

void AERelationalExprBuilder::BuildSortedSelectStatement(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node && (PS_NT_SORTED_SELECT_STATEMENT == in_node->GetNonTerminalType()));
    // The limit is child 1 of the select block, so child 0 has to be known as a select block
    // before the limit is read from it.
    if ((2 != in_node->GetChildCount()) || !IsOfKind(in_node->GetChild(0), PS_NT_SELECT_STATEMENT))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    PSParseNode* select = in_node->GetChild(0);
    PSParseNode* limit = select->GetChild(1);
    TAVRO_ASSERT(limit);
    // Without a limit the order of a subquery's rows means nothing.
    if (IsNull(limit))
    {
        SETHROW(SE_ERR_ORDER_BY_IN_SUBQUERY_WITHOUT_TOP);
    }
    PSParseNode* orderBy = in_node->GetChild(1);
    if (!IsOfKind(orderBy, PS_NT_ORDER_BY) || (1 != orderBy->GetChildCount()))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    // The block, its ORDER BY and its sort keys belong to a scope of their
    // own, whatever the caller asked.
    Support::SharedPtr<AEQueryScope> scope = AEQueryScope::CreateQueryScope(m_queryScope);
    // Both settings must precede the build: the select block turns the sort list into sort keys,
    // and the order flag makes it leave the limit to the sort node made below, so that the limit
    // is not applied twice.
    scope->SetPtSortSpecList(orderBy->GetChild(0));
    scope->SetHasOrderBy(true);
    // Passing false keeps the block in this prepared scope; true would build it in a child, apart
    // from the settings just made.
    AERelationalExprBuilder block(scope, false);
    Support::AutoPtr<AERelationalExpr> query = block.Build(select);
    m_isQueryCorrelated = scope->IsQueryCorrelated();
    // The scope goes along since it holds the sort specification that the block stored in it.
    m_nodePtr = Support::AutoPtr<AERelationalExpr>(
        AEBuilderUtilities::BuildTopNSortNode(limit->GetAsNonTerminalParseNode(), std::move(query), scope).Detach());
}

} // namespace SQLEngine
} // namespace Tavro
