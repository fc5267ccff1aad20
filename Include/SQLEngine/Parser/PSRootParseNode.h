#pragma once

#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {

class PSParseNode;

// A parsed statement: its root node and every node made while it was
// parsed, linked into the tree or not, all of which it deletes.
class PSRootParseNode
{
public:
    // Takes over every node of the collection, which is left empty. A root
    // that is not one of them ends the process.
    PSRootParseNode(PSParseNode& in_rootNode, Support::AutoVector<PSParseNode>& in_parseNodeCollection);
    ~PSRootParseNode();

    PSRootParseNode(const PSRootParseNode&) = delete;
    PSRootParseNode& operator=(const PSRootParseNode&) = delete;

    PSParseNode* GetRootNode() const { return m_rootNode; }

private:
    PSParseNode* m_rootNode;
    Support::AutoVector<PSParseNode> m_parseNodes;
};

} // namespace SQLEngine
} // namespace Tavro
