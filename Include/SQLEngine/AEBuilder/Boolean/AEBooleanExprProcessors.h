#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEBinaryBooleanExpr;
class AEBooleanExpr;
class AEQueryScope;
class AEValueExpr;
class AEValueList;

// The walk both passes over a built condition share: AND and OR left before
// right, NOT into its operand, and every value operand of the predicates
// handed to the pass, in operand order, replaced in place by what the pass
// returns. Subqueries are never entered (they were processed when built);
// boolean nodes are neither made, removed nor reordered.
class AEBooleanOperandWalk : public AENodeVisitor
{
public:
    void Process(AENode* in_node);
    void ProcessBinary(AEBinaryBooleanExpr* in_node);

    void VisitAnd(AEAnd* in_node) override;
    void VisitComparison(AEComparison* in_node) override;
    void VisitExistsPredicate(AEExistsPredicate* in_node) override;
    void VisitInPredicate(AEInPredicate* in_node) override;
    void VisitLikePredicate(AELikePredicate* in_node) override;
    void VisitNot(AENot* in_node) override;
    void VisitNullPredicate(AENullPredicate* in_node) override;
    void VisitOr(AEOr* in_node) override;
    void VisitQuantifiedComparison(AEQuantifiedComparison* in_node) override;

protected:
    explicit AEBooleanOperandWalk(Support::SharedPtr<AEQueryScope> in_queryScope);

    virtual Support::SharedPtr<AEValueExpr> ProcessValue(AEValueExpr* in_valueExpr) = 0;
    virtual void ProcessValueList(AEValueList* in_valueList) = 0;

    Support::SharedPtr<AEQueryScope> m_queryScope;
};

// Composes the value operands of a condition against the grouping of its
// scope (HAVING, and conditions inside values). A node without a rule (such
// as AEBooleanTrue) raises the invalid-operation error.
class AEBooleanExprProcessor : public AEBooleanOperandWalk
{
public:
    static void Process(AEBooleanExpr& io_condition, Support::SharedPtr<AEQueryScope> in_queryScope);

    void DefaultVisit(AENode* in_node) override;

protected:
    using AEBooleanOperandWalk::AEBooleanOperandWalk;
    Support::SharedPtr<AEValueExpr> ProcessValue(AEValueExpr* in_valueExpr) override;
    void ProcessValueList(AEValueList* in_valueList) override;
};

// Processes the outer references among the value operands of a condition
// built in a nested scope. A node without a rule raises
// SE_ERR_NON_GROUPING_COL with its log string.
class AEBooleanExprOuterRefProcessor : public AEBooleanOperandWalk
{
public:
    static void Process(AEBooleanExpr& io_condition, Support::SharedPtr<AEQueryScope> in_queryScope);

    void DefaultVisit(AENode* in_node) override;

protected:
    using AEBooleanOperandWalk::AEBooleanOperandWalk;
    Support::SharedPtr<AEValueExpr> ProcessValue(AEValueExpr* in_valueExpr) override;
    void ProcessValueList(AEValueList* in_valueList) override;
};

} // namespace SQLEngine
} // namespace Tavro
