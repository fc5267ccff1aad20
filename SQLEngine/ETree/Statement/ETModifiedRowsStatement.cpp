#include "SQLEngine/ETree/Statement/ETModifiedRowsStatement.h"

#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Statement/ETModifiedRowsStatement";

} // namespace

ETModifiedRowsStatement::ETModifiedRowsStatement(bool in_coalesceParameterSets)
    : m_coalesceParameterSets(in_coalesceParameterSets), m_isExecuting(0), m_remainingParamSets(0)
{
}

ETModifiedRowsStatement::~ETModifiedRowsStatement() = default;

void ETModifiedRowsStatement::BeginExecution(uint64_t in_numParamSets)
{
    if (0 == in_numParamSets)
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    m_failedBegin = nullptr;
    m_remainingParamSets = in_numParamSets;
    Support::AutoPtr<DSI::IResult> dropped = EndExecution();
    DoBeginExecution(in_numParamSets);
    m_isExecuting = 1;
}

Support::AutoPtr<DSI::IResult> ETModifiedRowsStatement::ExecuteCurrentParamSet()
{
    if (m_failedBegin && (0 < m_remainingParamSets))
    {
        const std::exception_ptr failure = m_failedBegin;
        m_failedBegin = nullptr;
        RecoverFromFailedSet();
        std::rethrow_exception(failure);
    }
    if (!IsExecuting() || (0 == m_remainingParamSets))
    {
        SETHROW_INVALID_OPR_IN("ExecuteCurrentParamSet", SOURCE);
    }
    Support::AutoPtr<DSI::IResult> result;
    try
    {
        result = DoExecuteCurrentParamSet();
    }
    catch (...)
    {
        RecoverFromFailedSet();
        throw;
    }
    TAVRO_ASSERT(result.IsNull() == m_coalesceParameterSets);
    --m_remainingParamSets;
    return result;
}

Support::AutoPtr<DSI::IResult> ETModifiedRowsStatement::EndExecution()
{
    if (!IsExecuting())
    {
        return Support::AutoPtr<DSI::IResult>();
    }
    m_isExecuting = 0;
    Support::AutoPtr<DSI::IResult> result = DoEndExecution();
    TAVRO_ASSERT(result.IsNull() != m_coalesceParameterSets);
    return result;
}

void ETModifiedRowsStatement::RecoverFromFailedSet()
{
    const uint64_t remaining = m_remainingParamSets - 1;
    try
    {
        Support::AutoPtr<DSI::IResult> dropped = EndExecution();
        m_remainingParamSets = remaining;
        if (0 < remaining)
        {
            BeginExecution(remaining);
        }
    }
    catch (...)
    {
        // The set's own error is the one its caller must see.
        m_remainingParamSets = remaining;
        m_failedBegin = std::current_exception();
    }
}

} // namespace SQLEngine
} // namespace Tavro
