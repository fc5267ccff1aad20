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

// Rewrites value expressions built in a query scope that aggregates so that
// they read the scope's grouping and aggregation results: the largest
// subexpression equal to a GROUP BY expression becomes that expression's
// proxy column, every aggregate is registered with the scope (an equal one
// reused) and becomes the proxy of its result, and a column of the scope
// that is neither grouped nor aggregated raises SE_ERR_NON_GROUPING_COL with
// its qualified name; a node kind without a rule raises it with its log
// string. Literals, parameters, NULL, proxies, outer references and scalar
// subqueries pass unchanged; conditions inside values go to the boolean
// composing pass. No types are computed and no coercions inserted. Operands
// are replaced in place as the walk goes, so on a failure those already
// replaced stay replaced (the caller drops the statement).
class AEValueExprComposer : public AENodeVisitor
{
public:
    explicit AEValueExprComposer(Support::SharedPtr<AEQueryScope> in_queryScope);
    ~AEValueExprComposer() override;

    // The composed form of the node; it may be another node.
    Support::SharedPtr<AEValueExpr> Compose(AENode* in_node);

    // One expression; the caller puts the result in its place.
    static Support::SharedPtr<AEValueExpr> Compose(AEValueExpr& in_value,
                                                   Support::SharedPtr<AEQueryScope> in_queryScope);
    // Replaces every item in place, in order; an empty list raises the
    // invalid-argument error.
    static void Compose(AEValueList& io_list, Support::SharedPtr<AEQueryScope> in_queryScope);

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
    void VisitProxyColumn(AEProxyColumn* in_node) override;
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
    // Grouping match on the whole node, else both operands in turn.
    void ComposeBinary(AEBinaryValueExpr* in_node);
    // Grouping match on the whole node, else its operand.
    void ComposeUnary(AEUnaryValueExpr* in_node);
    // Whether the expression, all of whose references belong to this scope,
    // equals a GROUP BY expression; its proxy is then the result.
    bool CreateEquivalent(AEValueExpr* in_expression);

private:
    // A composer of the same scope sharing the answers of this one.
    AEValueExprComposer(Support::SharedPtr<AEQueryScope> in_queryScope, AEUniqueScopeCache& io_scopes);

    Support::SharedPtr<AEValueExpr> ComposeOperand(AEValueExpr& in_operand);
    void ComposeItems(AEValueList& io_list);
    // A function call or native value over its argument list (may be null).
    void ComposeCall(AEValueExpr* in_node, AEValueList* in_arguments);
    void ComposeAggregate(AEValueExpr* in_aggregate);
    void SetResult(Support::SharedPtr<AEValueExpr> in_result);
    void KeepAsIs(AEValueExpr* in_node);

    Support::SharedPtr<AEQueryScope> m_queryScope;
    // Owned by the composer that began the composition.
    Support::AutoPtr<AEUniqueScopeCache> m_ownScopes;
    AEUniqueScopeCache* m_scopes;
    Support::SharedPtr<AEValueExpr> m_composedValueExpr;
};

} // namespace SQLEngine
} // namespace Tavro
