#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEBinaryValueExpr;
class AEQueryScope;
class AEUnaryValueExpr;
class AEUniqueScopeCache;
class AEValueExpr;
class AEValueList;

// Fixes up the references of value expressions built in a subquery's scope
// to the enclosing scopes that own them. While an owner builds its HAVING
// clause, or its select list with aggregation, the largest outer
// subexpression equal to one of its GROUP BY expressions becomes that
// expression's proxy and an outer column that is not grouped raises
// SE_ERR_NON_GROUPING_COL with its qualified name; while the owner builds its
// select list without aggregation, an outer column is registered with it,
// for the check it makes once its select list is complete. An aggregate over
// the columns of one enclosing scope is registered there and replaced by the
// proxy of its result; columns of two scopes under one aggregate raise
// SE_ERR_MULTI_COLS_IN_AGGR_FN. Everything else is walked and stays, and a
// node kind without a rule (a proxy included) raises SE_ERR_NON_GROUPING_COL
// with its log string. Operands are replaced in place as the walk goes.
class AEValueExprOuterRefProcessor : public AENodeVisitor
{
public:
    explicit AEValueExprOuterRefProcessor(Support::SharedPtr<AEQueryScope> in_queryScope);
    ~AEValueExprOuterRefProcessor() override;

    // The processed form of the node; it may be another node.
    Support::SharedPtr<AEValueExpr> Process(AENode* in_node);

    // One expression; the caller puts the result in its place.
    static Support::SharedPtr<AEValueExpr> Process(AEValueExpr& in_value,
                                                   Support::SharedPtr<AEQueryScope> in_queryScope);
    // Replaces every item in place, in order; an empty list raises the
    // invalid-argument error.
    static void Process(AEValueList& io_list, Support::SharedPtr<AEQueryScope> in_queryScope);

    void VisitBooleanValue(AEBooleanValueExpr* in_node) override;
    void VisitNativeValueExpr(AENativeValueExpr* in_node) override;
    void VisitAdd(AEAdd* in_node) override;
    void VisitAggrFunction(AEAggrFunction* in_node) override;
    void VisitColumn(AEColumn* in_node) override;
    void VisitCountStarAggrFunction(AECountStarAggrFunction* in_node) override;
    void VisitCustomAggregateFn(AECustomAggregateFn* in_node) override;
    void VisitCustomScalarFn(AECustomScalarFn* in_node) override;
    void VisitDivide(AEDivide* in_node) override;
    void VisitLiteral(AELiteral* in_node) override;
    void VisitIntervalLiteral(AEIntervalLiteral* in_node) override;
    void VisitMultiply(AEMultiply* in_node) override;
    void VisitNegate(AENegate* in_node) override;
    void VisitNull(AENull* in_node) override;
    void VisitParameter(AEParameter* in_node) override;
    void VisitRename(AERename* in_node) override;
    void VisitScalarFn(AEScalarFn* in_node) override;
    void VisitSearchedCase(AESearchedCase* in_node) override;
    void VisitSearchedWhenClause(AESearchedWhenClause* in_node) override;
    void VisitSimpleCase(AESimpleCase* in_node) override;
    void VisitSimpleWhenClause(AESimpleWhenClause* in_node) override;
    void VisitSubtract(AESubtract* in_node) override;
    void VisitValueSubQuery(AEValueSubQuery* in_node) override;
    void DefaultVisit(AENode* in_node) override;

protected:
    // Outer grouping match on the whole node, else both operands in turn.
    void ProcessBinary(AEBinaryValueExpr* in_node);
    // Outer grouping match on the whole node, else its operand.
    void ProcessUnary(AEUnaryValueExpr* in_node);
    // Whether the expression, all of whose references belong to one
    // enclosing scope that is grouping now, equals one of that scope's GROUP
    // BY expressions; its proxy is then the result.
    bool CreateEquivalent(AEValueExpr* in_expression);

private:
    // A processor of the same scope sharing the answers of this one.
    AEValueExprOuterRefProcessor(Support::SharedPtr<AEQueryScope> in_queryScope, AEUniqueScopeCache& io_scopes);

    Support::SharedPtr<AEValueExpr> ProcessOperand(AEValueExpr& in_operand);
    void ProcessItems(AEValueList& io_list);
    // A function call or native value over its argument list (may be null).
    void ProcessCall(AEValueExpr* in_node, AEValueList* in_arguments);
    void ProcessAggregate(AEUnaryValueExpr* in_aggregate);
    void SetResult(Support::SharedPtr<AEValueExpr> in_result);
    void KeepAsIs(AEValueExpr* in_node);

    Support::SharedPtr<AEQueryScope> m_queryScope;
    // Owned by the processor that began the pass.
    Support::AutoPtr<AEUniqueScopeCache> m_ownScopes;
    AEUniqueScopeCache* m_scopes;
    Support::SharedPtr<AEValueExpr> m_processedValExpr;
};

} // namespace SQLEngine
} // namespace Tavro
