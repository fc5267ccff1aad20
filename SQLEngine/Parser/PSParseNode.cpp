/*
 * Gives parse nodes their default behaviour, which is that of a leaf without special properties.
 * Changing children or asking for a property that the node lacks raises an error, so a derived
 * class overrides just what it supports. The string kept here serves as the node's text unless
 * ToString is overridden.
 */
#include "SQLEngine/Parser/PSParseNode.h"

#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

PSParseNode::PSParseNode() = default;

PSParseNode::PSParseNode(const PSParseNode& in_other) : m_string(in_other.m_string) {}

PSParseNode::~PSParseNode() = default;

PSParseNode* PSParseNode::AddChild(PSParseNode*)
{
    SETHROW_INVALID_OPR("AddChild");
}

PSParseNode* PSParseNode::AddChildren(PSParseNode*)
{
    SETHROW_INVALID_OPR("AddChildren");
}

size_t PSParseNode::GetChildCount() const
{
    // Zero makes GetChildren on a leaf end at once, and makes AddChildren with a leaf as its
    // source append nothing.
    return 0;
}

PSParseNode* PSParseNode::GetChild(size_t)
{
    SETHROW_INVALID_ARG();
}

void PSParseNode::SetChild(size_t, PSParseNode*)
{
    SETHROW_INVALID_OPR("SetChild");
}

PSParseNode* PSParseNode::TakeChild(size_t)
{
    SETHROW_INVALID_OPR("TakeChild");
}

PSFlagValue PSParseNode::GetFlagValue() const
{
    SETHROW_INVALID_OPR("GetFlagValue");
}

PSIntervalDataType PSParseNode::GetIntervalDataType() const
{
    SETHROW_INVALID_OPR("GetIntervalDataType");
}

PSLiteralType PSParseNode::GetLiteralType() const
{
    SETHROW_INVALID_OPR("GetLiteralType");
}

tavro_wstring PSParseNode::GetLogString() const
{
    return tavro_wstring();
}

PSNonTerminalType PSParseNode::GetNonTerminalType() const
{
    SETHROW_INVALID_OPR("GetNonTerminalType");
}

const tavro_wstring& PSParseNode::ToString() const
{
    return m_string;
}

void PSParseNode::SetString(const tavro_wstring& in_string)
{
    m_string = in_string;
}

PSNonTerminalParseNode* PSParseNode::GetAsNonTerminalParseNode()
{
    SETHROW_INVALID_OPR("GetAsNonTerminalParseNode");
}

bool PSParseNode::IsQuoted() const
{
    return false;
}

PSNodeIterator PSParseNode::GetChildren()
{
    // The iterator keeps a bare pointer to this node, so it must not outlive the node.
    return PSNodeIterator(this);
}

} // namespace SQLEngine
} // namespace Tavro
