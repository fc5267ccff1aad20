// The node-replacement half of AETreeManipulator: each operation finds the
// slot that holds a node from the kind of the node's parent, through one
// table per operation.
#include "SQLEngine/AEManipulator/AETreeManipulator.h"

#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/Boolean/AEExistsPredicate.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AEQuantifiedComparison.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/Statement/AEDmlStatements.h"
#include "SQLEngine/AETree/Statement/AEMerge.h"
#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"
#include "SQLEngine/AETree/Value/AEBooleanValueExpr.h"
#include "SQLEngine/AETree/Value/AECaseValues.h"
#include "SQLEngine/AETree/Value/AESetClause.h"
#include "SQLEngine/AETree/Value/AEUnaryValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/SESqlEngineException.h"

#include <functional>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::SharedPtr;

namespace {

// Errors raised here carry the same source path as those raised in AETreeManipulator.cpp, since
// both hold operations of one class. The constant has internal linkage, so each of the two files
// needs its own copy.
const char* const MANIPULATOR_SOURCE_PATH = "AEManipulator/AETreeManipulator";

// Boolean slots.

// Makes what goes into a slot from what the slot held.
using BooleanRefill = std::function<AutoPtr<AEBooleanExpr>(AutoPtr<AEBooleanExpr>)>;

// Takes the child out of its slot in the parent and fills the slot with
// what the refill makes of it.
using BooleanSlotRefill = void (*)(AENode& in_parent, const AEBooleanExpr* in_child, const BooleanRefill& in_refill);

// Shared by AND and OR. The child must be one of the two operands: it is compared with the left
// one only, and a mismatch is taken to mean the right one.
template <class Node>
void RefillLeftOrRight(Node& io_node, const AEBooleanExpr* in_child, const BooleanRefill& in_refill)
{
    // Operands are told apart by address, not by content. In a condition such as x = 1 AND x = 1
    // the two sides look alike, yet only the one the caller points at is touched.
    if (io_node.GetLeftOperand() == in_child)
    {
        // The take is an argument of the set, so it runs first: the slot is empty while the refill
        // works, and ownership passes from slot to refill to slot without two owners at any
        // moment.
        io_node.SetLeftOperand(in_refill(io_node.TakeLeftOperand()));
    }
    else
    {
        io_node.SetRightOperand(in_refill(io_node.TakeRightOperand()));
    }
}

// The child matters here because a connective has two boolean slots. The refills for parents with
// a single boolean slot leave that parameter unnamed and go by the parent's kind alone.
void RefillConnective(AENode& in_parent, const AEBooleanExpr* in_child, const BooleanRefill& in_refill)
{
    RefillLeftOrRight(*in_parent.GetAsBooleanExpr()->GetAsBinaryBooleanExpr(), in_child, in_refill);
}

// A NOT has one operand, so there is nothing to search. Under AddNotAbove the operand x becomes
// NOT x inside the existing NOT, giving NOT (NOT x); the pair is not folded here.
void RefillNot(AENode& in_parent, const AEBooleanExpr*, const BooleanRefill& in_refill)
{
    AENot& node = *in_parent.GetAsBooleanExpr()->GetAsNot();
    node.SetOperand(in_refill(node.TakeOperand()));
}

// Only the join condition is refilled; the joined relations are not touched. The join type is not
// looked at either, so a caller changing an outer join's condition must itself know that the
// result stays right.
void RefillJoin(AENode& in_parent, const AEBooleanExpr*, const BooleanRefill& in_refill)
{
    AEJoin& node = *in_parent.GetAsRelationalExpr()->GetAsJoin();
    node.SetJoinCond(in_refill(node.TakeJoinCond()));
}

// Take and set are used rather than ReplaceSelectCond because the refill may need the former
// condition to build the new one, as AddNotAbove does when it wraps it.
void RefillSelect(AENode& in_parent, const AEBooleanExpr*, const BooleanRefill& in_refill)
{
    AESelect& node = *in_parent.GetAsRelationalExpr()->GetAsSelect();
    node.SetSelectCond(in_refill(node.TakeSelectCond()));
}

// A searched WHEN has its boolean condition on the left and its result value on the right. This
// refill serves the left; ReplaceInSearchedWhen serves the right, which is why the kind stands in
// both slot tables.
void RefillSearchedWhen(AENode& in_parent, const AEBooleanExpr*, const BooleanRefill& in_refill)
{
    AESearchedWhenClause& node = *in_parent.GetAsValueExpr()->GetAsSearchedWhenClause();
    node.SetLeftOperand(in_refill(node.TakeLeftOperand()));
}

// The delete keeps its condition as the right operand, unlike the update, upsert and merge below,
// which keep theirs as the third operand.
void RefillDelete(AENode& in_parent, const AEBooleanExpr*, const BooleanRefill& in_refill)
{
    AESearchedDelete& node = *in_parent.GetAsStatement()->GetAsSearchedDelete();
    node.SetRightOperand(in_refill(node.TakeRightOperand()));
}

void RefillUpdate(AENode& in_parent, const AEBooleanExpr*, const BooleanRefill& in_refill)
{
    AESearchedUpdate& node = *in_parent.GetAsStatement()->GetAsSearchedUpdate();
    node.SetThirdOperand(in_refill(node.TakeThirdOperand()));
}

// Same slot position as in the update, but a separate function, because the cast leads to a
// different statement class.
void RefillUpsert(AENode& in_parent, const AEBooleanExpr*, const BooleanRefill& in_refill)
{
    AESearchedUpsert& node = *in_parent.GetAsStatement()->GetAsSearchedUpsert();
    node.SetThirdOperand(in_refill(node.TakeThirdOperand()));
}

void RefillMerge(AENode& in_parent, const AEBooleanExpr*, const BooleanRefill& in_refill)
{
    AEMerge& node = *in_parent.GetAsStatement()->GetAsMerge();
    node.SetThirdOperand(in_refill(node.TakeThirdOperand()));
}

// One row of the boolean table: a parent kind and the function that knows where such a parent
// keeps its condition. To support a further parent, add a refill function and a row; the lookups
// need no change.
struct BooleanSlot
{
    AENodeType m_parentType;
    BooleanSlotRefill m_refill;
};

// The parents whose boolean slot a filter can be replaced in or negated in.
// A boolean value expression is absent: it replaces its condition itself, and
// a NOT is never put inside it.
const BooleanSlot BOOLEAN_SLOTS[] = {
    {AE_NT_BX_AND, RefillConnective},
    {AE_NT_BX_OR, RefillConnective},
    {AE_NT_BX_NOT, RefillNot},
    {AE_NT_RX_JOIN, RefillJoin},
    {AE_NT_RX_SELECT, RefillSelect},
    {AE_NT_VX_SEARCHEDWHEN, RefillSearchedWhen},
    {AE_NT_STMT_SEARCHEDDELETE, RefillDelete},
    {AE_NT_STMT_SEARCHEDUPDATE, RefillUpdate},
    {AE_NT_STMT_SEARCHEDUPSERT, RefillUpsert},
    {AE_NT_STMT_MERGE, RefillMerge},
};

// Answers null for a kind without a row. Callers must test for that before calling the result, and
// do so while the tree is still unchanged.
BooleanSlotRefill FindBooleanSlot(const AENode& in_parent)
{
    for (const BooleanSlot& slot : BOOLEAN_SLOTS)
    {
        // Each kind has one row, so the first match is the only one and the order of the rows has
        // no effect.
        if (slot.m_parentType == in_parent.GetNodeType())
        {
            return slot.m_refill;
        }
    }
    return nullptr;
}

// Value slots.

// Puts the replacement where the child stands and answers the child.
using ValueSlotReplace = SharedPtr<AEValueExpr> (*)(AENode& in_parent, const AEValueExpr* in_child,
                                                    SharedPtr<AEValueExpr> in_replacement);

// Lists are addressed by index, so the child's position has to be found first. In a list (a, b, c)
// with b as the child, the loop stops at index 1 and only that entry is replaced.
SharedPtr<AEValueExpr> ReplaceInList(AENode& in_parent, const AEValueExpr* in_child,
                                     SharedPtr<AEValueExpr> in_replacement)
{
    AEValueList& list = *in_parent.GetAsValueList();
    size_t index = 0;
    // The bound is tested before the entry is read, so a child that is not in the list ends the
    // loop with index equal to the child count instead of reading past the end.
    while ((index < list.GetChildCount()) && (list.GetChild(index) != in_child))
    {
        ++index;
    }
    const bool found = (index < list.GetChildCount());
    TAVRO_ASSERT(found);
    return list.ReplaceNode(index, std::move(in_replacement));
}

// Serves the four arithmetic kinds. As in the other value replacements, the former operand is
// taken out before the new one is set, so that it can be handed back to the caller.
SharedPtr<AEValueExpr> ReplaceInBinary(AENode& in_parent, const AEValueExpr* in_child,
                                       SharedPtr<AEValueExpr> in_replacement)
{
    AEBinaryValueExpr* parentAsBinaryValueExpr = in_parent.GetAsValueExpr()->GetAsBinaryValueExpr();
    SharedPtr<AEValueExpr> former;
    if (parentAsBinaryValueExpr->GetLeftOperand() == in_child)
    {
        former = parentAsBinaryValueExpr->TakeLeftOperand();
        parentAsBinaryValueExpr->SetLeftOperand(std::move(in_replacement));
        return former;
    }
    TAVRO_ASSERT(parentAsBinaryValueExpr->GetRightOperand() == in_child);
    former = parentAsBinaryValueExpr->TakeRightOperand();
    parentAsBinaryValueExpr->SetRightOperand(std::move(in_replacement));
    return former;
}

SharedPtr<AEValueExpr> ReplaceInUnary(AENode& in_parent, const AEValueExpr* in_child,
                                      SharedPtr<AEValueExpr> in_replacement)
{
    AEUnaryValueExpr* parentAsUnaryValueExpr = in_parent.GetAsValueExpr()->GetAsUnaryValueExpr();
    TAVRO_ASSERT(parentAsUnaryValueExpr->GetOperand() == in_child);
    SharedPtr<AEValueExpr> former = parentAsUnaryValueExpr->TakeOperand();
    parentAsUnaryValueExpr->SetOperand(std::move(in_replacement));
    return former;
}

// Only the ELSE value is replaced at this level. A value inside a WHEN has the WHEN clause as its
// parent and so reaches ReplaceInSearchedWhen instead.
SharedPtr<AEValueExpr> ReplaceInSearchedCase(AENode& in_parent, const AEValueExpr* in_child,
                                             SharedPtr<AEValueExpr> in_replacement)
{
    AESearchedCase* parentAsSearchedCase = in_parent.GetAsValueExpr()->GetAsSearchedCase();
    TAVRO_ASSERT(parentAsSearchedCase->HasElseClause());
    TAVRO_ASSERT(parentAsSearchedCase->GetElseClause() == in_child);
    SharedPtr<AEValueExpr> former = parentAsSearchedCase->TakeElseClause();
    parentAsSearchedCase->SetElseClause(std::move(in_replacement));
    return former;
}

// The left operand is a boolean condition and cannot be the child here; it is changed through
// RefillSearchedWhen.
SharedPtr<AEValueExpr> ReplaceInSearchedWhen(AENode& in_parent, const AEValueExpr* in_child,
                                             SharedPtr<AEValueExpr> in_replacement)
{
    AESearchedWhenClause* parentAsSearchedWhenClause = in_parent.GetAsValueExpr()->GetAsSearchedWhenClause();
    TAVRO_ASSERT(parentAsSearchedWhenClause->GetRightOperand() == in_child);
    SharedPtr<AEValueExpr> former = parentAsSearchedWhenClause->TakeRightOperand();
    parentAsSearchedWhenClause->SetRightOperand(std::move(in_replacement));
    return former;
}

// A simple CASE has two value slots of its own: the operand that is compared and the optional
// ELSE. The operand is tried first, since it needs no check for presence.
SharedPtr<AEValueExpr> ReplaceInSimpleCase(AENode& in_parent, const AEValueExpr* in_child,
                                           SharedPtr<AEValueExpr> in_replacement)
{
    AESimpleCase* parentAsSimpleCase = in_parent.GetAsValueExpr()->GetAsSimpleCase();
    SharedPtr<AEValueExpr> former;
    if (parentAsSimpleCase->GetCaseOperand() == in_child)
    {
        former = parentAsSimpleCase->TakeCaseOperand();
        parentAsSimpleCase->SetCaseOperand(std::move(in_replacement));
        return former;
    }
    // The presence of an ELSE is tested first, so the clause is asked for only when there is one.
    TAVRO_ASSERT(parentAsSimpleCase->HasElseClause() && (parentAsSimpleCase->GetElseClause() == in_child));
    former = parentAsSimpleCase->TakeElseClause();
    parentAsSimpleCase->SetElseClause(std::move(in_replacement));
    return former;
}

// Unlike in a searched WHEN, both sides are values here, so the child has to be compared to tell
// which one it is.
SharedPtr<AEValueExpr> ReplaceInSimpleWhen(AENode& in_parent, const AEValueExpr* in_child,
                                           SharedPtr<AEValueExpr> in_replacement)
{
    AESimpleWhenClause* parentAsSimpleWhenClause = in_parent.GetAsValueExpr()->GetAsSimpleWhenClause();
    SharedPtr<AEValueExpr> former;
    if (parentAsSimpleWhenClause->GetLeftOperand() == in_child)
    {
        former = parentAsSimpleWhenClause->TakeLeftOperand();
        parentAsSimpleWhenClause->SetLeftOperand(std::move(in_replacement));
        return former;
    }
    TAVRO_ASSERT(parentAsSimpleWhenClause->GetRightOperand() == in_child);
    former = parentAsSimpleWhenClause->TakeRightOperand();
    parentAsSimpleWhenClause->SetRightOperand(std::move(in_replacement));
    return former;
}

// Three slots are possible: left operand, right operand and escape character. The escape character
// is what remains once the other two are ruled out.
SharedPtr<AEValueExpr> ReplaceInLike(AENode& in_parent, const AEValueExpr* in_child,
                                     SharedPtr<AEValueExpr> in_replacement)
{
    AELikePredicate* parentAsLike = in_parent.GetAsBooleanExpr()->GetAsLikePredicate();
    SharedPtr<AEValueExpr> former;
    if (parentAsLike->GetLeftOperand() == in_child)
    {
        former = parentAsLike->TakeLeftOperand();
        parentAsLike->SetLeftOperand(std::move(in_replacement));
    }
    else if (parentAsLike->GetRightOperand() == in_child)
    {
        former = parentAsLike->TakeRightOperand();
        parentAsLike->SetRightOperand(std::move(in_replacement));
    }
    else
    {
        TAVRO_ASSERT(parentAsLike->GetEscapeCharacter() == in_child);
        former = parentAsLike->TakeEscapeCharacter();
        parentAsLike->SetEscapeCharacter(std::move(in_replacement));
    }
    return former;
}

SharedPtr<AEValueExpr> ReplaceInTop(AENode& in_parent, const AEValueExpr* in_child,
                                    SharedPtr<AEValueExpr> in_replacement)
{
    AETop* parentAsTop = in_parent.GetAsRelationalExpr()->GetAsTop();
    TAVRO_ASSERT(parentAsTop->GetTopValueExpr() == in_child || parentAsTop->GetSkipValueExpr() == in_child);
    // Just one branch of the conditional runs, so the replacement is moved from once. Each call
    // swaps its slot in one step and answers the former value, without a separate take.
    return (parentAsTop->GetTopValueExpr() == in_child) ? parentAsTop->ReplaceTopValueExpr(std::move(in_replacement))
                                                        : parentAsTop->ReplaceSkipValueExpr(std::move(in_replacement));
}

SharedPtr<AEValueExpr> ReplaceInSetClause(AENode& in_parent, const AEValueExpr* in_child,
                                          SharedPtr<AEValueExpr> in_replacement)
{
    AESetClause* parentAsSetClause = in_parent.GetAsSetClause();
    TAVRO_ASSERT(parentAsSetClause->GetRightOperand() == in_child);
    SharedPtr<AEValueExpr> former = parentAsSetClause->TakeRightOperand();
    parentAsSetClause->SetRightOperand(std::move(in_replacement));
    return former;
}

// One row of the value table, the counterpart of BooleanSlot. Its function hands the former value
// back, whereas a boolean refill consumes it.
struct ValueSlot
{
    AENodeType m_parentType;
    ValueSlotReplace m_replace;
};

// The parents that hold value expressions in slots of their own. Scalar
// functions, CAST, comparisons, IN and quantified comparisons hold theirs in
// value lists, and a CASE its WHEN clauses.
const ValueSlot VALUE_SLOTS[] = {
    {AE_NT_VALUELIST, ReplaceInList},
    {AE_NT_VX_ADD, ReplaceInBinary},
    {AE_NT_VX_SUBTRACT, ReplaceInBinary},
    {AE_NT_VX_MULTIPLY, ReplaceInBinary},
    {AE_NT_VX_DIVIDE, ReplaceInBinary},
    {AE_NT_VX_AGGR_FN, ReplaceInUnary},
    {AE_NT_VX_CUSTOM_AGGR_FN, ReplaceInUnary},
    {AE_NT_VX_NEGATE, ReplaceInUnary},
    {AE_NT_VX_RENAME, ReplaceInUnary},
    {AE_NT_VX_SEARCHEDCASE, ReplaceInSearchedCase},
    {AE_NT_VX_SEARCHEDWHEN, ReplaceInSearchedWhen},
    {AE_NT_VX_SIMPLECASE, ReplaceInSimpleCase},
    {AE_NT_VX_SIMPLEWHEN, ReplaceInSimpleWhen},
    {AE_NT_BX_LIKE, ReplaceInLike},
    {AE_NT_RX_TOP, ReplaceInTop},
    {AE_NT_SETCLAUSE, ReplaceInSetClause},
};

// Subquery slots.

AutoPtr<AERelationalExpr> ReplaceSubQueryOperand(AEBooleanExpr& in_predicate, AutoPtr<AERelationalExpr> in_replacement)
{
    // Holds the former subquery from the moment it leaves its slot until it is returned, whichever
    // predicate it came from.
    AutoPtr<AERelationalExpr> subquery;
    switch (in_predicate.GetNodeType())
    {
    case AE_NT_BX_EXISTS:
    {
        AEExistsPredicate& exists = *in_predicate.GetAsExistsPredicate();
        subquery = exists.TakeOperand();
        exists.SetOperand(std::move(in_replacement));
        break;
    }
    case AE_NT_BX_IN:
    {
        AEInPredicate& in = *in_predicate.GetAsInPredicate();
        // The right side of an IN is held as a plain AENode, since it may be a value list as well
        // as a relation. It is therefore checked, released and attached again under its relational
        // type, with one owner throughout.
        AutoPtr<AENode> right = in.TakeRightOperand();
        TAVRO_ASSERT(right->IsRelationalExpr());
        subquery.Attach(right.Detach()->GetAsRelationalExpr());
        in.SetRightOperand(AutoPtr<AENode>(in_replacement.Detach()));
        break;
    }
    default:
    {
        // ReplaceSubQueryNode lets only EXISTS, IN and quantified comparisons through, so what
        // arrives here is a quantified comparison. Another caller would have to make the same
        // check before this cast.
        AEQuantifiedComparison& comparison = *in_predicate.GetAsQuantifiedComparison();
        subquery = comparison.TakeRightOperand();
        comparison.SetRightOperand(std::move(in_replacement));
        break;
    }
    }
    return subquery;
}

} // namespace

