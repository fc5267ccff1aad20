/*
 * Tracks nested memory scopes with a stack whose top is the scope that new consumers register
 * with. AddSubScope opens a scope, GetScopeManager builds the manager of the innermost one and
 * closes it, and BuildETreeMemManager does the same for the root, which must be the only scope
 * left by then.
 */
#include "SQLEngine/Materializer/ETMaterializerContext.h"

#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/MemManager/MemScopeManager.h"
#include "SQLEngine/Materializer/MemScopeTreeNode.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

ETMaterializerContext::ETMaterializerContext(DSIExtExecutorContext& in_executorContext)
    : m_executorContext(in_executorContext), m_rootScope(new MemScopeTreeNode())
{
    m_scopeStack.push_back(m_rootScope.Get());
}

ETMaterializerContext::~ETMaterializerContext() = default;

MemScopeTreeNode& ETMaterializerContext::Innermost() const
{
    TAVRO_ASSERT(!m_scopeStack.empty());
    return *m_scopeStack.back();
}

void ETMaterializerContext::AddMemConsumer(IMemoryConsumer* in_consumer)
{
    Innermost().AddConsumer(in_consumer);
}

void ETMaterializerContext::AddSubScope()
{
    m_scopeStack.push_back(Innermost().AddSubScope());
}

MemScopeManager* ETMaterializerContext::GetScopeManager()
{
    // The reference outlives the pop below, because the stack holds only pointers to the nodes.
    MemScopeTreeNode& scope = Innermost();
    scope.BuildScopeManager();
    m_scopeStack.pop_back();
    return scope.GetScopeManager();
}

Support::AutoPtr<ETMemoryManager> ETMaterializerContext::BuildETreeMemManager()
{
    TAVRO_ASSERT(1 == m_scopeStack.size());
    m_rootScope->BuildScopeManager();
    Support::AutoPtr<MemScopeManager> rootManager = m_rootScope->TakeScopeManager();
    // Leaves the stack empty, so the context takes no further consumers or scopes.
    m_scopeStack.pop_back();
    return Support::AutoPtr<ETMemoryManager>(new ETMemoryManager(m_executorContext, std::move(rootManager)));
}

} // namespace SQLEngine
} // namespace Tavro
