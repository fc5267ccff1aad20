#pragma once

#include "Support/AutoPtr.h"

#include <map>
#include <set>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class AEBooleanExpr;
class AEIndexablePredicate;
class AETable;
class IPushDownContainer;
class IPushDownFilter;

// The filters offered to one table while its index seeks are chosen: the
// indexable predicates drawn from them, and which filters and predicates
// the chosen seeks guarantee. Lives for one choice; on destruction it marks
// every guaranteed filter pushed down and hands the container the outside
// relations those filters read, so that the marks stand also when the
// choice ends in an error.
class PushedDownFilterManager
{
public:
    // Both must not be null, nor any offered filter (internal assertions).
    // The errors of drawing the predicates from the filters propagate.
    PushedDownFilterManager(AETable* in_table, IPushDownContainer* in_container);
    ~PushedDownFilterManager();

    PushedDownFilterManager(const PushedDownFilterManager&) = delete;
    PushedDownFilterManager& operator=(const PushedDownFilterManager&) = delete;

    // The offered filters' expressions, in the container's order.
    const std::vector<AEBooleanExpr*>& GetPushedDownBooleanExprs() const { return m_pushedDownBooleanExprs; }
    const Support::AutoVector<AEIndexablePredicate>& GetIndexablePredicates() const { return m_indexablePredicates; }
    // Predicates a seek fully satisfies.
    const std::set<AEIndexablePredicate*>& GetSatisfiedIndexablePredicates() const { return m_satisfiedPredicates; }
    // Whether a seek already served the predicate, satisfying it or using
    // it while less selective than its filters.
    bool IsSatisfiedOrUsed(AEIndexablePredicate* in_predicate) const;
    bool IsSatisfied(AEBooleanExpr* in_expression) const { return 0 != m_satisfiedExprs.count(in_expression); }

    // The predicates of a seek's plan: one less selective than its filters
    // is only used, any other is satisfied with its filters.
    void UpdateSatisfiedIndexablePredicates(const std::vector<AEIndexablePredicate*>& in_predicates);
    // Offered expressions a seek guarantees (screened on its index rows); a
    // predicate drawn from them is satisfied once all its filters are.
    void UpdateSatisfiedBooleanExpressions(const std::vector<AEBooleanExpr*>& in_expressions);

private:
    void MarkAndRecordDependencies();

    AETable* m_table;
    IPushDownContainer* m_container;
    std::vector<AEBooleanExpr*> m_pushedDownBooleanExprs;
    std::set<AEBooleanExpr*> m_satisfiedExprs;
    std::map<AEBooleanExpr*, IPushDownFilter*> m_boolExprToFilterMap;
    std::map<AEBooleanExpr*, AEIndexablePredicate*> m_boolExprToIndexablePredMap;
    Support::AutoVector<AEIndexablePredicate> m_indexablePredicates;
    std::set<AEIndexablePredicate*> m_satisfiedPredicates;
    std::set<AEIndexablePredicate*> m_usedPredicates;
};

} // namespace SQLEngine
} // namespace Tavro
