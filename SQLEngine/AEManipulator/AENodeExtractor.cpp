#include "SQLEngine/AEManipulator/AENodeExtractor.h"

#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;

namespace {

const char* const EXTRACTOR_SOURCE_PATH = "AEManipulator/AENodeExtractor";

// Whether an AND can be replaced by one of its operands where it stands.
bool CanReplaceAnd(const AENode* in_andParent)
{
    if (nullptr == in_andParent)
    {
        return false;
    }
    const AENodeType type = in_andParent->GetNodeType();
    return (AE_NT_RX_SELECT == type) || (AE_NT_RX_JOIN == type) || (AE_NT_BX_AND == type);
}

// A filter out of the tree names no parent.
AutoPtr<AEBooleanExpr> Detached(AutoPtr<AEBooleanExpr> in_filter)
{
    in_filter->SetParent(nullptr);
    return in_filter;
}

AutoPtr<AEBooleanExpr> OptimizedTrue()
{
    AutoPtr<AEBooleanExpr> condition(new AEBooleanTrue());
    condition->SetHasBeenOptimized(true);
    return condition;
}

} // namespace

AutoPtr<AEBooleanExpr> AENodeExtractor::ExtractFilterFromBooleanExpr(AEBooleanExpr* in_nodeToExtractFrom,
                                                                     AEBooleanExpr* in_filterToExtract)
{
    TAVRO_ASSERT(in_nodeToExtractFrom && in_filterToExtract);
    switch (in_nodeToExtractFrom->GetNodeType())
    {
    case AE_NT_BX_OR:
    case AE_NT_BX_NOT:
        // The filter is only part of what must hold; taking it out would
        // change the condition.
        return AutoPtr<AEBooleanExpr>();
    case AE_NT_BX_AND:
        break;
    default:
        SETHROW_INVALID_ARG_IN(EXTRACTOR_SOURCE_PATH);
    }
    AEAnd* andNode = in_nodeToExtractFrom->GetAsAnd();
    if (!CanReplaceAnd(andNode->GetParent()))
    {
        SETHROW_INVALID_OPR_IN("ExtractAnd", EXTRACTOR_SOURCE_PATH);
    }
    const bool isLeft = (andNode->GetLeftOperand() == in_filterToExtract);
    // Taking out an operand that is not the filter would lose a predicate.
    TAVRO_ASSERT(isLeft || (andNode->GetRightOperand() == in_filterToExtract));
    AutoPtr<AEBooleanExpr> filter = isLeft ? andNode->TakeLeftOperand() : andNode->TakeRightOperand();
    ExtractAnd(andNode, isLeft);
    return Detached(std::move(filter));
}

void AENodeExtractor::ExtractAnd(AEAnd* in_andNode, bool in_isLeftTaken)
{
    TAVRO_ASSERT(in_andNode);
    AENode* parent = in_andNode->GetParent();
    if (!CanReplaceAnd(parent))
    {
        SETHROW_INVALID_OPR_IN("ExtractAnd", EXTRACTOR_SOURCE_PATH);
    }
    AutoPtr<AEBooleanExpr> remaining = in_isLeftTaken ? in_andNode->TakeRightOperand() : in_andNode->TakeLeftOperand();
    // The AND leaves its slot into this holder and is destroyed with it.
    AutoPtr<AEBooleanExpr> formerAnd;
    switch (parent->GetNodeType())
    {
    case AE_NT_RX_SELECT:
    {
        AESelect* select = parent->GetAsRelationalExpr()->GetAsSelect();
        formerAnd = select->TakeSelectCond();
        select->SetSelectCond(std::move(remaining));
        break;
    }
    case AE_NT_RX_JOIN:
    {
        AEJoin* join = parent->GetAsRelationalExpr()->GetAsJoin();
        formerAnd = join->TakeJoinCond();
        join->SetJoinCond(std::move(remaining));
        break;
    }
    default:
    {
        AEAnd* andNode = parent->GetAsBooleanExpr()->GetAsAnd();
        if (andNode->GetLeftOperand() == in_andNode)
        {
            formerAnd = andNode->TakeLeftOperand();
            andNode->SetLeftOperand(std::move(remaining));
        }
        else
        {
            TAVRO_ASSERT(andNode->GetRightOperand() == in_andNode);
            formerAnd = andNode->TakeRightOperand();
            andNode->SetRightOperand(std::move(remaining));
        }
        break;
    }
    }
}

AutoPtr<AEBooleanExpr> AENodeExtractor::ExtractFilterFromRelationalExpr(AERelationalExpr* in_nodeToExtractFrom)
{
    TAVRO_ASSERT(in_nodeToExtractFrom);
    AutoPtr<AEBooleanExpr> condition;
    switch (in_nodeToExtractFrom->GetNodeType())
    {
    case AE_NT_RX_JOIN:
    {
        AEJoin* join = in_nodeToExtractFrom->GetAsJoin();
        condition = join->TakeJoinCond();
        join->SetJoinCond(OptimizedTrue());
        break;
    }
    case AE_NT_RX_SELECT:
    {
        AESelect* select = in_nodeToExtractFrom->GetAsSelect();
        condition = select->TakeSelectCond();
        select->SetSelectCond(OptimizedTrue());
        break;
    }
    default:
        SETHROW_INVALID_ARG_IN(EXTRACTOR_SOURCE_PATH);
    }
    return Detached(std::move(condition));
}

} // namespace SQLEngine
} // namespace Tavro
