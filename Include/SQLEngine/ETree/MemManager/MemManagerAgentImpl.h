#pragma once

#include "SQLEngine/ETree/MemManager/IMemManagerAgent.h"

namespace Tavro {
namespace SQLEngine {

class MemScopeManager;

// The agent of one consumer of a scope; made and owned by the scope.
class MemManagerAgentImpl : public IMemManagerAgent
{
public:
    explicit MemManagerAgentImpl(MemScopeManager* in_scope);

    void RecycleMemory(uint64_t in_bytes) override;
    uint64_t Require(uint64_t in_bytes) override;

private:
    MemScopeManager* m_scope;
};

} // namespace SQLEngine
} // namespace Tavro
