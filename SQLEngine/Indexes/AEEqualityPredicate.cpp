#include "SQLEngine/Indexes/AEEqualityPredicate.h"

#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

AEEqualityPredicate::AEEqualityPredicate(AEBooleanExpr* in_comparison, AERelationalExpr* in_relation,
                                         uint16_t in_column, AEValueExpr* in_value)
    : AEIndexablePredicate(INDEXABLE_PRED_EQUALITY, in_comparison, in_relation, in_column), m_value(in_value)
{
    if (nullptr == m_value)
    {
        SETHROW_INVALID_ARG();
    }
}

} // namespace SQLEngine
} // namespace Tavro