// Swaps a boolean expression for another in whatever parent holds it. The replaced expression is
// not handed back, so in_replace must not be used after the call.
void AETreeManipulator::FindAndReplaceFilter(AEBooleanExpr* in_replace, AutoPtr<AEBooleanExpr> in_replacement)
{
    TAVRO_ASSERT(in_replace);
    AENode* parent = in_replace->GetParent();
    TAVRO_ASSERT(parent);
    TAVRO_ASSERT(!in_replacement.IsNull());
    // Handled ahead of the table lookup, which has no row for this kind and would lead to the
    // refusal below.
    if (AE_NT_VX_BOOLEAN == parent->GetNodeType())
    {
        parent->GetAsValueExpr()->GetAsBooleanValueExpr()->ReplaceBooleanExpr(std::move(in_replacement));
        return;
    }
    const BooleanSlotRefill refill = FindBooleanSlot(*parent);
    if (nullptr == refill)
    {
        SETHROW_INVALID_ARG_IN(MANIPULATOR_SOURCE_PATH);
    }
    // The replaced expression is destroyed when the refill lets go of it.
    refill(*parent, in_replace, [&in_replacement](AutoPtr<AEBooleanExpr>) { return std::move(in_replacement); });
}

// Puts a NOT between the expression and its parent. To negate b in a AND b, the AND's refill finds
// that b is not the left operand, takes the right one, wraps it and sets it back, giving a AND NOT
// b. The expression itself survives as the operand of the NOT.
void AETreeManipulator::AddNotAbove(AEBooleanExpr* in_toNegate)
{
    TAVRO_ASSERT(in_toNegate);
    AENode* parent = in_toNegate->GetParent();
    TAVRO_ASSERT(parent);
    const BooleanSlotRefill refill = FindBooleanSlot(*parent);
    // A boolean value expression as parent also ends here, although FindAndReplaceFilter accepts
    // it.
    if (nullptr == refill)
    {
        SETHROW_INVALID_ARG_IN(MANIPULATOR_SOURCE_PATH);
    }
    refill(*parent, in_toNegate,
           [](AutoPtr<AEBooleanExpr> in_former) { return AutoPtr<AEBooleanExpr>(new AENot(std::move(in_former))); });
}

