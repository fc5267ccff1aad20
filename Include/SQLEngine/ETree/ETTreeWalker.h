#pragma once

#include "SQLEngine/ETree/ETNodeIterator.h"

#include <cstddef>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class ETNode;

// Every node of a tree, the root first, each child's subtree before its next
// sibling (depth-first pre-order), with an explicit stack so that no depth
// exhausts the thread's stack. A node is asked for its children when it is
// returned; the tree must not change during the walk.
class ETTreeWalker
{
public:
    // A null root raises the invalid-argument error.
    explicit ETTreeWalker(ETNode* in_root);

    bool HasMore() const { return nullptr != m_next; }

    // The depth of the node GetNext returns next: 0 for the root. After the
    // walk the invalid-operation error ("GetNextLevel").
    size_t GetNextLevel() const;

    // After the walk the invalid-operation error ("GetNext").
    ETNode* GetNext();

private:
    // One iterator per open level, the deepest last.
    std::vector<ETNodeIterator> m_stack;
    ETNode* m_next;
};

} // namespace SQLEngine
} // namespace Tavro
