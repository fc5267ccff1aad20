#include "SQLEngine/ETree/MemManager/MemManagerAgentImpl.h"

#include "SQLEngine/ETree/MemManager/MemScopeManager.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

MemManagerAgentImpl::MemManagerAgentImpl(MemScopeManager* in_scope) : m_scope(in_scope)
{
    TAVRO_ASSERT(m_scope);
}

void MemManagerAgentImpl::RecycleMemory(uint64_t in_bytes)
{
    m_scope->Recycle(this, in_bytes);
}

uint64_t MemManagerAgentImpl::Require(uint64_t in_bytes)
{
    return m_scope->Require(this, in_bytes);
}

} // namespace SQLEngine
} // namespace Tavro
