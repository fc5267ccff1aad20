/*
 * A leaf for a statement parameter, made of an index and a flag that tells a default parameter
 * from a marker. Both are set on construction, and the methods here only read them.
 */
#include "SQLEngine/Parser/PSParameterParseNode.h"

#include "SQLEngine/Parser/IParseTreeVisitor.h"
#include "SQLEngine/Parser/PSParserStrings.h"
#include "Support/NumberConverter.h"

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::tavro_wstring;

// The two values are not checked against each other here; PSParseTreeBuilder.cpp pairs true with
// index 0xFFFF and false with the running marker number.
PSParameterParseNode::PSParameterParseNode(uint16_t in_index, bool in_isDefault)
    : m_index(in_index), m_isDefault(in_isDefault)
{
}

PSDataType PSParameterParseNode::GetDataType() const
{
    return PS_DT_PARAMETER;
}

void PSParameterParseNode::AcceptVisitor(IParseTreeVisitor& in_visitor)
{
    in_visitor.VisitParameterParseNode(this);
}

tavro_wstring PSParameterParseNode::GetLogString() const
{
    return PS_DT_PARAMETER_STR + L": " + Support::NumberConverter::ConvertUInt16ToWString(m_index);
}

const tavro_wstring& PSParameterParseNode::ToString() const
{
    return PS_PARAMETER_STR;
}

AutoPtr<PSParseNode> PSParameterParseNode::Clone() const
{
    return AutoPtr<PSParseNode>(new PSParameterParseNode(*this));
}

uint16_t PSParameterParseNode::GetIndex() const
{
    return m_index;
}

bool PSParameterParseNode::IsDefaultValue() const
{
    return m_isDefault;
}

} // namespace SQLEngine
} // namespace Tavro
