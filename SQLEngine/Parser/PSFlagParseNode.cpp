#include "SQLEngine/Parser/PSFlagParseNode.h"

#include "SQLEngine/Parser/IParseTreeVisitor.h"
#include "SQLEngine/Parser/PSParserStrings.h"
#include "SQLEngine/SESqlEngineException.h"

#include <iterator>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::tavro_wstring;

namespace {

// USER is the one flag keyword that no SQL writer spells.
const tavro_wstring& UserText()
{
    static const tavro_wstring text(L"USER");
    return text;
}

// The keyword of every flag by value; null where a flag has none.
const tavro_wstring* FlagText(PSFlagValue in_flag)
{
    static const tavro_wstring* const TEXTS[] = {
        &PS_ALL_STR,         // 0 PS_FLAG_ALL
        nullptr,             // 1 PS_FLAG_ALL_PRIVILEGES
        &PS_AND_STR,         // 2 PS_FLAG_AND
        &PS_ANY_STR,         // 3 PS_FLAG_ANY
        &PS_AS_STR,          // 4 PS_FLAG_AS
        &PS_ASC_STR,         // 5 PS_FLAG_ASC
        nullptr,             // 6 PS_FLAG_CASCADE
        &PS_DEFAULT_STR,     // 7 PS_FLAG_DEFAULT
        &PS_DELETE_STR,      // 8 PS_FLAG_DELETE
        &PS_DESC_STR,        // 9 PS_FLAG_DESC
        &PS_DISTINCT_STR,    // 10 PS_FLAG_DISTINCT
        &PS_EXCLUDE_STR,     // 11 PS_FLAG_EXCLUDE
        &PS_IS_STR,          // 12 PS_FLAG_IS
        &PS_INCLUDE_STR,     // 13 PS_FLAG_INCLUDE
        &PS_NOT_STR,         // 14 PS_FLAG_NOT
        &PS_NOTNULL_STR,     // 15 PS_FLAG_NOT_NULL
        &PS_NULL_STR,        // 16 PS_FLAG_NULL
        &PS_OR_STR,          // 17 PS_FLAG_OR
        &PS_PERCENT_STR,     // 18 PS_FLAG_PERCENT
        &PS_PRIMARY_KEY_STR, // 19 PS_FLAG_PRIMARY_KEY
        &PS_RETURNVAL_STR,   // 20 PS_FLAG_RETURN_VALUE
        nullptr,             // 21 PS_FLAG_PUBLIC
        nullptr,             // 22 PS_FLAG_RESTRICT
        &PS_SELECT_STR,      // 23 PS_FLAG_SELECT
        nullptr,             // 24 (unused)
        &PS_STAR_STR,        // 25 PS_FLAG_STAR
        &PS_UNIQUE_STR,      // 26 PS_FLAG_UNIQUE
        nullptr,             // 27 PS_FLAG_USAGE
        &UserText(),         // 28 PS_FLAG_USER
    };
    static_assert(PS_FLAG_USER + 1 == std::size(TEXTS), "one entry per flag value");
    return ((0 <= in_flag) && (static_cast<size_t>(in_flag) < std::size(TEXTS))) ? TEXTS[in_flag] : nullptr;
}

} // namespace

PSFlagParseNode::PSFlagParseNode(PSNonTerminalType in_type, PSFlagValue in_flag) : m_type(in_type), m_flag(in_flag) {}

PSDataType PSFlagParseNode::GetDataType() const
{
    return PS_DT_FLAG;
}

void PSFlagParseNode::AcceptVisitor(IParseTreeVisitor& in_visitor)
{
    in_visitor.VisitFlagParseNode(this);
}

PSFlagValue PSFlagParseNode::GetFlagValue() const
{
    return m_flag;
}

tavro_wstring PSFlagParseNode::GetLogString() const
{
    return PS_DT_FLAG_STR + L": " + ToString();
}

PSNonTerminalType PSFlagParseNode::GetNonTerminalType() const
{
    return m_type;
}

const tavro_wstring& PSFlagParseNode::ToString() const
{
    const tavro_wstring* text = FlagText(m_flag);
    if (nullptr == text)
    {
        SETHROW_INVALID_ARG();
    }
    return *text;
}

AutoPtr<PSParseNode> PSFlagParseNode::Clone() const
{
    return AutoPtr<PSParseNode>(new PSFlagParseNode(*this));
}

} // namespace SQLEngine
} // namespace Tavro
