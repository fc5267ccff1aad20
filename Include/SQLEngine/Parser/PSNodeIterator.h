#pragma once

#include <cstddef>

namespace Tavro {
namespace SQLEngine {

class PSParseNode;

// Runs over the children of one node, first to last. The count is asked anew
// at every step, so children appended during the iteration are reached. The
// iterator does not own the node and must not outlive its tree.
class PSNodeIterator
{
public:
    // A null node raises the invalid-argument error.
    explicit PSNodeIterator(PSParseNode* in_node);

    bool HasMore() const;

    // The next child; with none left raises the invalid-operation error
    // naming "GetNext".
    PSParseNode* GetNext();

private:
    size_t m_position;
    PSParseNode* m_node;
};

} // namespace SQLEngine
} // namespace Tavro