// Unlike FindAndReplaceFilter, this returns the former expression. A caller that still needs
// in_toReplace must keep the returned pointer, since the tree no longer holds that node.
SharedPtr<AEValueExpr> AETreeManipulator::ReplaceValueExpr(AEValueExpr* in_toReplace,
                                                           AutoPtr<AEValueExpr> in_toReplaceWith)
{
    TAVRO_ASSERT(in_toReplace);
    AENode* toReplaceParent = in_toReplace->GetParent();
    TAVRO_ASSERT(toReplaceParent);
    TAVRO_ASSERT(!in_toReplaceWith.IsNull());
    // The value slots work with shared pointers, so sole ownership is turned into shared ownership
    // once, before the search. If no row matches, this holder destroys the replacement and the
    // tree stays as it was.
    SharedPtr<AEValueExpr> replacement(in_toReplaceWith.Detach());
    for (const ValueSlot& slot : VALUE_SLOTS)
    {
        if (slot.m_parentType == toReplaceParent->GetNodeType())
        {
            // The move happens at most once, because the function returns with the first matching
            // row.
            return slot.m_replace(*toReplaceParent, in_toReplace, std::move(replacement));
        }
    }
    SETHROW_INVALID_OPR_IN("ReplaceValueExpr", MANIPULATOR_SOURCE_PATH);
}

