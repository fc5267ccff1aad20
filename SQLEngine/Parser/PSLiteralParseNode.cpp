/*
 * A leaf of the parse tree that holds a literal's text beside its literal type and hands itself to
 * a visitor's literal method.
 */
#include "SQLEngine/Parser/PSLiteralParseNode.h"

#include "SQLEngine/Parser/IParseTreeVisitor.h"
#include "SQLEngine/Parser/PSParserStrings.h"

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::tavro_wstring;

PSLiteralParseNode::PSLiteralParseNode(const tavro_wstring& in_text, PSLiteralType in_type) : m_type(in_type)
{
    // The text sits in the base class's m_string, which the base copy constructor copies, so Clone
    // needs nothing beyond the copy constructor.
    m_string = in_text;
}

PSDataType PSLiteralParseNode::GetDataType() const
{
    return PS_DT_LITERAL;
}

void PSLiteralParseNode::AcceptVisitor(IParseTreeVisitor& in_visitor)
{
    in_visitor.VisitLiteralParseNode(this);
}

PSLiteralType PSLiteralParseNode::GetLiteralType() const
{
    return m_type;
}

tavro_wstring PSLiteralParseNode::GetLogString() const
{
    return PS_DT_LITERAL_STR + L": " + m_string;
}

AutoPtr<PSParseNode> PSLiteralParseNode::Clone() const
{
    return AutoPtr<PSParseNode>(new PSLiteralParseNode(*this));
}

} // namespace SQLEngine
} // namespace Tavro
