/*
 * Walks an AE tree depth first, parent before children, without recursion. The stack holds the
 * ancestors of the node that comes next, so its size is that node's level. GetNext looks one node
 * ahead, which is why SkipCurSubTree may have to replace a node already chosen.
 */
#include "SQLEngine/AETree/AETreeWalker.h"

#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

AETreeWalker::AETreeWalker(AENode* in_root) : m_current(nullptr), m_next(in_root)
{
    if (nullptr == in_root)
    {
        SETHROW_INVALID_ARG();
    }
}

size_t AETreeWalker::GetNextLevel() const
{
    if (nullptr == m_next)
    {
        SETHROW_INVALID_OPR("GetNextLevel");
    }
    return m_stack.size();
}

AENode* AETreeWalker::GetNext()
{
    if (nullptr == m_next)
    {
        SETHROW_INVALID_OPR("GetNext");
    }
    m_current = m_next;
    if (0 != m_current->GetChildCount())
    {
        m_stack.emplace_back(m_current);
    }
    FindFollowingNode();
    return m_current;
}

void AETreeWalker::SkipCurSubTree()
{
    if (nullptr == m_current)
    {
        SETHROW_INVALID_OPR("SkipCurSubTree");
    }
    // In A(B(C), D), skipping after B pops B's entry first, so the search below resumes in A and
    // finds D instead of C.
    if (!m_stack.empty() && (m_stack.back().GetNode() == m_current))
    {
        m_stack.pop_back();
    }
    // The next node is the current one's first child only when GetNext just
    // descended; otherwise it already lies outside the skipped subtree.
    if ((nullptr != m_next) && (m_next->GetParent() == m_current))
    {
        FindFollowingNode();
    }
}

void AETreeWalker::FindFollowingNode()
{
    m_next = nullptr;
    while (!m_stack.empty())
    {
        AENode* child = nullptr;
        if (!m_stack.back().Advance(child))
        {
            m_stack.pop_back();
            continue;
        }
        // A null child is passed over, and the same parent is asked again.
        if (nullptr != child)
        {
            m_next = child;
            return;
        }
    }
}

} // namespace SQLEngine
} // namespace Tavro
