#include "DSI/CatalogMemoryContext.h"

#include "DSI/MemoryManager.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace DSI {

CatalogMemoryContext::CatalogMemoryContext(IMemoryContext& in_statementContext)
    : m_statementContext(&in_statementContext)
{
}

CatalogMemoryContext::~CatalogMemoryContext()
{
    // The results that book under this context release their tokens before
    // they let it go.
    MemoryManager::GetInstance()->CleanupMemoryRecords(this);
}

const std::atomic<bool>& CatalogMemoryContext::IsCanceled() const
{
    return m_statementContext->IsCanceled();
}

uint32_t CatalogMemoryContext::GetQueryTimeOut() const
{
    return m_statementContext->GetQueryTimeOut();
}

} // namespace DSI
} // namespace Tavro
