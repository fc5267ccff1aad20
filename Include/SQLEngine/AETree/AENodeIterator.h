#pragma once

#include <cstddef>

namespace Tavro {
namespace SQLEngine {

class AENode;

// Steps over the direct children of one node. The node is asked anew at every
// step, so a child exchanged in between is seen in its new form. A small value
// type: the tree walker keeps one per level.
class AENodeIterator
{
public:
    // A null node raises the invalid-argument error.
    explicit AENodeIterator(AENode* in_node);

    bool HasMore() const;

    // The next child, which is null while a slot is empty between a take and a
    // set; past the last child raises the invalid-operation error.
    AENode* GetNext();

    // GetNext when there is a next child (the walker's step, one question to
    // the node fewer); false at the end.
    bool Advance(AENode*& out_child);

    AENode* GetNode() const { return m_node; }

private:
    size_t m_index;
    AENode* m_node;
};

} // namespace SQLEngine
} // namespace Tavro
