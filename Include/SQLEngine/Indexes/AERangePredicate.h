#pragma once

#include "SQLEngine/Indexes/AEIndexablePredicate.h"
#include "Support/AutoPtr.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

class AEValueExpr;

// One bound of a range: the comparison it came from, the bound value (both
// borrowed from the tree) and whether the bound itself is in the range (>=
// and <=).
class RangePredicateEndpoint
{
public:
    // A null value raises the invalid-argument error.
    RangePredicateEndpoint(AEBooleanExpr* in_comparison, AEValueExpr* in_value, bool in_isInclusive);

    AEBooleanExpr* GetComparison() const { return m_comparison; }
    AEValueExpr* GetValue() const { return m_value; }
    bool IsInclusive() const { return m_isInclusive; }

private:
    AEBooleanExpr* m_comparison;
    AEValueExpr* m_value;
    bool m_isInclusive;
};

// column within a lower bound, an upper bound or both. Its parents are the
// minimum's comparison, then the maximum's, as present.
class AERangePredicate : public AEIndexablePredicate
{
public:
    // The endpoints are copied; at least one must be given, else the
    // invalid-argument error.
    AERangePredicate(AERelationalExpr* in_relation, uint16_t in_column, const RangePredicateEndpoint* in_minimum,
                     const RangePredicateEndpoint* in_maximum);

    const AERangePredicate* GetAsRangePredicate() const override { return this; }
    using AEIndexablePredicate::GetAsRangePredicate;

    // Null when the range has no such bound.
    const RangePredicateEndpoint* GetMinimum() const { return m_minimum.Get(); }
    const RangePredicateEndpoint* GetMaximum() const { return m_maximum.Get(); }

private:
    static std::vector<AEBooleanExpr*> CreateBooleanExprVector(const RangePredicateEndpoint* in_minimum,
                                                               const RangePredicateEndpoint* in_maximum);

    Support::AutoPtr<RangePredicateEndpoint> m_minimum;
    Support::AutoPtr<RangePredicateEndpoint> m_maximum;
};

} // namespace SQLEngine
} // namespace Tavro
