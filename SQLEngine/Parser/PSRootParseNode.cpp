#include "SQLEngine/Parser/PSRootParseNode.h"

#include "SQLEngine/Parser/PSParseNode.h"
#include "Support/Tavro.h"

#include <algorithm>

namespace Tavro {
namespace SQLEngine {

namespace {

// The collection, once the root is known to be one of its nodes.
Support::AutoVector<PSParseNode>&& CheckedCollection(PSParseNode& in_rootNode,
                                                     Support::AutoVector<PSParseNode>& in_parseNodeCollection)
{
    TAVRO_ASSERT(in_parseNodeCollection.end() !=
                 std::find(in_parseNodeCollection.begin(), in_parseNodeCollection.end(), &in_rootNode));
    return std::move(in_parseNodeCollection);
}

} // namespace

PSRootParseNode::PSRootParseNode(PSParseNode& in_rootNode, Support::AutoVector<PSParseNode>& in_parseNodeCollection)
    : m_rootNode(&in_rootNode), m_parseNodes(CheckedCollection(in_rootNode, in_parseNodeCollection))
{
}

PSRootParseNode::~PSRootParseNode() = default;

} // namespace SQLEngine
} // namespace Tavro
