/*
 * A statement node for a query that owns its relational tree together with the memory manager.
 * Only the tree is a child; the manager is reached through its own getter.
 */
#include "SQLEngine/ETree/Statement/ETQuery.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Statement/ETQuery";

} // namespace

ET_DEFINE_NODE_OPERATIONS(ETQuery, ET_NT_STMT_QUERY, VisitQuery)

ETQuery::ETQuery(Support::AutoPtr<ETRelationalExpr> in_relationalExpr,
                 Support::AutoPtr<ETMemoryManager> in_memoryManager)
    : m_relationalExpr(std::move(in_relationalExpr)), m_memoryManager(std::move(in_memoryManager))
{
    if (m_relationalExpr.IsNull() || m_memoryManager.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
}

ETQuery::~ETQuery()
{
    // Released explicitly, the memory manager before the tree, so the order does not depend on how
    // the members are declared.
    m_memoryManager.Attach(nullptr);
    m_relationalExpr.Attach(nullptr);
}

ETNode* ETQuery::GetChild(size_t in_index)
{
    if (0 != in_index)
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    return GetRelationalExpr();
}

// The query keeps ownership, so the pointer must not outlive it.
ETMemoryManager* ETQuery::GetMemoryManager()
{
    return m_memoryManager.Get();
}

ETRelationalExpr* ETQuery::GetRelationalExpr() const
{
    TAVRO_ASSERT(!m_relationalExpr.IsNull());
    return m_relationalExpr.Get();
}

} // namespace SQLEngine
} // namespace Tavro
