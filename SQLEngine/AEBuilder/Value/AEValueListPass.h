#pragma once

#include "SQLEngine/AETree/Value/AECaseValues.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

// The operand replacements the value passes (the composer and the
// outer-reference processor) share. Each takes an operand out of its slot,
// hands it to the pass and sets what the pass returns in its place, which
// makes the node the new operand's parent; the taken operand is held until
// the pass has returned.

// Every item of a non-empty list, in order; an empty list raises the
// invalid-argument error.
template <class Pass>
void ReplaceEachItem(AEValueList& io_list, const char* in_sourcePath, Pass in_pass)
{
    const size_t count = io_list.GetChildCount();
    if (0 == count)
    {
        SETHROW_INVALID_ARG_IN(in_sourcePath);
    }
    for (size_t index = 0; index < count; ++index)
    {
        io_list.ReplaceNode(index, in_pass(*io_list.GetChild(index)));
    }
}

template <class Node, class Pass>
void ReplaceLeftOperand(Node& io_node, Pass in_pass)
{
    Support::SharedPtr<AEValueExpr> left = io_node.TakeLeftOperand();
    io_node.SetLeftOperand(in_pass(*left));
}

template <class Node, class Pass>
void ReplaceRightOperand(Node& io_node, Pass in_pass)
{
    Support::SharedPtr<AEValueExpr> right = io_node.TakeRightOperand();
    io_node.SetRightOperand(in_pass(*right));
}

// The one operand of a unary value.
template <class Node, class Pass>
void ReplaceOperand(Node& io_node, Pass in_pass)
{
    Support::SharedPtr<AEValueExpr> operand = io_node.TakeOperand();
    io_node.SetOperand(in_pass(*operand));
}

template <class Case, class Pass>
void ReplaceElseClause(Case& io_case, Pass in_pass)
{
    if (io_case.HasElseClause())
    {
        Support::SharedPtr<AEValueExpr> elseValue = io_case.TakeElseClause();
        io_case.SetElseClause(in_pass(*elseValue));
    }
}

template <class Pass>
void ReplaceCaseOperand(AESimpleCase& io_case, Pass in_pass)
{
    Support::SharedPtr<AEValueExpr> operand = io_case.TakeCaseOperand();
    io_case.SetCaseOperand(in_pass(*operand));
}

// The values of a list a node may hold (arguments, passed values): a missing
// or empty list leaves nothing to do, since a call of no arguments reads no
// column.
template <class ListPass>
void PassValuesOf(AEValueList* io_list, ListPass in_listPass)
{
    if ((nullptr != io_list) && (0 != io_list->GetChildCount()))
    {
        in_listPass(*io_list);
    }
}

} // namespace SQLEngine
} // namespace Tavro
