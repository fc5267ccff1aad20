#pragma once

#include "Support/AutoPtr.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

class IMemoryConsumer;
class MemScopeManager;

// One memory scope of a statement while it is materialized: the memory
// consumers built in it and the scopes of the correlated subqueries opened
// inside it, from which its scope manager is built once it is closed.
class MemScopeTreeNode
{
public:
    MemScopeTreeNode();
    virtual ~MemScopeTreeNode();

    MemScopeTreeNode(const MemScopeTreeNode&) = delete;
    MemScopeTreeNode& operator=(const MemScopeTreeNode&) = delete;

    // The consumer is not owned; registration order is kept.
    void AddConsumer(IMemoryConsumer* in_consumer);
    // A new sub-scope, owned by this one, after those opened before.
    MemScopeTreeNode* AddSubScope();

    // Builds the scope's manager over its consumers, moving the managers of
    // the sub-scopes into it; does nothing once it is built.
    void BuildScopeManager();
    // The manager built, still owned by the scope; null before.
    MemScopeManager* GetScopeManager() const { return m_scopeManager.Get(); }
    // Moves the manager out (null when none is held).
    Support::AutoPtr<MemScopeManager> TakeScopeManager();

    const std::vector<IMemoryConsumer*>& GetConsumers() const { return m_consumers; }
    const Support::AutoVector<MemScopeTreeNode>& GetSubScopes() const { return m_subScopes; }

private:
    std::vector<IMemoryConsumer*> m_consumers;
    Support::AutoVector<MemScopeTreeNode> m_subScopes;
    Support::AutoPtr<MemScopeManager> m_scopeManager;
};

} // namespace SQLEngine
} // namespace Tavro
