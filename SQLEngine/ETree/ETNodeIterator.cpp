/*
 * Steps through a node's children by index, asking the node for its child count at each check, so
 * the node must outlive the iterator; a null node is refused at construction.
 */
#include "SQLEngine/ETree/ETNodeIterator.h"

#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

ETNodeIterator::ETNodeIterator(ETNode* in_node) : m_node(in_node), m_index(0)
{
    if (nullptr == in_node)
    {
        SETHROW_INVALID_ARG();
    }
}

bool ETNodeIterator::HasMore() const
{
    return m_index < m_node->GetChildCount();
}

ETNode* ETNodeIterator::GetNext()
{
    if (!HasMore())
    {
        SETHROW_INVALID_OPR("GetNext");
    }
    return m_node->GetChild(m_index++);
}

} // namespace SQLEngine
} // namespace Tavro
