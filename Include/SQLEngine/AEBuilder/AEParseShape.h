#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/Parser/PSParseNode.h"

#include <cstddef>

namespace Tavro {
namespace SQLEngine {

// Whether the node has exactly in_count children and the first in_required
// of them are not the null parse node (the rest may be optional parts).
inline bool HasShape(PSParseNode* in_node, size_t in_count, size_t in_required)
{
    TAVRO_ASSERT(in_node);
    if (in_count != in_node->GetChildCount())
    {
        return false;
    }
    for (size_t index = 0; index < in_required; ++index)
    {
        if (IsNull(in_node->GetChild(index)))
        {
            return false;
        }
    }
    return true;
}

// Whether the node is a non-terminal of the kind.
inline bool IsOfKind(PSParseNode* in_node, PSNonTerminalType in_kind)
{
    TAVRO_ASSERT(in_node);
    return (PS_DT_PARENT == in_node->GetDataType()) && (in_kind == in_node->GetNonTerminalType());
}

// One written part of a qualified name and whether it was quoted; a part
// left out leaves the text as it was and is not quoted.
inline void ReadNamePart(PSParseNode* in_node, Support::tavro_wstring& io_part, bool& out_isQuoted)
{
    GetIdentifier(in_node, io_part);
    out_isQuoted = !IsNull(in_node) && in_node->IsQuoted();
}

// The entry of a table whose entries are keyed by a parse kind (m_kind),
// or null.
template <class Entry, size_t N>
const Entry* FindByKind(const Entry (&in_table)[N], PSNonTerminalType in_kind)
{
    for (const Entry& entry : in_table)
    {
        if (in_kind == entry.m_kind)
        {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace SQLEngine
} // namespace Tavro

// Refuses a node of another shape as an invalid parse tree raised at the
// caller's line.
#define AE_REQUIRE_SHAPE(node, count, required, sourcePath)          \
    do                                                               \
    {                                                                \
        if (!::Tavro::SQLEngine::HasShape((node), (count), (required))) \
        {                                                            \
            SETHROW_INVALID_PT_IN(sourcePath);                       \
        }                                                            \
    } while (false)
