#include "SQLEngine/Parser/PSScalarOrAggrFnParseNode.h"

#include "SQLEngine/Parser/IParseTreeVisitor.h"
#include "SQLEngine/Parser/PSParserStrings.h"

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::tavro_wstring;

PSScalarOrAggrFnParseNode::PSScalarOrAggrFnParseNode(const tavro_wstring& in_name) : m_name(in_name) {}

PSDataType PSScalarOrAggrFnParseNode::GetDataType() const
{
    return PS_DT_SCALARORAGGRFN;
}

void PSScalarOrAggrFnParseNode::AcceptVisitor(IParseTreeVisitor& in_visitor)
{
    in_visitor.VisitScalarOrAggrFnParseNode(this);
}

tavro_wstring PSScalarOrAggrFnParseNode::GetLogString() const
{
    return PS_DT_SCALARORAGGRFN_STR + L": " + m_name;
}

const tavro_wstring& PSScalarOrAggrFnParseNode::ToString() const
{
    return m_name;
}

AutoPtr<PSParseNode> PSScalarOrAggrFnParseNode::Clone() const
{
    return AutoPtr<PSParseNode>(new PSScalarOrAggrFnParseNode(*this));
}

} // namespace SQLEngine
} // namespace Tavro
