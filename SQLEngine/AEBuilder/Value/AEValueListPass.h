#pragma once

#include "SQLEngine/AETree/Value/AECaseValues.h"
#include "SQLEngine/AETree/Value/AEUnaryValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

// Replaces every item of a non-empty list by what the pass makes of it, in
// order; an empty list raises the invalid-argument error.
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

// The operands the value passes walk into, each replaced in place by what
// in_valuePass makes of it: an alias's operand, a searched CASE's WHEN
// clauses and ELSE value, a WHEN clause's THEN value; a WHEN clause's
// condition goes to in_conditionPass. False for a node of another kind,
// which is left alone.
template <class ValuePass, class ConditionPass>
bool ReplaceOperands(AEValueExpr& io_node, ValuePass in_valuePass, ConditionPass in_conditionPass)
{
    switch (io_node.GetNodeType())
    {
    case AE_NT_VX_RENAME:
    {
        AEUnaryValueExpr* rename = io_node.GetAsUnaryValueExpr();
        Support::SharedPtr<AEValueExpr> operand = rename->TakeOperand();
        rename->SetOperand(in_valuePass(*operand));
        return true;
    }
    case AE_NT_VX_SEARCHEDCASE:
    {
        AESearchedCase* searchedCase = io_node.GetAsSearchedCase();
        AEValueList* clauses = searchedCase->GetWhenClauseList();
        for (size_t index = 0; index < clauses->GetChildCount(); ++index)
        {
            clauses->ReplaceNode(index, in_valuePass(*clauses->GetChild(index)));
        }
        if (searchedCase->HasElseClause())
        {
            Support::SharedPtr<AEValueExpr> elseValue = searchedCase->TakeElseClause();
            searchedCase->SetElseClause(in_valuePass(*elseValue));
        }
        return true;
    }
    case AE_NT_VX_SEARCHEDWHEN:
    {
        AESearchedWhenClause* clause = io_node.GetAsSearchedWhenClause();
        in_conditionPass(*clause->GetLeftOperand());
        Support::SharedPtr<AEValueExpr> then = clause->TakeRightOperand();
        clause->SetRightOperand(in_valuePass(*then));
        return true;
    }
    default:
        return false;
    }
}

} // namespace SQLEngine
} // namespace Tavro
