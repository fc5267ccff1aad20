/*
 * Holds the set bookkeeping that the statement classes share.
 */
#include "SQLEngine/ETree/Statement/ETParamSetExecution.h"

#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

void ETParamSetExecution::Announce(uint64_t in_numParamSets, const char* in_source)
{
    // Zero sets are refused before any state changes. Otherwise an earlier failed begin is
    // forgotten and the count restarts.
    if (0 == in_numParamSets)
    {
        SETHROW_INVALID_ARG_IN(in_source);
    }
    m_failedBegin = nullptr;
    m_remainingParamSets = in_numParamSets;
}

void ETParamSetExecution::ThrowCannotExecute(const char* in_source)
{
    SETHROW_INVALID_OPR_IN("ExecuteCurrentParamSet", in_source);
}

} // namespace SQLEngine
} // namespace Tavro