// The slot follows from the predicate's kind alone; in_subQuery only serves to reach its parent.
// The former subquery goes to the caller together with its ownership.
AutoPtr<AERelationalExpr> AETreeManipulator::ReplaceSubQueryNode(AERelationalExpr* in_subQuery,
                                                                 AutoPtr<AERelationalExpr> in_replacement)
{
    TAVRO_ASSERT(in_subQuery);
    AENode* parent = in_subQuery->GetParent();
    TAVRO_ASSERT(parent && parent->IsBooleanExpr());
    TAVRO_ASSERT(!in_replacement.IsNull());
    const AENodeType type = parent->GetNodeType();
    // Checked before the replacement is handed on, so a refusal leaves the predicate with its
    // subquery. It also guarantees the default case of ReplaceSubQueryOperand a quantified
    // comparison.
    if ((AE_NT_BX_EXISTS != type) && (AE_NT_BX_IN != type) && (AE_NT_BX_QUANTIFIEDCOMPARISON != type))
    {
        SETHROW_INVALID_OPR_IN("ReplaceSubQueryNode", MANIPULATOR_SOURCE_PATH);
    }
    AutoPtr<AERelationalExpr> subquery = ReplaceSubQueryOperand(*parent->GetAsBooleanExpr(), std::move(in_replacement));
    // Looks at the node that was really taken out of the slot, after the swap, and so confirms
    // that it was a subquery node and not some other relation.
    TAVRO_ASSERT(AE_NT_RX_SUBQUERY == subquery->GetNodeType());
    return subquery;
}

} // namespace SQLEngine
} // namespace Tavro
