#include "SQLEngine/Indexes/AEPrefixPredicate.h"

#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

AEPrefixPredicate::AEPrefixPredicate(AEBooleanExpr* in_like, AERelationalExpr* in_relation, uint16_t in_column,
                                     const Support::tavro_wstring& in_prefix, bool in_isExact)
    : AEIndexablePredicate(INDEXABLE_PRED_PREFIX, in_like, in_relation, in_column),
      m_prefix(in_prefix),
      m_isExact(in_isExact)
{
    if (m_prefix.IsEmpty())
    {
        SETHROW_INVALID_ARG();
    }
}

} // namespace SQLEngine
} // namespace Tavro
