/*
 * Walks the direct children of one node in index order, through a borrowed pointer that has to
 * stay valid during the walk.
 */
#include "SQLEngine/Parser/PSNodeIterator.h"

#include "SQLEngine/Parser/PSParseNode.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

PSNodeIterator::PSNodeIterator(PSParseNode* in_node) : m_position(0), m_node(in_node)
{
    if (nullptr == in_node)
    {
        SETHROW_INVALID_ARG();
    }
}

bool PSNodeIterator::HasMore() const
{
    // The count is read anew on each call, so a child appended during the walk is visited too.
    return m_position < m_node->GetChildCount();
}

PSParseNode* PSNodeIterator::GetNext()
{
    if (!HasMore())
    {
        SETHROW_INVALID_OPR("GetNext");
    }
    PSParseNode* child = m_node->GetChild(m_position);
    ++m_position;
    return child;
}

} // namespace SQLEngine
} // namespace Tavro
