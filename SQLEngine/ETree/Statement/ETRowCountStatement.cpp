#include "SQLEngine/ETree/Statement/ETRowCountStatement.h"

#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Statement/ETRowCountStatement";

} // namespace

ETRowCountStatement::ETRowCountStatement() : m_isExecuting(0), m_remainingParamSets(0) {}

ETRowCountStatement::~ETRowCountStatement() = default;

void ETRowCountStatement::BeginExecution(uint64_t in_numParamSets)
{
    if (0 == in_numParamSets)
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    m_failedBegin = nullptr;
    m_remainingParamSets = in_numParamSets;
    EndExecution();
    DoBeginExecution(in_numParamSets);
    m_isExecuting = 1;
}

void ETRowCountStatement::ExecuteCurrentParamSet()
{
    if (m_failedBegin && (0 < m_remainingParamSets))
    {
        const std::exception_ptr failure = m_failedBegin;
        m_failedBegin = nullptr;
        RecoverFromFailedSet();
        std::rethrow_exception(failure);
    }
    if (!IsExecuting())
    {
        SETHROW_INVALID_OPR_IN("ExecuteCurrentParamSet", SOURCE);
    }
    if (0 == m_remainingParamSets)
    {
        SETHROW_INVALID_OPR_IN("ExecuteCurrentParamSet", SOURCE);
    }
    try
    {
        DoExecuteCurrentParamSet();
    }
    catch (...)
    {
        RecoverFromFailedSet();
        throw;
    }
    --m_remainingParamSets;
}

void ETRowCountStatement::EndExecution()
{
    if (IsExecuting())
    {
        m_isExecuting = 0;
        DoEndExecution();
    }
}

void ETRowCountStatement::RecoverFromFailedSet()
{
    const uint64_t remaining = m_remainingParamSets - 1;
    try
    {
        EndExecution();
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
