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

// Whether the AND has a parent that can take one of the AND's operands in
// the AND's place; out_type gets the parent's kind.
bool CanReplaceAnd(const AENode* in_andParent, AENodeType& out_type)
{
    if (nullptr == in_andParent)
    {
        return false;
    }
    out_type = in_andParent->GetNodeType();
    return (AE_NT_RX_SELECT == out_type) || (AE_NT_RX_JOIN == out_type) || (AE_NT_BX_AND == out_type);
}

// Puts the remaining operand into the slot of the AND's parent (of the kind
// given) in one step; the AND, handed back by the slot, is destroyed here.
// The kind is known, so the parent is cast statically: the virtual kind
// casts would double the calls of an extraction, which a filter push pays.
void ReplaceAndByOperand(AEAnd* in_andNode, AENode* in_parent, AENodeType in_parentType,
                         AutoPtr<AEBooleanExpr> in_remaining)
{
    switch (in_parentType)
    {
    case AE_NT_RX_SELECT:
        static_cast<AESelect*>(in_parent)->ReplaceSelectCond(std::move(in_remaining));
        break;
    case AE_NT_RX_JOIN:
        static_cast<AEJoin*>(in_parent)->ReplaceJoinCond(std::move(in_remaining));
        break;
    default:
    {
        AEAnd* andNode = static_cast<AEAnd*>(in_parent);
        if (andNode->GetLeftOperand() == in_andNode)
        {
            andNode->ReplaceLeftOperand(std::move(in_remaining));
        }
        else
        {
            TAVRO_ASSERT(andNode->GetRightOperand() == in_andNode);
            andNode->ReplaceRightOperand(std::move(in_remaining));
        }
        break;
    }
    }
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
    AEAnd* andNode = static_cast<AEAnd*>(in_nodeToExtractFrom);
    AENode* parent = andNode->GetParent();
    AENodeType parentType;
    if (!CanReplaceAnd(parent, parentType))
    {
        SETHROW_INVALID_OPR_IN("ExtractAnd", EXTRACTOR_SOURCE_PATH);
    }
    const bool isLeft = (andNode->GetLeftOperand() == in_filterToExtract);
    // Taking out an operand that is not the filter would lose a predicate.
    TAVRO_ASSERT(isLeft || (andNode->GetRightOperand() == in_filterToExtract));
    AutoPtr<AEBooleanExpr> filter = isLeft ? andNode->TakeLeftOperand() : andNode->TakeRightOperand();
    ReplaceAndByOperand(andNode, parent, parentType, isLeft ? andNode->TakeRightOperand() : andNode->TakeLeftOperand());
    return Detached(std::move(filter));
}

void AENodeExtractor::ExtractAnd(AEAnd* in_andNode, bool in_isLeftTaken)
{
    TAVRO_ASSERT(in_andNode);
    AENode* parent = in_andNode->GetParent();
    AENodeType parentType;
    if (!CanReplaceAnd(parent, parentType))
    {
        SETHROW_INVALID_OPR_IN("ExtractAnd", EXTRACTOR_SOURCE_PATH);
    }
    ReplaceAndByOperand(in_andNode, parent, parentType,
                        in_isLeftTaken ? in_andNode->TakeRightOperand() : in_andNode->TakeLeftOperand());
}

AutoPtr<AEBooleanExpr> AENodeExtractor::ExtractFilterFromRelationalExpr(AERelationalExpr* in_nodeToExtractFrom)
{
    TAVRO_ASSERT(in_nodeToExtractFrom);
    AutoPtr<AEBooleanExpr> condition;
    switch (in_nodeToExtractFrom->GetNodeType())
    {
    case AE_NT_RX_JOIN:
    {
        condition = in_nodeToExtractFrom->GetAsJoin()->ReplaceJoinCond(OptimizedTrue());
        break;
    }
    case AE_NT_RX_SELECT:
    {
        condition = in_nodeToExtractFrom->GetAsSelect()->ReplaceSelectCond(OptimizedTrue());
        break;
    }
    default:
        SETHROW_INVALID_ARG_IN(EXTRACTOR_SOURCE_PATH);
    }
    return Detached(std::move(condition));
}

} // namespace SQLEngine
} // namespace Tavro
