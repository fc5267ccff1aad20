#include "SQLEngine/AEManipulator/AETreeManipulator.h"

#include "SQLEngine/AEManipulator/AENodeExtractor.h"
#include "SQLEngine/AEManipulator/AETreeSearcher.h"
#include "SQLEngine/AETree/AENodeUtils.h"
#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/DSIExtPassdownInformation.h"
#include "SQLEngine/SESqlEngineException.h"

#include <algorithm>
#include <initializer_list>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;

namespace {

const char* const MANIPULATOR_SOURCE_PATH = "AEManipulator/AETreeManipulator";

bool IsOneOf(const AENode& in_node, std::initializer_list<AENodeType> in_types)
{
    return std::find(in_types.begin(), in_types.end(), in_node.GetNodeType()) != in_types.end();
}

// The target of a push, checked to be of the kind the operation names.
AERelationalExpr& Target(AERelationalExpr* in_target, AENodeType in_type, const char* in_operation)
{
    TAVRO_ASSERT(in_target);
    if (in_type != in_target->GetNodeType())
    {
        SETHROW_INVALID_OPR_IN(in_operation, MANIPULATOR_SOURCE_PATH);
    }
    return *in_target;
}

// The parent kinds above which a select is put directly over its unary
// operand when a filter lands beside a cross join, a table or a derived table.
const std::initializer_list<AENodeType> UNARY_PUSH_PARENTS = {AE_NT_RX_AGGREGATE, AE_NT_RX_DISTINCT, AE_NT_RX_PROJECT};
const std::initializer_list<AENodeType> JOIN_PARENTS = {AE_NT_RX_CROSSJOIN, AE_NT_RX_JOIN};

AutoPtr<AEBooleanExpr> MakeAnd(AutoPtr<AEBooleanExpr> in_left, AutoPtr<AEBooleanExpr> in_right)
{
    return AutoPtr<AEBooleanExpr>(new AEAnd(std::move(in_left), std::move(in_right)));
}

// Filters are only moved out of conditions and relations; a statement's
// or value's condition is not the optimizer's to move.
[[noreturn]] void RaiseFilterHolderRefused()
{
    SETHROW_LOGIC_ERROR_IN(MANIPULATOR_SOURCE_PATH);
}

// CleanUpAtFilterRemoval's work, shared with ProcessFilter so that a push
// does not pay a call for it.
inline AutoPtr<AEBooleanExpr> ExtractFromHolder(AENode& in_extractPos, AEBooleanExpr* in_filter)
{
    if (in_extractPos.IsBooleanExpr())
    {
        // Cast statically, the kind being known: a push pays every call here.
        return AENodeExtractor::ExtractFilterFromBooleanExpr(static_cast<AEBooleanExpr*>(&in_extractPos), in_filter);
    }
    if (in_extractPos.IsRelationalExpr())
    {
        return AENodeExtractor::ExtractFilterFromRelationalExpr(in_extractPos.GetAsRelationalExpr());
    }
    RaiseFilterHolderRefused();
}

// ProcessFilter's work, shared with the dispatch of a push into a select.
inline AutoPtr<AEBooleanExpr> TakeOutFilter(AEBooleanExpr& io_filter)
{
    AENode* parent = io_filter.GetParent();
    AutoPtr<AEBooleanExpr> filter =
        (nullptr == parent) ? AutoPtr<AEBooleanExpr>(&io_filter) : ExtractFromHolder(*parent, &io_filter);
    if (!filter.IsNull())
    {
        filter->SetHasBeenOptimized(true);
    }
    return filter;
}

// The filter AND-ed into the select's condition on the left; a TRUE
// condition gives way to it.
void AndIntoSelect(AutoPtr<AEBooleanExpr> in_filter, AESelect* in_select)
{
    TAVRO_ASSERT(!in_filter.IsNull());
    // A select without a condition goes on to the take, which refuses it.
    const AEBooleanExpr* condition = in_select->GetSelectCond();
    if ((nullptr != condition) && (AE_NT_BX_BOOLEANTRUE == condition->GetNodeType()))
    {
        in_select->ReplaceSelectCond(std::move(in_filter));
        return;
    }
    AutoPtr<AEBooleanExpr> former = in_select->TakeSelectCond();
    in_select->SetSelectCond(AutoPtr<AEBooleanExpr>(new AEAnd(std::move(in_filter), std::move(former))));
}

AutoPtr<AERelationalExpr> MakeSelect(AutoPtr<AERelationalExpr> in_operand, AutoPtr<AEBooleanExpr> in_filter)
{
    return AutoPtr<AERelationalExpr>(new AESelect(std::move(in_operand), std::move(in_filter)));
}

// Where ReplaceRelExprOperand can put a converted node: a unary or binary
// relation, or the query statement.
void CheckConversionParent(const AENode* in_parent, const char* in_operation)
{
    TAVRO_ASSERT(in_parent);
    if (in_parent->IsStatement() && (AE_NT_STMT_QUERY != in_parent->GetNodeType()))
    {
        SETHROW_INVALID_OPR_IN(in_operation, MANIPULATOR_SOURCE_PATH);
    }
    // A named relation over an operand (a derived table, a pivot) is refused
    // too, before the conversion changes anything.
    if (!in_parent->IsStatement() && !IsUnaryRelationalExpr(in_parent) && !IsBinaryRelationalExpr(in_parent))
    {
        SETHROW_INVALID_OPR_IN(in_operation, MANIPULATOR_SOURCE_PATH);
    }
}

} // namespace

