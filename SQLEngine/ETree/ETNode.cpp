/*
 * Answers false to both kind queries and starts a fresh iterator over the node's children on each
 * GetChildren call.
 */
#include "SQLEngine/ETree/ETNode.h"

namespace Tavro {
namespace SQLEngine {

ETNode::~ETNode() = default;

bool ETNode::IsRelationalExpr() const
{
    return false;
}

bool ETNode::IsValueExpr() const
{
    return false;
}

ETNodeIterator ETNode::GetChildren()
{
    return ETNodeIterator(this);
}

} // namespace SQLEngine
} // namespace Tavro
