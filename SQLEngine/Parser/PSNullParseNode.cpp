/*
 * A leaf without state of its own: its log text and its SQL text are shared constants, and a clone
 * differs from its source only by address.
 */
#include "SQLEngine/Parser/PSNullParseNode.h"

#include "SQLEngine/Parser/IParseTreeVisitor.h"
#include "SQLEngine/Parser/PSParserStrings.h"

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::tavro_wstring;

PSNullParseNode::PSNullParseNode() = default;

PSDataType PSNullParseNode::GetDataType() const
{
    // PSNonTerminalParseNode::AddChildren tests for this type and leaves such nodes out.
    return PS_DT_NULL;
}

void PSNullParseNode::AcceptVisitor(IParseTreeVisitor& in_visitor)
{
    in_visitor.VisitNullParseNode(this);
}

tavro_wstring PSNullParseNode::GetLogString() const
{
    return PS_DT_NULL_STR;
}

const tavro_wstring& PSNullParseNode::ToString() const
{
    return PS_NULL_STR;
}

AutoPtr<PSParseNode> PSNullParseNode::Clone() const
{
    return AutoPtr<PSParseNode>(new PSNullParseNode(*this));
}

} // namespace SQLEngine
} // namespace Tavro
