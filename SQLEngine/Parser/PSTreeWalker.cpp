#include "SQLEngine/Parser/PSTreeWalker.h"

#include "SQLEngine/Parser/PSParseNode.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

PSTreeWalker::PSTreeWalker(PSParseNode* in_root) : m_nextNode(in_root)
{
    if (nullptr == in_root)
    {
        SETHROW_INVALID_ARG();
    }
}

bool PSTreeWalker::HasMore() const
{
    return nullptr != m_nextNode;
}

PSParseNode* PSTreeWalker::GetNext()
{
    if (nullptr == m_nextNode)
    {
        SETHROW_INVALID_OPR("GetNext");
    }
    PSParseNode* result = m_nextNode;
    if (0 < result->GetChildCount())
    {
        m_iterators.push_back(result->GetChildren());
    }
    m_nextNode = nullptr;
    while (!m_iterators.empty())
    {
        PSNodeIterator& top = m_iterators.back();
        if (top.HasMore())
        {
            m_nextNode = top.GetNext();
            break;
        }
        m_iterators.pop_back();
    }
    return result;
}

} // namespace SQLEngine
} // namespace Tavro
