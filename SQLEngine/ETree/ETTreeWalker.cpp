/*
 * Walks an execution tree depth first, each parent before its children. The stack holds the child
 * iterators of the nodes still open above the next one, so its size is that node's level: a root
 * with children A and B, where A has child C, comes out as root, A, C, B at levels 0, 1, 2, 1.
 */
#include "SQLEngine/ETree/ETTreeWalker.h"

#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

ETTreeWalker::ETTreeWalker(ETNode* in_root) : m_next(in_root)
{
    if (nullptr == in_root)
    {
        SETHROW_INVALID_ARG();
    }
}

size_t ETTreeWalker::GetNextLevel() const
{
    if (!HasMore())
    {
        SETHROW_INVALID_OPR("GetNextLevel");
    }
    return m_stack.size();
}

ETNode* ETTreeWalker::GetNext()
{
    if (!HasMore())
    {
        SETHROW_INVALID_OPR("GetNext");
    }
    ETNode* const node = m_next;
    if (0 != node->GetChildCount())
    {
        m_stack.push_back(node->GetChildren());
    }
    m_next = nullptr;
    // Drops finished iterators until one has a child left; if none has, the next node stays null
    // and the walk ends.
    while (!m_stack.empty())
    {
        if (m_stack.back().HasMore())
        {
            m_next = m_stack.back().GetNext();
            break;
        }
        m_stack.pop_back();
    }
    return node;
}

} // namespace SQLEngine
} // namespace Tavro
