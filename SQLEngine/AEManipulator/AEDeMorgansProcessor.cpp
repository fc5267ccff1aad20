/*
 * Pushes NOTs down a tree towards the predicates, in two walks that change the tree in place. The
 * first removes a NOT that stands directly over another; the second applies De Morgan's laws with
 * two visitors that call each other. AEDeMorgansVisitor walks the tree until it meets a NOT, and
 * AENegateVisitor negates what lies below and returns to the first visitor for parts that are not
 * to be negated.
 */
#include "SQLEngine/AEManipulator/AEDeMorgansProcessor.h"

#include "SQLEngine/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Boolean/AEBooleanNodes.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;

namespace {

const char* const DE_MORGAN_SOURCE_PATH = "AEManipulator/AEDeMorgansProcessor";

// Visits every child in order; a child replaced during its own visit is
// fetched again by its position.
void VisitChildren(AENodeVisitor& in_visitor, AENode* in_node)
{
    for (size_t index = 0; index < in_node->GetChildCount(); ++index)
    {
        AENode* child = in_node->GetChild(index);
        // Empty child slots are skipped.
        if (nullptr != child)
        {
            child->AcceptVisitor(in_visitor);
        }
    }
}

// A NOT over a NOT gives way to the inner NOT's operand.
class AEDupNotVisitor : public AENodeVisitor
{
public:
    void VisitNot(AENot* in_node) override
    {
        AEBooleanExpr* operand = in_node->GetOperand();
        if (AE_NT_BX_NOT != operand->GetNodeType())
        {
            operand->AcceptVisitor(*this);
            return;
        }
        // For NOT NOT NOT p, the kept operand is the innermost NOT p. It replaces the outer NOT
        // and is then visited itself, which leaves NOT p.
        AutoPtr<AEBooleanExpr> kept = operand->GetAsNot()->TakeOperand();
        // The raw pointer is taken before the move, because the AutoPtr no longer holds the node
        // afterwards.
        AEBooleanExpr* keptNode = kept.Get();
        AETreeManipulator::FindAndReplaceFilter(in_node, std::move(kept));
        keptNode->AcceptVisitor(*this);
    }

    void DefaultVisit(AENode* in_node) override { VisitChildren(*this, in_node); }
};

// Declared ahead because the two visitors refer to each other.
class AEDeMorgansVisitor;

// Turns the expression it visits into its negation, in place.
class AENegateVisitor : public AENodeVisitor
{
public:
    explicit AENegateVisitor(AEDeMorgansVisitor* in_owner) : m_owner(in_owner) {}

    void VisitAnd(AEAnd* in_node) override { SwapConnective<AEOr>(in_node); }
    void VisitOr(AEOr* in_node) override { SwapConnective<AEAnd>(in_node); }
    void VisitNot(AENot* in_node) override;
    void VisitComparison(AEComparison* in_node) override;
    void DefaultVisit(AENode* in_node) override;

private:
    template <class Dual, class Connective>
    void SwapConnective(Connective* in_node)
    {
        // The operands are negated while still attached, since a visit may put another node in
        // their place. Taking them afterwards picks up the replacements: NOT (a = 1 AND b = 2)
        // ends as a <> 1 OR b <> 2.
        in_node->GetLeftOperand()->AcceptVisitor(*this);
        in_node->GetRightOperand()->AcceptVisitor(*this);
        AutoPtr<AEBooleanExpr> left = in_node->TakeLeftOperand();
        AutoPtr<AEBooleanExpr> right = in_node->TakeRightOperand();
        AETreeManipulator::FindAndReplaceFilter(in_node,
                                                AutoPtr<AEBooleanExpr>(new Dual(std::move(left), std::move(right))));
    }

    // The predicate keeps a NOT; NOTs below it (in its subqueries) are
    // pushed down in turn.
    void KeepNotAbove(AEBooleanExpr* in_predicate);

    // Not owned: it is the visitor that holds this one as a member.
    AEDeMorgansVisitor* m_owner;
};

class AEDeMorgansVisitor : public AENodeVisitor
{
public:
    AEDeMorgansVisitor() : m_negateVisitor(this) {}

    void VisitAnd(AEAnd* in_node) override { VisitConnective(in_node); }
    void VisitOr(AEOr* in_node) override { VisitConnective(in_node); }

    void VisitNot(AENot* in_node) override
    {
        // The operand becomes its own negation first, and only then does it replace the NOT. A
        // predicate that keeps a NOT gains one in the first step and loses the outer one in the
        // second, so a single NOT remains.
        in_node->GetOperand()->AcceptVisitor(m_negateVisitor);
        AETreeManipulator::FindAndReplaceFilter(in_node, in_node->TakeOperand());
    }

    void DefaultVisit(AENode* in_node) override { VisitChildren(*this, in_node); }

private:
    void VisitConnective(AEBinaryBooleanExpr* in_node)
    {
        in_node->GetRightOperand()->AcceptVisitor(*this);
        in_node->GetLeftOperand()->AcceptVisitor(*this);
    }

    AENegateVisitor m_negateVisitor;
};

// The negation of NOT p is p, so p takes its place and is walked by the owner without being
// negated. NOT (a AND NOT b) thus becomes NOT a OR b for plain predicates a and b.
void AENegateVisitor::VisitNot(AENot* in_node)
{
    AutoPtr<AEBooleanExpr> operand = in_node->TakeOperand();
    AEBooleanExpr* operandNode = operand.Get();
    AETreeManipulator::FindAndReplaceFilter(in_node, std::move(operand));
    operandNode->AcceptVisitor(*m_owner);
}

void AENegateVisitor::VisitComparison(AEComparison* in_node)
{
    Support::SqlTypeMetadata* metadata = in_node->GetMetadata();
    TAVRO_ASSERT(metadata);
    // With floating-point values the opposite operator is not the same as NOT: if x is NaN, x < 1
    // and x >= 1 are both false, whereas NOT (x < 1) is true.
    if (metadata->IsApproximateNumericType())
    {
        KeepNotAbove(in_node);
        return;
    }
    in_node->Negate();
    // The operands are not negated, but a subquery in them may hold NOTs of its own.
    VisitChildren(*m_owner, in_node);
}

// Predicates without a rule of their own keep a NOT; a node that is not Boolean cannot be negated
// and raises an error.
void AENegateVisitor::DefaultVisit(AENode* in_node)
{
    if (!in_node->IsBooleanExpr())
    {
        SETHROW_INVALID_ARG_IN(DE_MORGAN_SOURCE_PATH);
    }
    KeepNotAbove(in_node->GetAsBooleanExpr());
}

void AENegateVisitor::KeepNotAbove(AEBooleanExpr* in_predicate)
{
    AETreeManipulator::AddNotAbove(in_predicate);
    // The owner walks the children, so the predicate just placed under the NOT is not visited
    // again.
    VisitChildren(*m_owner, in_predicate);
}

} // namespace

void AEDeMorgansProcessor::apply(DSIExtDataEngineContext&, AENode* in_root)
{
    TAVRO_ASSERT(in_root);
    // This walk comes first, so the second starts on a tree where no NOT stands directly over
    // another.
    AEDupNotVisitor dupNotVisitor;
    in_root->AcceptVisitor(dupNotVisitor);
    AEDeMorgansVisitor deMorgansVisitor;
    in_root->AcceptVisitor(deMorgansVisitor);
}

} // namespace SQLEngine
} // namespace Tavro
