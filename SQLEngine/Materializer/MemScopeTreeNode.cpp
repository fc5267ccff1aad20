#include "SQLEngine/Materializer/MemScopeTreeNode.h"

#include "SQLEngine/ETree/MemManager/MemScopeManager.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

MemScopeTreeNode::MemScopeTreeNode() = default;

// The manager goes first, then the sub-scopes (members in reverse order).
MemScopeTreeNode::~MemScopeTreeNode() = default;

void MemScopeTreeNode::AddConsumer(IMemoryConsumer* in_consumer)
{
    TAVRO_ASSERT(in_consumer);
    m_consumers.push_back(in_consumer);
}

MemScopeTreeNode* MemScopeTreeNode::AddSubScope()
{
    Support::AutoPtr<MemScopeTreeNode> scope(new MemScopeTreeNode());
    MemScopeTreeNode* added = scope.Get();
    m_subScopes.TakeOwnership(scope.Detach());
    return added;
}

void MemScopeTreeNode::BuildScopeManager()
{
    if (!m_scopeManager.IsNull())
    {
        return;
    }
    Support::AutoVector<MemScopeManager> children;
    for (MemScopeTreeNode* subScope : m_subScopes)
    {
        // Scopes nest strictly: a sub-scope is closed, and so holds its
        // manager, before the scope around it.
        Support::AutoPtr<MemScopeManager> child = subScope->TakeScopeManager();
        TAVRO_ASSERT(!child.IsNull());
        children.TakeOwnership(child.Detach());
    }
    m_scopeManager.Attach(new MemScopeManager(m_consumers, children));
}

Support::AutoPtr<MemScopeManager> MemScopeTreeNode::TakeScopeManager()
{
    return std::move(m_scopeManager);
}

} // namespace SQLEngine
} // namespace Tavro
