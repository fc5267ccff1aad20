#pragma once

#include "SQLEngine/AETree/AENodeIterator.h"

#include <cstddef>
#include <deque>

namespace Tavro {
namespace SQLEngine {

// Enumerates a subtree depth-first in pre-order, reports each node's depth and
// can skip the descendants of the node it returned last. One iterator per level
// is kept, so memory grows with depth, not size. Not restartable.
class AETreeWalker
{
public:
    // A null root raises the invalid-argument error.
    explicit AETreeWalker(AENode* in_root);

    bool HasMore() const { return nullptr != m_next; }
    AENode* PeekNext() const { return m_next; }
    // The depth of the next node below the root (the root is at 0).
    size_t GetNextLevel() const;
    AENode* GetNext();
    // Continues the walk without the descendants of the node GetNext returned.
    void SkipCurSubTree();

private:
    void FindFollowingNode();

    std::deque<AENodeIterator> m_stack;
    AENode* m_current;
    AENode* m_next;
};

} // namespace SQLEngine
} // namespace Tavro
