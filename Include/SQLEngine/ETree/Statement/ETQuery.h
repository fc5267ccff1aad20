#pragma once

#include "SQLEngine/ETree/Statement/ETStatement.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {

class ETMemoryManager;
class ETRelationalExpr;

// The root of a SELECT's execution tree: the operator tree of its rows and
// the memory budget of that tree.
class ETQuery : public ETStatement
{
public:
    // Both must be present (the invalid-argument error otherwise; what was
    // taken is destroyed).
    ETQuery(Support::AutoPtr<ETRelationalExpr> in_relationalExpr, Support::AutoPtr<ETMemoryManager> in_memoryManager);
    // The memory manager goes first: its scopes refer to consumers in the
    // operator tree.
    ~ETQuery() override;

    ET_DECLARE_NODE_OPERATIONS();
    // Index 0 is the relational expression; another raises the
    // invalid-argument error.
    ETNode* GetChild(size_t in_index) override;

    ETQuery* GetAsQuery() override { return this; }

    virtual ETMemoryManager* GetMemoryManager();
    ETRelationalExpr* GetRelationalExpr() const;

private:
    Support::AutoPtr<ETRelationalExpr> m_relationalExpr;
    Support::AutoPtr<ETMemoryManager> m_memoryManager;
};

} // namespace SQLEngine
} // namespace Tavro
