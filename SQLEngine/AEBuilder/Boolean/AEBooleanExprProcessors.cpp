/*
 * Walks a finished boolean tree and passes each value operand outside subqueries to a processing
 * step chosen by the subclass. The shared walk knows the shape of each predicate, while
 * ProcessValue and ProcessValueList decide what happens to the values. One subclass composes them
 * through AEValueExprComposer, the other runs AEValueExprOuterRefProcessor over them, both with
 * the same query scope. The static Process methods are the entry points, and the tree is changed
 * in place.
 */
#include "SQLEngine/AEBuilder/Boolean/AEBooleanExprProcessors.h"

#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Value/AEValueExprComposer.h"
#include "SQLEngine/AEBuilder/Value/AEValueExprOuterRefProcessor.h"
#include "SQLEngine/AETree/Boolean/AEBooleanNodes.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const PROCESSOR_SOURCE_PATH = "AEBuilder/Boolean/AEBooleanExprProcessor";

} // namespace

AEBooleanOperandWalk::AEBooleanOperandWalk(Support::SharedPtr<AEQueryScope> in_queryScope)
    : m_queryScope(std::move(in_queryScope))
{
    TAVRO_ASSERT(!m_queryScope.IsNull());
}

// The node calls back the Visit method for its kind, so this call drives the recursion through
// AND, OR and NOT down to the predicates.
void AEBooleanOperandWalk::Process(AENode* in_node)
{
    TAVRO_ASSERT(in_node);
    in_node->AcceptVisitor(*this);
}

void AEBooleanOperandWalk::ProcessBinary(AEBinaryBooleanExpr* in_node)
{
    TAVRO_ASSERT(in_node);
    Process(in_node->GetLeftOperand());
    Process(in_node->GetRightOperand());
}

void AEBooleanOperandWalk::VisitAnd(AEAnd* in_node)
{
    ProcessBinary(in_node);
}

void AEBooleanOperandWalk::VisitOr(AEOr* in_node)
{
    ProcessBinary(in_node);
}

void AEBooleanOperandWalk::VisitNot(AENot* in_node)
{
    Process(in_node->GetOperand());
}

// Both sides are value lists and are processed in place, so nothing has to be set back on the
// node.
void AEBooleanOperandWalk::VisitComparison(AEComparison* in_node)
{
    ProcessValueList(in_node->GetLeftOperand());
    ProcessValueList(in_node->GetRightOperand());
}

// The sole operand is a subquery, which this walk does not enter, so there is nothing to do. The
// empty body still matters: it keeps EXISTS away from DefaultVisit, which throws in both
// subclasses.
void AEBooleanOperandWalk::VisitExistsPredicate(AEExistsPredicate*) {}

// The right side is either a list of values or a subquery. Only the list is processed, hence the
// kind test before the cast.
void AEBooleanOperandWalk::VisitInPredicate(AEInPredicate* in_node)
{
    ProcessValueList(in_node->GetLeftOperand());
    AENode* right = in_node->GetRightOperand();
    if (AE_NT_VALUELIST == right->GetNodeType())
    {
        ProcessValueList(right->GetAsValueList());
    }
}

// Operands here are single values, and processing may return a different node, so each is taken
// out, processed and set back. The local pointer keeps the old node alive while ProcessValue works
// on it.
void AEBooleanOperandWalk::VisitLikePredicate(AELikePredicate* in_node)
{
    Support::SharedPtr<AEValueExpr> value = in_node->TakeLeftOperand();
    in_node->SetLeftOperand(ProcessValue(value.Get()));
    Support::SharedPtr<AEValueExpr> pattern = in_node->TakeRightOperand();
    in_node->SetRightOperand(ProcessValue(pattern.Get()));
    // The escape character is optional and must not be taken or processed when it is absent.
    if (in_node->HasEscapeCharacter())
    {
        Support::SharedPtr<AEValueExpr> escape = in_node->TakeEscapeCharacter();
        in_node->SetEscapeCharacter(ProcessValue(escape.Get()));
    }
}

void AEBooleanOperandWalk::VisitNullPredicate(AENullPredicate* in_node)
{
    ProcessValueList(in_node->GetOperand());
}

// As with IN over a subquery, only the left side belongs to this walk.
void AEBooleanOperandWalk::VisitQuantifiedComparison(AEQuantifiedComparison* in_node)
{
    ProcessValueList(in_node->GetLeftOperand());
}

// The call names the base class because this static Process hides the inherited one of the same
// name.
void AEBooleanExprProcessor::Process(AEBooleanExpr& io_condition, Support::SharedPtr<AEQueryScope> in_queryScope)
{
    AEBooleanExprProcessor processor(std::move(in_queryScope));
    processor.AEBooleanOperandWalk::Process(&io_condition);
}

void AEBooleanExprProcessor::DefaultVisit(AENode*)
{
    SETHROW_INVALID_OPR_IN("DefaultVisit", PROCESSOR_SOURCE_PATH);
}

Support::SharedPtr<AEValueExpr> AEBooleanExprProcessor::ProcessValue(AEValueExpr* in_valueExpr)
{
    TAVRO_ASSERT(in_valueExpr);
    return AEValueExprComposer::Compose(*in_valueExpr, m_queryScope);
}

void AEBooleanExprProcessor::ProcessValueList(AEValueList* in_valueList)
{
    TAVRO_ASSERT(in_valueList);
    AEValueExprComposer::Compose(*in_valueList, m_queryScope);
}

void AEBooleanExprOuterRefProcessor::Process(AEBooleanExpr& io_condition,
                                             Support::SharedPtr<AEQueryScope> in_queryScope)
{
    AEBooleanExprOuterRefProcessor processor(std::move(in_queryScope));
    processor.AEBooleanOperandWalk::Process(&io_condition);
}

// A node kind the walk does not handle is reported to the user as a non-grouping column, with the
// node's text, whereas AEBooleanExprProcessor raises an internal error.
void AEBooleanExprOuterRefProcessor::DefaultVisit(AENode* in_node)
{
    TAVRO_ASSERT(in_node);
    SETHROW(SE_ERR_NON_GROUPING_COL, in_node->GetLogString());
}

Support::SharedPtr<AEValueExpr> AEBooleanExprOuterRefProcessor::ProcessValue(AEValueExpr* in_valueExpr)
{
    TAVRO_ASSERT(in_valueExpr);
    return AEValueExprOuterRefProcessor::Process(*in_valueExpr, m_queryScope);
}

void AEBooleanExprOuterRefProcessor::ProcessValueList(AEValueList* in_valueList)
{
    TAVRO_ASSERT(in_valueList);
    AEValueExprOuterRefProcessor::Process(*in_valueList, m_queryScope);
}

} // namespace SQLEngine
} // namespace Tavro
