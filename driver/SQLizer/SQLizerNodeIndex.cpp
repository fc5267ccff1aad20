#include "driver/SQLizer/SQLizerNodeIndex.h"

namespace Tavro {
namespace SQLizer {

void SQLizerNodeIndex::Record(const SQLEngine::AENode* in_node, uint32_t in_preOrder, SQLizerQueryScope* in_scope)
{
    m_entries[in_node] = Entry{in_preOrder, in_scope};
}

void SQLizerNodeIndex::SetScope(const SQLEngine::AENode* in_node, SQLizerQueryScope* in_scope)
{
    auto found = m_entries.find(in_node);
    if (m_entries.end() != found)
    {
        found->second.m_scope = in_scope;
    }
}

void SQLizerNodeIndex::ForgetScopes()
{
    for (auto& entry : m_entries)
    {
        entry.second.m_scope = nullptr;
    }
}

uint32_t SQLizerNodeIndex::GetPreOrder(const SQLEngine::AENode* in_node) const
{
    auto found = m_entries.find(in_node);
    return (m_entries.end() == found) ? UNNUMBERED : found->second.m_preOrder;
}

SQLizerQueryScope* SQLizerNodeIndex::GetScope(const SQLEngine::AENode* in_node) const
{
    auto found = m_entries.find(in_node);
    return (m_entries.end() == found) ? nullptr : found->second.m_scope;
}

} // namespace SQLizer
} // namespace Tavro