void AETreeManipulator::PushDownFilter(DSIExtPassdownInformation* in_pdInfo, AEBooleanExpr* in_filter,
                                       AERelationalExpr* in_position)
{
    TAVRO_ASSERT(in_filter && in_position);
    switch (in_position->GetNodeType())
    {
    case AE_NT_RX_CROSSJOIN:
        PushToCrossJoin(in_filter, in_position);
        break;
    case AE_NT_RX_JOIN:
        PushToJoin(in_filter, in_position);
        break;
    case AE_NT_RX_SELECT:
        // The kind is known: PushToSelect's own check and the virtual cast
        // are spared.
        AndIntoSelect(TakeOutFilter(*in_filter), static_cast<AESelect*>(in_position));
        break;
    case AE_NT_RX_SUBQUERY:
        PushToSubQuery(in_filter, in_position);
        break;
    case AE_NT_RX_TABLE:
        PushToTable(in_pdInfo, in_filter, in_position);
        break;
    default:
        // Nothing is known of how such a node would hold the filter.
        in_filter->SetHasBeenOptimized(true);
        break;
    }
}

void AETreeManipulator::PushToJoin(AEBooleanExpr* in_filter, AERelationalExpr* in_join)
{
    TAVRO_ASSERT(in_filter);
    AEJoin* join = Target(in_join, AE_NT_RX_JOIN, "PushToJoin").GetAsJoin();
    in_filter->SetHasBeenOptimized(true);
    AEBooleanExpr* condition = join->GetJoinCond();
    if (nullptr != AETreeSearcher::FindSubtree(condition, in_filter))
    {
        return;
    }
    if (IsOuterJoin(join))
    {
        // An outer join keeps the rows its condition rejects, null-extended:
        // a filter inside the condition, or dropped as a copy of it, would
        // let through rows the filter removes. It goes above the join.
        TAVRO_ASSERT(join->GetParent());
        AERelationalExpr* parent = join->GetParent()->GetAsRelationalExpr();
        if (IsUnaryRelationalExpr(parent))
        {
            InsertSelectInUnaryRelExpr(parent->GetAsUnaryRelationalExpr(), ProcessFilter(in_filter));
        }
        else if (IsBinaryRelationalExpr(parent))
        {
            InsertSelectInBinaryRelExpr(parent->GetAsBinaryRelationalExpr(), join, ProcessFilter(in_filter));
        }
        return;
    }
    if (in_filter->IsEquivalent(condition))
    {
        // The join already demands it; holding it twice gains nothing.
        ProcessFilter(in_filter);
        return;
    }
    AutoPtr<AEBooleanExpr> filter = ProcessFilter(in_filter);
    AutoPtr<AEBooleanExpr> former = join->TakeJoinCond();
    join->SetJoinCond((AE_NT_BX_BOOLEANTRUE == former->GetNodeType()) ? std::move(filter)
                                                                      : MakeAnd(std::move(filter), std::move(former)));
}

