/*
 * Holds what the parts of a query execution share, among it the data engine context, the warning
 * listener and the statement being materialized. The cancel flag, query ID and timeout are not
 * stored here but forwarded to the data engine context, which the shared pointer keeps alive. The
 * warning listener has to be set before it is asked for.
 */
#include "SQLEngine/DSIExtExecutorContext.h"

#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

DSIExtExecutorContext::DSIExtExecutorContext(Support::SharedPtr<DSIExtDataEngineContext> in_dataEngineContext,
                                             DSIExtQueryExecutor* in_executor)
    : m_dataEngineContext(std::move(in_dataEngineContext)),
      m_executor(in_executor),
      m_operationHandlerFactory(nullptr),
      m_passdownInformation(nullptr),
      m_warningListener(nullptr),
      m_materializingStatement(nullptr)
{
    // The member is tested because the argument has been moved from. The forwarding methods
    // dereference it without a check of their own.
    if (m_dataEngineContext.IsNull() || (nullptr == m_executor))
    {
        SETHROW_INVALID_ARG();
    }
}

DSIExtExecutorContext::~DSIExtExecutorContext() = default;

DSIExtDataEngineContext* DSIExtExecutorContext::GetMemoryContext() const
{
    return m_dataEngineContext.Get();
}

DSIExtDataEngineContext* DSIExtExecutorContext::GetDataEngineContext() const
{
    return m_dataEngineContext.Get();
}

Support::IWarningListener* DSIExtExecutorContext::GetWarningListener() const
{
    if (nullptr == m_warningListener)
    {
        SETHROW_INVALID_ARG();
    }
    return m_warningListener;
}

void DSIExtExecutorContext::SetWarningListener(Support::IWarningListener* in_listener)
{
    if (nullptr == in_listener)
    {
        SETHROW_INVALID_ARG();
    }
    m_warningListener = in_listener;
}

// Returns the flag itself and not its value, so a caller that keeps the reference sees a later
// cancel.
const std::atomic<bool>& DSIExtExecutorContext::IsCanceled() const
{
    return m_dataEngineContext->IsCanceled();
}

void DSIExtExecutorContext::SetIsCanceled(bool in_isCanceled)
{
    m_dataEngineContext->SetIsCanceled(in_isCanceled);
}

const void* DSIExtExecutorContext::GetQuerySpecificID() const
{
    return m_dataEngineContext->GetQuerySpecificID();
}

uint32_t DSIExtExecutorContext::GetQueryTimeOut() const
{
    return m_dataEngineContext->GetQueryTimeOut();
}

// Null ends the current statement; until then another one is refused, so these calls cannot nest.
void DSIExtExecutorContext::SetCurrentlyMaterializingStatement(AEStatement* in_statement)
{
    if ((nullptr != in_statement) && (nullptr != m_materializingStatement))
    {
        SETHROW_INVALID_ARG();
    }
    m_materializingStatement = in_statement;
}

} // namespace SQLEngine
} // namespace Tavro
