#pragma once

#include "SQLEngine/Indexes/AEIndexablePredicate.h"

namespace Tavro {
namespace SQLEngine {

class AEValueExpr;

// column = value, from one comparison (in either orientation).
class AEEqualityPredicate : public AEIndexablePredicate
{
public:
    // The value is the side of the comparison opposite the column, borrowed
    // like the comparison; a null one raises the invalid-argument error.
    AEEqualityPredicate(AEBooleanExpr* in_comparison, AERelationalExpr* in_relation, uint16_t in_column,
                        AEValueExpr* in_value);

    const AEEqualityPredicate* GetAsEqualityPredicate() const override { return this; }
    using AEIndexablePredicate::GetAsEqualityPredicate;

    AEValueExpr* GetComparisonValue() const { return m_value; }

private:
    AEValueExpr* m_value;
};

} // namespace SQLEngine
} // namespace Tavro
