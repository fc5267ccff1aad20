/*
 * Finds the one query scope that the column references below an expression belong to, and
 * remembers the answer per inner node. Lookup and Compute call each other down the tree, and Find
 * and FindOrRaise differ only in how they report references to several scopes. The map is keyed by
 * node address and owns nothing, so nodes must outlive their use here.
 */
#include "AEUniqueScopeCache.h"

#include "SQLEngine/AETree/AENodeUtils.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

AEQueryScope* AEUniqueScopeCache::Find(AEValueExpr* in_expression)
{
    TAVRO_ASSERT(in_expression);
    const Answer answer = Lookup(in_expression);
    return answer.m_isMixed ? nullptr : answer.m_scope;
}

AEQueryScope* AEUniqueScopeCache::FindOrRaise(AEValueExpr* in_expression)
{
    TAVRO_ASSERT(in_expression);
    const Answer answer = Lookup(in_expression);
    if (answer.m_isMixed)
    {
        SETHROW(SE_ERR_MULTI_COLS_IN_AGGR_FN);
    }
    return answer.m_scope;
}

AEUniqueScopeCache::Answer AEUniqueScopeCache::Lookup(AENode* in_node)
{
    // A leaf is answered at once: keeping it would cost more than asking.
    if (0 == in_node->GetChildCount())
    {
        return Compute(in_node);
    }
    const auto known = m_answers.find(in_node);
    if (m_answers.end() != known)
    {
        return known->second;
    }
    // Compute recurses into Lookup and may grow the map, so the iterator above is not used after
    // it; the answer is added by a fresh insertion.
    const Answer answer = Compute(in_node);
    m_answers.emplace(in_node, answer);
    return answer;
}

// The walk of FindUniqueQueryScope, bottom up: a subquery counts for nothing,
// a column or proxy column for its scope, any other node for its children.
AEUniqueScopeCache::Answer AEUniqueScopeCache::Compute(AENode* in_node)
{
    // Tested before the children are walked, or columns inside the subquery would count as
    // references of the outer expression.
    if (IsSubQuery(in_node))
    {
        return {nullptr, false};
    }
    const AENodeType type = in_node->GetNodeType();
    if ((AE_NT_VX_COLUMN == type) || (AE_NT_VX_PROXYCOLUMN == type))
    {
        AEValueExpr* reference = in_node->GetAsValueExpr();
        AEQueryScope* scope = (AE_NT_VX_COLUMN == type) ? reference->GetAsColumn()->GetQueryScopeResolved()
                                                        : reference->GetAsProxyColumn()->GetQueryScopeResolved();
        TAVRO_ASSERT(scope);
        return {scope, false};
    }
    Answer combined = {nullptr, false};
    const size_t count = in_node->GetChildCount();
    for (size_t index = 0; (index < count) && !combined.m_isMixed; ++index)
    {
        AENode* child = in_node->GetChild(index);
        if (nullptr == child)
        {
            continue;
        }
        const Answer answer = Lookup(child);
        // Scopes are compared by address, and a child without references changes nothing: children
        // answering A, none, B combine to A, A, then mixed, which ends the loop.
        if (answer.m_isMixed ||
            ((nullptr != combined.m_scope) && (nullptr != answer.m_scope) && (combined.m_scope != answer.m_scope)))
        {
            combined = {nullptr, true};
        }
        else if (nullptr != answer.m_scope)
        {
            combined.m_scope = answer.m_scope;
        }
    }
    return combined;
}

} // namespace SQLEngine
} // namespace Tavro
