#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"

#include "DSI/MemoryManager.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETMemoryManager::ETMemoryManager(DSIExtExecutorContext& in_context, Support::AutoPtr<MemScopeManager> in_rootScope)
    : ETMemoryManager(in_context, std::move(in_rootScope), *DSI::MemoryManager::GetInstance())
{
}

ETMemoryManager::ETMemoryManager(DSIExtExecutorContext& in_context, Support::AutoPtr<MemScopeManager> in_rootScope,
                                 DSI::MemoryManager& in_memoryManager)
    : m_context(in_context),
      m_memoryManager(in_memoryManager),
      m_token(in_memoryManager.GetUniqueMemoryToken()),
      m_reserved(0),
      m_rootScope(std::move(in_rootScope))
{
    TAVRO_ASSERT(m_token);
    TAVRO_ASSERT(!m_rootScope.IsNull());
}

ETMemoryManager::~ETMemoryManager()
{
    m_memoryManager.ReleaseMemoryToken(m_token);
}

void ETMemoryManager::Allocate()
{
    if (0 != m_reserved)
    {
        SETHROW_INVALID_OPR("Allocate");
    }
    const uint64_t required = m_rootScope->GetRequiredMemory();
    if (0 == required)
    {
        return;
    }
    m_memoryManager.ReserveBlocks(*m_context.GetMemoryContext(), m_token, 1, required);
    m_reserved += required;
    m_reserved += m_memoryManager.ReserveMax(m_token);
    const uint64_t share = (m_reserved - required) / m_rootScope->GetNumConsumer();
    m_rootScope->Assign(share);
    m_rootScope->Allocate();
}

void ETMemoryManager::Free()
{
    m_memoryManager.ReleaseMemoryResources(m_token);
    m_reserved = 0;
}

} // namespace SQLEngine
} // namespace Tavro
