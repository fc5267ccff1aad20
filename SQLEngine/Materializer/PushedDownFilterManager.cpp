/*
 * Tracks which of the filters pushed down to a table are satisfied and reports the outcome when
 * the manager is destroyed. The constructor maps each filter expression to its filter and to the
 * indexable predicate derived from it, if there is one. The Update methods then collect satisfied
 * predicates and expressions in sets, and the destructor marks the matching filters and hands
 * their dependencies to the container. The container and its filters must therefore outlive this
 * object.
 */
#include "SQLEngine/Materializer/PushedDownFilterManager.h"

#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/ETree/ETCacheInvalidationListener.h"
#include "SQLEngine/Indexes/AEIndexUtilities.h"
#include "SQLEngine/Indexes/AEIndexablePredicate.h"
#include "SQLEngine/Materializer/IPushDownContainer.h"
#include "SQLEngine/Materializer/IPushDownFilter.h"
#include "Support/Tavro.h"

#include <algorithm>

namespace Tavro {
namespace SQLEngine {

PushedDownFilterManager::PushedDownFilterManager(AETable* in_table, IPushDownContainer* in_container)
    : m_table(in_table), m_container(in_container)
{
    TAVRO_ASSERT(in_table);
    TAVRO_ASSERT(in_container);
    for (IPushDownFilter* filter : in_container->GetFilters())
    {
        TAVRO_ASSERT(filter);
        AEBooleanExpr* expression = filter->GetFilter();
        m_pushedDownBooleanExprs.push_back(expression);
        m_boolExprToFilterMap[expression] = filter;
    }
    // Works on the expressions gathered above, so the loop over the filters has to be complete
    // first.
    AEIndexUtilities::ExtractIndexablePredicates(in_table, m_pushedDownBooleanExprs, m_indexablePredicates);
    for (AEIndexablePredicate* predicate : m_indexablePredicates)
    {
        for (AEBooleanExpr* parent : predicate->GetParentBooleanExprs())
        {
            // An expression may be the parent of one indexable predicate only, while a predicate
            // may have several parents. The insertion is kept out of the assertion so that it does
            // not depend on the assertion being evaluated.
            const bool isNew = m_boolExprToIndexablePredMap.emplace(parent, predicate).second;
            TAVRO_ASSERT(isNew);
        }
    }
}

PushedDownFilterManager::~PushedDownFilterManager()
{
    MarkAndRecordDependencies();
}

void PushedDownFilterManager::MarkAndRecordDependencies()
{
    std::set<AERelationalExpr*> relations;
    std::set<AEParameter*> parameters;
    for (AEBooleanExpr* expression : m_satisfiedExprs)
    {
        const auto filter = m_boolExprToFilterMap.find(expression);
        TAVRO_ASSERT(m_boolExprToFilterMap.end() != filter);
        filter->second->SetIsPushedDown();
        ETCacheInvalidationListener::ExtractDependencies(expression, m_table, relations, parameters);
    }
    m_container->AddSubtreeDependencies(relations.begin(), relations.end());
}

bool PushedDownFilterManager::IsSatisfiedOrUsed(AEIndexablePredicate* in_predicate) const
{
    // A used predicate counts here although its parent filters are not marked as pushed down on
    // its account.
    return (0 != m_satisfiedPredicates.count(in_predicate)) || (0 != m_usedPredicates.count(in_predicate));
}

void PushedDownFilterManager::UpdateSatisfiedIndexablePredicates(const std::vector<AEIndexablePredicate*>& in_predicates)
{
    for (AEIndexablePredicate* predicate : in_predicates)
    {
        TAVRO_ASSERT(predicate);
        if (predicate->IsLessSelectiveThanParentBoolExprs())
        {
            // The rows of the seek must still pass the filter above.
            m_usedPredicates.insert(predicate);
        }
        else if (m_satisfiedPredicates.insert(predicate).second)
        {
            // One satisfied predicate satisfies all of its parents at once; a predicate reported
            // again has nothing to add and does not get here.
            m_satisfiedExprs.insert(predicate->GetParentBooleanExprs().begin(),
                                    predicate->GetParentBooleanExprs().end());
        }
    }
}

void PushedDownFilterManager::UpdateSatisfiedBooleanExpressions(const std::vector<AEBooleanExpr*>& in_expressions)
{
    for (AEBooleanExpr* expression : in_expressions)
    {
        TAVRO_ASSERT(expression);
        TAVRO_ASSERT(0 != m_boolExprToFilterMap.count(expression));
        if (!m_satisfiedExprs.insert(expression).second)
        {
            continue;
        }
        const auto derived = m_boolExprToIndexablePredMap.find(expression);
        if (m_boolExprToIndexablePredMap.end() == derived)
        {
            continue;
        }
        const std::vector<AEBooleanExpr*>& parents = derived->second->GetParentBooleanExprs();
        // A predicate with two parents is left out when the first is reported and added when the
        // second is.
        if (std::all_of(parents.begin(), parents.end(), [this](AEBooleanExpr* in_parent) { return IsSatisfied(in_parent); }))
        {
            m_satisfiedPredicates.insert(derived->second);
        }
    }
}

} // namespace SQLEngine
} // namespace Tavro
