/*
 * Leaf of the parse tree for an identifier: it holds the name's text and whether it was quoted,
 * and passes itself to the visitor's identifier method.
 */
#include "SQLEngine/Parser/PSIdentifierParseNode.h"

#include "SQLEngine/Parser/IParseTreeVisitor.h"
#include "SQLEngine/Parser/PSParserStrings.h"

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::tavro_wstring;

PSIdentifierParseNode::PSIdentifierParseNode(const tavro_wstring& in_text, bool in_isQuoted) : m_isQuoted(in_isQuoted)
{
    m_string = in_text;
}

PSDataType PSIdentifierParseNode::GetDataType() const
{
    return PS_DT_IDENTIFIER;
}

void PSIdentifierParseNode::AcceptVisitor(IParseTreeVisitor& in_visitor)
{
    in_visitor.VisitIdentifierParseNode(this);
}

tavro_wstring PSIdentifierParseNode::GetLogString() const
{
    // The log shows no quoting: a quoted and an unquoted name of the same text look alike here.
    return PS_DT_IDENTIFIER_STR + L": " + m_string;
}

AutoPtr<PSParseNode> PSIdentifierParseNode::Clone() const
{
    return AutoPtr<PSParseNode>(new PSIdentifierParseNode(*this));
}

bool PSIdentifierParseNode::IsQuoted() const
{
    return m_isQuoted;
}

} // namespace SQLEngine
} // namespace Tavro