void AETreeManipulator::PushToCrossJoin(AEBooleanExpr* in_filter, AERelationalExpr* in_crossJoin)
{
    TAVRO_ASSERT(in_filter);
    AERelationalExpr& crossJoin = Target(in_crossJoin, AE_NT_RX_CROSSJOIN, "PushToCrossJoin");
    AENode* crossJoinParent = crossJoin.GetParent();
    TAVRO_ASSERT(crossJoinParent);
    const bool isUnderSelect = (AE_NT_RX_SELECT == crossJoinParent->GetNodeType());
    if (isUnderSelect &&
        in_filter->IsEquivalent(crossJoinParent->GetAsRelationalExpr()->GetAsSelect()->GetSelectCond()))
    {
        in_filter->SetHasBeenOptimized(true);
        return;
    }
    // Refused before the filter leaves its place, so that the tree keeps it.
    const bool isUnderQuery = (AE_NT_STMT_QUERY == crossJoinParent->GetNodeType());
    const bool isUnderUnary = IsOneOf(*crossJoinParent, UNARY_PUSH_PARENTS);
    const bool isUnderJoin = IsOneOf(*crossJoinParent, JOIN_PARENTS);
    if (!(isUnderSelect || isUnderQuery || isUnderUnary || isUnderJoin))
    {
        SETHROW_INVALID_ARG_IN(MANIPULATOR_SOURCE_PATH);
    }
    AutoPtr<AEBooleanExpr> filter = ProcessFilter(in_filter);
    // Extraction mends conditions only, never relations: the parent is still the same node.
    AENode* joinParent = crossJoin.GetParent();
    TAVRO_ASSERT(joinParent);
    if (isUnderQuery)
    {
        InsertSelectInQueryStatement(joinParent->GetAsStatement()->GetAsQuery(), std::move(filter));
    }
    else if (isUnderUnary)
    {
        InsertSelectInUnaryRelExpr(GetAsUnaryRelationalExpr(joinParent), std::move(filter));
    }
    else if (isUnderJoin)
    {
        InsertSelectInBinaryRelExpr(GetAsBinaryRelationalExpr(joinParent), &crossJoin, std::move(filter));
    }
    else
    {
        PushToSelect(std::move(filter), joinParent->GetAsRelationalExpr());
    }
}

void AETreeManipulator::PushToTable(DSIExtPassdownInformation* in_pdInfo, AEBooleanExpr* in_filter,
                                    AERelationalExpr* in_table)
{
    TAVRO_ASSERT(in_pdInfo && in_filter);
    AERelationalExpr& table = Target(in_table, AE_NT_RX_TABLE, "PushToTable");
    in_filter->SetHasBeenOptimized(true);
    AENode* parent = table.GetParent();
    TAVRO_ASSERT(parent);
    if (IsOneOf(*parent, UNARY_PUSH_PARENTS))
    {
        InsertSelectInUnaryRelExpr(GetAsUnaryRelationalExpr(parent), ProcessFilter(in_filter));
    }
    else if (IsOneOf(*parent, JOIN_PARENTS))
    {
        // A driver that cannot take the filter on the table may still take it
        // with the join, where it already stands.
        AERelationalExpr* join = parent->GetAsRelationalExpr();
        if (!in_pdInfo->CanHandlePassdown(in_filter) && in_pdInfo->CanHandlePassdown(join))
        {
            return;
        }
        InsertSelectInBinaryRelExpr(join->GetAsBinaryRelationalExpr(), &table, ProcessFilter(in_filter));
    }
    else if (AE_NT_RX_SELECT == parent->GetNodeType())
    {
        PushToSelect(ProcessFilter(in_filter), parent->GetAsRelationalExpr());
    }
    else
    {
        SETHROW_INVALID_ARG_IN(MANIPULATOR_SOURCE_PATH);
    }
}

