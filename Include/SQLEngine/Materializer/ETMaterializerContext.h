#pragma once

#include "Support/AutoPtr.h"

#include <deque>

namespace Tavro {
namespace SQLEngine {

class DSIExtExecutorContext;
class ETMemoryManager;
class IMemoryConsumer;
class MemScopeManager;
class MemScopeTreeNode;

// The memory scope tree of the statement being materialized: the root scope
// and the stack of open scopes, innermost last. Consumers land in the
// innermost open scope; a correlated subquery opens a sub-scope around its
// operand and closes it again. The tree is owned here until the statement's
// memory manager takes the managers built from it.
class ETMaterializerContext
{
public:
    // Opens the root scope.
    explicit ETMaterializerContext(DSIExtExecutorContext& in_executorContext);
    virtual ~ETMaterializerContext();

    ETMaterializerContext(const ETMaterializerContext&) = delete;
    ETMaterializerContext& operator=(const ETMaterializerContext&) = delete;

    // Registers the consumer (not owned) in the innermost open scope.
    void AddMemConsumer(IMemoryConsumer* in_consumer);
    // Opens a sub-scope of the innermost open scope, which owns it.
    void AddSubScope();
    // Closes the innermost scope, building its manager; the manager stays
    // with the scope until the enclosing scope's manager takes it, and lives
    // as long as the statement's memory manager.
    MemScopeManager* GetScopeManager();
    // The statement's memory manager over the root scope's manager, which
    // holds every manager of the tree; exactly the root must be open (an
    // internal assertion), and no scope is open afterwards.
    Support::AutoPtr<ETMemoryManager> BuildETreeMemManager();

    MemScopeTreeNode* GetRootScope() const { return m_rootScope.Get(); }
    // The number of open scopes.
    size_t GetOpenScopeCount() const { return m_scopeStack.size(); }

private:
    MemScopeTreeNode& Innermost() const;

    DSIExtExecutorContext& m_executorContext;
    Support::AutoPtr<MemScopeTreeNode> m_rootScope;
    std::deque<MemScopeTreeNode*> m_scopeStack;
};

} // namespace SQLEngine
} // namespace Tavro
