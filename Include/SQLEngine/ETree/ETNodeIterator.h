#pragma once

#include <cstddef>

namespace Tavro {
namespace SQLEngine {

class ETNode;

// The children of one node, first to last. The node is not owned and must
// outlive the iterator.
class ETNodeIterator
{
public:
    // A null node raises the invalid-argument error.
    explicit ETNodeIterator(ETNode* in_node);

    // Asks the node for its child count on every call.
    bool HasMore() const;

    // The next child; past the last the invalid-operation error ("GetNext").
    ETNode* GetNext();

private:
    ETNode* m_node;
    size_t m_index;
};

} // namespace SQLEngine
} // namespace Tavro