void AETreeManipulator::PushToSelect(AutoPtr<AEBooleanExpr> in_filter, AERelationalExpr* in_select)
{
    TAVRO_ASSERT(!in_filter.IsNull());
    AndIntoSelect(std::move(in_filter), Target(in_select, AE_NT_RX_SELECT, "PushToSelect").GetAsSelect());
}

void AETreeManipulator::PushToSubQuery(AEBooleanExpr* in_filter, AERelationalExpr* in_sub)
{
    TAVRO_ASSERT(in_filter);
    AERelationalExpr& sub = Target(in_sub, AE_NT_RX_SUBQUERY, "PushToSubQuery");
    AENode* parent = sub.GetParent();
    TAVRO_ASSERT(parent);
    // The filter stays outside the derived table: its columns are those of
    // the derived table, not of the relations inside it. Under a select it
    // gets a select of its own rather than joining the outer condition.
    if (IsOneOf(*parent, UNARY_PUSH_PARENTS) || (AE_NT_RX_SELECT == parent->GetNodeType()))
    {
        InsertSelectInUnaryRelExpr(GetAsUnaryRelationalExpr(parent), ProcessFilter(in_filter));
    }
    else if (IsOneOf(*parent, JOIN_PARENTS))
    {
        InsertSelectInBinaryRelExpr(GetAsBinaryRelationalExpr(parent), &sub, ProcessFilter(in_filter));
    }
    else
    {
        SETHROW_INVALID_ARG_IN(MANIPULATOR_SOURCE_PATH);
    }
}

AutoPtr<AEBooleanExpr> AETreeManipulator::ProcessFilter(AEBooleanExpr* in_filter)
{
    TAVRO_ASSERT(in_filter);
    return TakeOutFilter(*in_filter);
}

AutoPtr<AEBooleanExpr> AETreeManipulator::CleanUpAtFilterRemoval(AENode* in_extractPos, AEBooleanExpr* in_filter)
{
    TAVRO_ASSERT(in_extractPos && in_filter);
    return ExtractFromHolder(*in_extractPos, in_filter);
}

void AETreeManipulator::InsertSelectInUnaryRelExpr(AEUnaryRelationalExpr* in_node, AutoPtr<AEBooleanExpr> in_filter)
{
    TAVRO_ASSERT(in_node);
    if (in_filter.IsNull())
    {
        SETHROW_INVALID_ARG_IN(MANIPULATOR_SOURCE_PATH);
    }
    in_node->SetOperand(MakeSelect(in_node->TakeOperand(), std::move(in_filter)));
}

void AETreeManipulator::InsertSelectInBinaryRelExpr(AEBinaryRelationalExpr* in_node, AERelationalExpr* in_compareNode,
                                                    AutoPtr<AEBooleanExpr> in_filter)
{
    TAVRO_ASSERT(in_node && in_compareNode);
    if (in_filter.IsNull())
    {
        SETHROW_INVALID_ARG_IN(MANIPULATOR_SOURCE_PATH);
    }
    in_filter->SetHasBeenOptimized(true);
    if (in_node->GetLeftOperand() == in_compareNode)
    {
        in_node->SetLeftOperand(MakeSelect(in_node->TakeLeftOperand(), std::move(in_filter)));
    }
    else
    {
        in_node->SetRightOperand(MakeSelect(in_node->TakeRightOperand(), std::move(in_filter)));
    }
}

