// The checks on parse nodes that every part of the SQL-92 generator makes.
#pragma once

#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParserStrings.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {
namespace GeneratorNodes {

// The node itself, when it is of the kind; a null node or another kind raises
// the invalid-argument error.
inline PSNonTerminalParseNode* Require(PSNonTerminalParseNode* in_node, PSNonTerminalType in_type)
{
    if ((nullptr == in_node) || (in_type != in_node->GetNonTerminalType()))
    {
        SETHROW_INVALID_ARG();
    }
    return in_node;
}

// A null node raises the invalid-argument error.
template <typename Node>
Node* RequireNode(Node* in_node)
{
    if (nullptr == in_node)
    {
        SETHROW_INVALID_ARG();
    }
    return in_node;
}

// False for an optional part that was left out.
inline bool IsPresent(PSParseNode* in_node)
{
    return PS_DT_NULL != in_node->GetDataType();
}

inline bool IsInnerNodeOf(PSParseNode* in_node, PSNonTerminalType in_type)
{
    return (PS_DT_PARENT == in_node->GetDataType()) && (in_type == in_node->GetNonTerminalType());
}

inline bool IsFlagOf(PSParseNode* in_node, PSFlagValue in_flag)
{
    return (PS_DT_FLAG == in_node->GetDataType()) && (in_flag == in_node->GetFlagValue());
}

inline bool IsIdentifier(PSParseNode* in_node)
{
    return PS_DT_IDENTIFIER == in_node->GetDataType();
}

// An inner node; any other class raises the invalid-operation error of
// GetAsNonTerminalParseNode.
inline PSNonTerminalParseNode* AsInnerNode(PSParseNode* in_node)
{
    return RequireNode(in_node)->GetAsNonTerminalParseNode();
}

// The text of a character literal as the parser keeps it: at least the two
// enclosing single quotes.
inline bool IsSingleQuoted(const Support::tavro_wstring& in_text)
{
    const int32_t length = in_text.GetLength();
    return (length > 1) && in_text.StartsWith(PS_SINGLEQUOTE_STR) &&
           (0 == in_text.Compare(PS_SINGLEQUOTE_STR, length - 1, 1));
}

inline Support::tavro_wstring InParentheses(const Support::tavro_wstring& in_text)
{
    Support::tavro_wstring text(PS_LPAREN_STR);
    text += in_text;
    text += PS_RPAREN_STR;
    return text;
}

} // namespace GeneratorNodes
} // namespace SQLEngine
} // namespace Tavro
