#pragma once

#include "SQLEngine/Indexes/AEIndexablePredicate.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

class AEInPredicate;
class AEValueExpr;

// column IN (value, ...), from an IN predicate over a value list.
class AEInIndexablePredicate : public AEIndexablePredicate
{
public:
    // The IN predicate must not be null and its right operand must be a
    // value list, else the invalid-argument error. The values are borrowed.
    AEInIndexablePredicate(AEInPredicate* in_in, AERelationalExpr* in_relation, uint16_t in_column);

    const AEInIndexablePredicate* GetAsInPredicate() const override { return this; }
    using AEIndexablePredicate::GetAsInPredicate;

    // The list's values in order.
    std::vector<AEValueExpr*> GetComparisonValues() const { return m_values; }

private:
    std::vector<AEValueExpr*> m_values;
};

} // namespace SQLEngine
} // namespace Tavro