void AETreeManipulator::InsertSelectInQueryStatement(AEQuery* in_node, AutoPtr<AEBooleanExpr> in_filter)
{
    TAVRO_ASSERT(in_node);
    if (in_filter.IsNull())
    {
        SETHROW_INVALID_ARG_IN(MANIPULATOR_SOURCE_PATH);
    }
    AutoPtr<AEQueryOperation> operation = in_node->TakeOperand();
    TAVRO_ASSERT(operation->IsRelationalExpr());
    AutoPtr<AERelationalExpr> operand(operation.Detach()->GetAsRelationalExpr());
    in_node->SetOperand(AutoPtr<AEQueryOperation>(MakeSelect(std::move(operand), std::move(in_filter)).Detach()));
}

void AETreeManipulator::RemoveSelectNode(AERelationalExpr* in_selectRef)
{
    AESelect* select = Target(in_selectRef, AE_NT_RX_SELECT, "RemoveSelectNode").GetAsSelect();
    AENode* parent = select->GetParent();
    TAVRO_ASSERT(parent);
    TAVRO_ASSERT(select->GetOperand());
    // Checked before the child leaves, so that a refusal changes nothing.
    const bool isInBinary =
        IsOneOf(*parent, {AE_NT_RX_CROSSJOIN, AE_NT_RX_EXCEPT, AE_NT_RX_INTERSECT, AE_NT_RX_JOIN, AE_NT_RX_UNION});
    const bool isInUnary = IsOneOf(*parent, {AE_NT_RX_AGGREGATE, AE_NT_RX_DISTINCT, AE_NT_RX_PROJECT, AE_NT_RX_SELECT});
    if (!(isInBinary || isInUnary))
    {
        SETHROW_INVALID_ARG_IN(MANIPULATOR_SOURCE_PATH);
    }
    AutoPtr<AERelationalExpr> child = select->TakeOperand();
    AutoPtr<AERelationalExpr> formerSelect;
    if (isInUnary)
    {
        AEUnaryRelationalExpr* unary = GetAsUnaryRelationalExpr(parent);
        formerSelect = unary->TakeOperand();
        unary->SetOperand(std::move(child));
        return;
    }
    AEBinaryRelationalExpr* binary = GetAsBinaryRelationalExpr(parent);
    if (binary->GetLeftOperand() == select)
    {
        formerSelect = binary->TakeLeftOperand();
        binary->SetLeftOperand(std::move(child));
    }
    else
    {
        formerSelect = binary->TakeRightOperand();
        binary->SetRightOperand(std::move(child));
    }
}

void AETreeManipulator::ConvertCrossJoinToJoin(AERelationalExpr* in_crossJoin, AERelationalExpr* in_joinCondition)
{
    if ((nullptr == in_crossJoin) || (nullptr == in_joinCondition))
    {
        SETHROW_INVALID_ARG_IN(MANIPULATOR_SOURCE_PATH);
    }
    AECrossJoin* crossJoin = Target(in_crossJoin, AE_NT_RX_CROSSJOIN, "ConvertCrossJoinToJoin").GetAsCrossJoin();
    AESelect* select = Target(in_joinCondition, AE_NT_RX_SELECT, "ConvertCrossJoinToJoin").GetAsSelect();
    TAVRO_ASSERT(select->GetOperand() == crossJoin);
    AENode* selectParent = select->GetParent();
    CheckConversionParent(selectParent, "ConvertCrossJoinToJoin");

    AutoPtr<AERelationalExpr> emptiedCrossJoin = select->TakeOperand();
    AutoPtr<AERelationalExpr> left = crossJoin->TakeLeftOperand();
    AutoPtr<AERelationalExpr> right = crossJoin->TakeRightOperand();
    AutoPtr<AERelationalExpr> join(
        new AEJoin(AE_INNER_JOIN, std::move(left), std::move(right), select->TakeSelectCond()));
    ReplaceRelExprOperand(selectParent, std::move(join), AE_NT_RX_CROSSJOIN);
}

