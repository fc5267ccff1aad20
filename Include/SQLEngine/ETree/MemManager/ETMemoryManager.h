#pragma once

#include "SQLEngine/ETree/MemManager/MemScopeManager.h"
#include "Support/AutoPtr.h"

#include <cstdint>

namespace Tavro {
namespace DSI {
class MemoryManager;
} // namespace DSI

namespace SQLEngine {

class DSIExtExecutorContext;

// The memory budget of one statement: reserved once per execution from the
// process-wide memory manager under a token held for this object's life,
// and shared out over the scope tree.
class ETMemoryManager
{
public:
    // Over the process's memory manager.
    ETMemoryManager(DSIExtExecutorContext& in_context, Support::AutoPtr<MemScopeManager> in_rootScope);
    // Over a given memory manager, which must outlive this object.
    ETMemoryManager(DSIExtExecutorContext& in_context, Support::AutoPtr<MemScopeManager> in_rootScope,
                    DSI::MemoryManager& in_memoryManager);
    ~ETMemoryManager();

    ETMemoryManager(const ETMemoryManager&) = delete;
    ETMemoryManager& operator=(const ETMemoryManager&) = delete;

    // Reserves the consumers' minimums and what more the budget allows, and
    // shares it out. A reservation already held raises the invalid-operation
    // error ("Allocate"): Free comes first.
    void Allocate();
    // Gives everything reserved back.
    void Free();

    uint64_t GetReserved() const { return m_reserved; }
    const void* GetToken() const { return m_token; }
    MemScopeManager* GetRootScope() const { return m_rootScope.Get(); }

private:
    DSIExtExecutorContext& m_context;
    DSI::MemoryManager& m_memoryManager;
    const void* m_token;
    uint64_t m_reserved;
    Support::AutoPtr<MemScopeManager> m_rootScope;
};

} // namespace SQLEngine
} // namespace Tavro
