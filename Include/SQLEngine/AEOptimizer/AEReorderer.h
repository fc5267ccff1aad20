#pragma once

#include "SQLEngine/AEOptimizer/AEOptimizer.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class AENamedRelationalExpr;
class AENode;
class AESelect;
class DSIExtDataEngineContext;

// Reorders the relations of a cross join of three or more under a selection
// so that relations the selection's comparisons connect come together, the
// largest connected group first; relations no comparison connects follow in
// their old order.
class AEReorderer : public AEOptimizer
{
public:
    // A null context is the caller's error (the process ends).
    explicit AEReorderer(DSIExtDataEngineContext* in_deContext);
    ~AEReorderer() override;

    // A null statement is the caller's error (the process ends).
    void Optimize(AEStatement* io_node) override;

private:
    using RelExprPair = std::pair<AENamedRelationalExpr*, AENamedRelationalExpr*>;

    // Orders pairs by the table names of their members, first then second,
    // so that two pairs of the same names are one element.
    struct RelExprPairComp
    {
        bool operator()(const RelExprPair& in_left, const RelExprPair& in_right) const;
    };
    using ConditionSet = std::set<RelExprPair, RelExprPairComp>;
    using RelExprOrder = std::vector<AENamedRelationalExpr*>;

    void ReorderExpressions(AESelect* in_select);
    static ConditionSet ConditionsOnRelExpr(AESelect* in_select);
    static RelExprOrder BuildRelExprOrder(AENode* in_crossJoin);
    static RelExprOrder NewOrder(ConditionSet& io_conditions, const RelExprOrder& in_oldOrder);
    static void Reorder(const RelExprOrder& in_oldOrder, const RelExprOrder& in_newOrder);
    // The trace texts of a condition set and of an order.
    static std::string ConditionsText(const ConditionSet& in_conditions);
    static std::string OrderText(const RelExprOrder& in_order);

    DSIExtDataEngineContext* m_deContext;
};

} // namespace SQLEngine
} // namespace Tavro