void AETreeManipulator::ConvertJoinToCrossJoin(AERelationalExpr* in_join)
{
    if (nullptr == in_join)
    {
        SETHROW_INVALID_ARG_IN(MANIPULATOR_SOURCE_PATH);
    }
    AEJoin* join = Target(in_join, AE_NT_RX_JOIN, "ConvertJoinToCrossJoin").GetAsJoin();
    if (AE_NT_BX_BOOLEANTRUE != join->GetJoinCond()->GetNodeType())
    {
        // Dropping a real condition would multiply rows.
        SETHROW_INVALID_OPR_IN("ConvertJoinToCrossJoin", MANIPULATOR_SOURCE_PATH);
    }
    AENode* parent = join->GetParent();
    CheckConversionParent(parent, "ConvertJoinToCrossJoin");

    AutoPtr<AERelationalExpr> left = join->TakeLeftOperand();
    AutoPtr<AERelationalExpr> right = join->TakeRightOperand();
    ReplaceRelExprOperand(parent, AutoPtr<AERelationalExpr>(new AECrossJoin(std::move(left), std::move(right))),
                          AE_NT_RX_JOIN);
}

void AETreeManipulator::ReplaceRelExprOperand(AENode* in_node, AutoPtr<AERelationalExpr> in_newOperand,
                                              AENodeType in_kind)
{
    TAVRO_ASSERT(in_node);
    if (in_newOperand.IsNull())
    {
        SETHROW_INVALID_ARG_IN(MANIPULATOR_SOURCE_PATH);
    }
    // The converted node leaves its slot into this holder and is destroyed with it.
    AutoPtr<AEQueryOperation> converted;
    if (IsUnaryRelationalExpr(in_node))
    {
        AEUnaryRelationalExpr* unary = GetAsUnaryRelationalExpr(in_node);
        converted.Attach(unary->TakeOperand().Detach());
        unary->SetOperand(std::move(in_newOperand));
    }
    else if (IsBinaryRelationalExpr(in_node))
    {
        AEBinaryRelationalExpr* binary = GetAsBinaryRelationalExpr(in_node);
        // The node being converted is the one the conversion emptied.
        const AERelationalExpr* left = binary->GetLeftOperand();
        bool isLeft = false;
        if (AE_NT_RX_CROSSJOIN == in_kind)
        {
            isLeft = (AE_NT_RX_SELECT == left->GetNodeType()) && (nullptr == left->GetAsSelect()->GetSelectCond());
        }
        else if (AE_NT_RX_JOIN == in_kind)
        {
            isLeft = (AE_NT_RX_JOIN == left->GetNodeType()) && (nullptr == left->GetAsJoin()->GetLeftOperand()) &&
                     (nullptr == left->GetAsJoin()->GetRightOperand());
        }
        else
        {
            SETHROW_INVALID_OPR_IN("ReplaceRelExprOperand", MANIPULATOR_SOURCE_PATH);
        }
        if (isLeft)
        {
            converted.Attach(binary->TakeLeftOperand().Detach());
            binary->SetLeftOperand(std::move(in_newOperand));
        }
        else
        {
            converted.Attach(binary->TakeRightOperand().Detach());
            binary->SetRightOperand(std::move(in_newOperand));
        }
    }
    else if (in_node->IsStatement())
    {
        if (AE_NT_STMT_QUERY != in_node->GetNodeType())
        {
            SETHROW_INVALID_OPR_IN("ReplaceRelExprOperand", MANIPULATOR_SOURCE_PATH);
        }
        AEQuery* query = in_node->GetAsStatement()->GetAsQuery();
        converted = query->TakeOperand();
        query->SetOperand(AutoPtr<AEQueryOperation>(in_newOperand.Detach()));
    }
    else
    {
        TAVRO_ASSERT(AE_NT_SORT == in_node->GetNodeType());
    }
}

} // namespace SQLEngine
} // namespace Tavro
