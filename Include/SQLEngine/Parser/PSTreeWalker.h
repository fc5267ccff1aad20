#pragma once

#include "SQLEngine/Parser/PSNodeIterator.h"

#include <deque>

namespace Tavro {
namespace SQLEngine {

// Every node of a subtree in depth-first pre-order: parents before their
// children, children first to last. A node with two parents is returned once
// under each. The walker does not own the nodes and must not outlive them.
class PSTreeWalker
{
public:
    // The root is returned first; a null root raises the invalid-argument
    // error.
    explicit PSTreeWalker(PSParseNode* in_root);

    bool HasMore() const;

    // The next node; with none left raises the invalid-operation error naming
    // "GetNext".
    PSParseNode* GetNext();

private:
    // The iterators over the children of the nodes on the path from the root.
    std::deque<PSNodeIterator> m_iterators;
    // Null once the walk is over.
    PSParseNode* m_nextNode;
};

} // namespace SQLEngine
} // namespace Tavro
