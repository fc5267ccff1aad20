/*
 * Rewrites the parts of a subquery's expression that belong to an enclosing scope, so that they
 * read that scope's groups once it is grouping. Process dispatches a node to its visit method,
 * which leaves one result in m_processedValExpr; operands go to nested processors that share the
 * scope cache. Expressions, columns and aggregates of an enclosing scope are exchanged for what
 * that scope hands out, while the subquery's own are kept for its composer. The outcome depends on
 * the clause the enclosing scope is building at that moment, so the pass has to run while that
 * clause is still the current one.
 */
#include "SQLEngine/AEBuilder/Value/AEValueExprOuterRefProcessor.h"

#include "AEUniqueScopeCache.h"
#include "AEValueListPass.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Boolean/AEBooleanExprProcessors.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AEBooleanValueExpr.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AECustomAggregateFn.h"
#include "SQLEngine/AETree/Value/AEDivide.h"
#include "SQLEngine/AETree/Value/AEIntervalLiteral.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEMultiply.h"
#include "SQLEngine/AETree/Value/AENativeValueExpr.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AESubtract.h"
#include "SQLEngine/AETree/Value/AEUnaryValues.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

using Support::SharedPtr;

namespace {

const char* const SOURCE_PATH = "AEBuilder/Value/AEValueExprOuterRefProcessor";

// Whether the scope's rows are groups in the clause it is building: its
// HAVING clause always, its select list and ORDER BY once it aggregates.
// A sub-query of ORDER BY reads the group's value too: the table's row it
// would read otherwise is gone once the groups are made.
bool IsGroupingNow(const AEQueryScope& in_scope)
{
    const AEQSClauseType clause = in_scope.GetCurrentClause();
    // In a WHERE clause the answer is false even if the scope aggregates, since rows are still
    // read one by one there. For a select list the answer can turn from false to true while the
    // list is being built, as soon as the first aggregate is met; VisitColumn allows for that.
    return (AE_QS_HAVING == clause) ||
           (((AE_QS_SELECT_LIST == clause) || (AE_QS_ORDER_BY == clause)) && in_scope.HasAggregation());
}

} // namespace

// The outermost processor owns the cache, and m_scopes points into m_ownScopes, which therefore
// has to be declared first in the class.
AEValueExprOuterRefProcessor::AEValueExprOuterRefProcessor(SharedPtr<AEQueryScope> in_queryScope)
    : m_queryScope(std::move(in_queryScope)), m_ownScopes(new AEUniqueScopeCache()), m_scopes(m_ownScopes.Get())
{
    TAVRO_ASSERT(!m_queryScope.IsNull());
}

// Borrows the cache of the processor that handles the parent node; io_scopes must outlive this
// one.
AEValueExprOuterRefProcessor::AEValueExprOuterRefProcessor(SharedPtr<AEQueryScope> in_queryScope,
                                                           AEUniqueScopeCache& io_scopes)
    : m_queryScope(std::move(in_queryScope)), m_scopes(&io_scopes)
{
    TAVRO_ASSERT(!m_queryScope.IsNull());
}

AEValueExprOuterRefProcessor::~AEValueExprOuterRefProcessor() = default;

SharedPtr<AEValueExpr> AEValueExprOuterRefProcessor::Process(AENode* in_node)
{
    TAVRO_ASSERT(in_node);
    // Empties the slot so that the assertion in SetResult holds for the coming visit.
    m_processedValExpr = SharedPtr<AEValueExpr>();
    in_node->AcceptVisitor(*this);
    TAVRO_ASSERT(!m_processedValExpr.IsNull());
    SharedPtr<AEValueExpr> processed = std::move(m_processedValExpr);
    return processed;
}

// in_queryScope is the scope of the subquery that holds the value, not the enclosing one. The
// caller must use the returned node in place of in_value.
SharedPtr<AEValueExpr> AEValueExprOuterRefProcessor::Process(AEValueExpr& in_value,
                                                             SharedPtr<AEQueryScope> in_queryScope)
{
    return AEValueExprOuterRefProcessor(std::move(in_queryScope)).Process(&in_value);
}

// Replaces the items within the caller's list; an empty list raises the invalid-argument error.
void AEValueExprOuterRefProcessor::Process(AEValueList& io_list, SharedPtr<AEQueryScope> in_queryScope)
{
    AEValueExprOuterRefProcessor(std::move(in_queryScope)).ProcessItems(io_list);
}

// The operand gets a processor of its own because the result slot here is reserved for the parent
// node.
SharedPtr<AEValueExpr> AEValueExprOuterRefProcessor::ProcessOperand(AEValueExpr& in_operand)
{
    return AEValueExprOuterRefProcessor(m_queryScope, *m_scopes).Process(&in_operand);
}

// A call: kept whole when it is grouped, else its arguments one by one.
void AEValueExprOuterRefProcessor::ProcessCall(AEValueExpr* in_node, AEValueList* in_arguments)
{
    if (CreateEquivalent(in_node))
    {
        return;
    }
    // A call without arguments has nothing to rewrite, and the helper skips it before ProcessItems
    // could refuse the empty list.
    PassValuesOf(in_arguments, [this](AEValueList& io_list) { ProcessItems(io_list); });
    KeepAsIs(in_node);
}

void AEValueExprOuterRefProcessor::ProcessItems(AEValueList& io_list)
{
    ReplaceEachItem(io_list, SOURCE_PATH, [this](AEValueExpr& in_item) { return ProcessOperand(in_item); });
}

// The counterpart of the composer's test with the scopes reversed: here an expression of the
// current scope is left alone and one of an enclosing scope is matched. True means that the result
// is set and the caller must return.
bool AEValueExprOuterRefProcessor::CreateEquivalent(AEValueExpr* in_expression)
{
    TAVRO_ASSERT(in_expression);
    AEQueryScope* owner = m_scopes->Find(in_expression);
    // If the enclosing query has GROUP BY a + 1 and is building its HAVING clause, a subquery's a
    // + 1 over that query's column passes this test and is replaced whole. Visiting a by itself
    // would raise the error, because a alone is not grouped.
    if ((nullptr == owner) || (m_queryScope.Get() == owner) || !IsGroupingNow(*owner))
    {
        return false;
    }
    SharedPtr<AEProxyColumn> proxy = owner->ProxyGroupingExpr(in_expression);
    // No match is not yet an error, as the operands may be grouped one by one; VisitColumn decides
    // in the end.
    if (proxy.IsNull())
    {
        return false;
    }
    SetResult(SharedPtr<AEValueExpr>(proxy.Get()));
    TAVRO_ASSERT(!m_processedValExpr.IsNull());
    return true;
}

// For x + a, with x from the subquery and a a grouping column of an enclosing scope in its HAVING
// clause, x is kept and a becomes a proxy, and the addition stays with the subquery.
void AEValueExprOuterRefProcessor::ProcessBinary(AEBinaryValueExpr* in_node)
{
    TAVRO_ASSERT(in_node);
    if (CreateEquivalent(in_node))
    {
        return;
    }
    const auto process = [this](AEValueExpr& in_operand) { return ProcessOperand(in_operand); };
    ReplaceLeftOperand(*in_node, process);
    ReplaceRightOperand(*in_node, process);
    KeepAsIs(in_node);
}

void AEValueExprOuterRefProcessor::ProcessUnary(AEUnaryValueExpr* in_node)
{
    TAVRO_ASSERT(in_node);
    if (CreateEquivalent(in_node))
    {
        return;
    }
    ReplaceOperand(*in_node, [this](AEValueExpr& in_operand) { return ProcessOperand(in_operand); });
    KeepAsIs(in_node);
}

// An aggregate over an enclosing scope's columns is computed by that scope:
// the subquery reads its result through a proxy.
void AEValueExprOuterRefProcessor::ProcessAggregate(AEUnaryValueExpr* in_aggregate)
{
    TAVRO_ASSERT(in_aggregate);
    // The owner is looked up from the operand, because the columns read by the aggregate decide
    // which scope computes it.
    AEQueryScope* owner = m_scopes->FindOrRaise(in_aggregate->GetOperand());
    // Both cases are left to the subquery's own composer, whose ComposeAggregate accepts the same
    // two.
    if ((nullptr == owner) || (m_queryScope.Get() == owner))
    {
        KeepAsIs(in_aggregate);
        return;
    }
    // The builder refused an outer aggregate in any other clause.
    TAVRO_ASSERT((AE_QS_HAVING == owner->GetCurrentClause()) || (AE_QS_SELECT_LIST == owner->GetCurrentClause()));
    // The aggregate node itself moves to the owner's aggregates, and the subquery's tree receives
    // the node that AddAggrFunction returns.
    SetResult(SharedPtr<AEValueExpr>(owner->AddAggrFunction(SharedPtr<AEValueExpr>(in_aggregate)).Get()));
}

void AEValueExprOuterRefProcessor::SetResult(SharedPtr<AEValueExpr> in_result)
{
    TAVRO_ASSERT(m_processedValExpr.IsNull());
    m_processedValExpr = std::move(in_result);
}

// As the node is wrapped from a raw pointer, its reference count has to be part of the node.
void AEValueExprOuterRefProcessor::KeepAsIs(AEValueExpr* in_node)
{
    SetResult(SharedPtr<AEValueExpr>(in_node));
}

void AEValueExprOuterRefProcessor::VisitBooleanValue(AEBooleanValueExpr* in_node)
{
    TAVRO_ASSERT(in_node && (1 == in_node->GetChildCount()));
    // The condition is changed in place, with the subquery's scope passed on, so the value node
    // around it stays.
    AEBooleanExprOuterRefProcessor::Process(*in_node->GetBooleanExpr(), m_queryScope);
    KeepAsIs(in_node);
}

void AEValueExprOuterRefProcessor::VisitNativeValueExpr(AENativeValueExpr* in_node)
{
    ProcessCall(in_node, in_node->HasParamsList() ? in_node->GetParamList() : nullptr);
}

void AEValueExprOuterRefProcessor::VisitAdd(AEAdd* in_node)
{
    ProcessBinary(in_node);
}

void AEValueExprOuterRefProcessor::VisitAggrFunction(AEAggrFunction* in_node)
{
    ProcessAggregate(in_node);
}

void AEValueExprOuterRefProcessor::VisitColumn(AEColumn* in_node)
{
    TAVRO_ASSERT(in_node);
    // A column knows its scope, so the cache is not consulted here.
    AEQueryScope* owner = in_node->GetQueryScopeResolved();
    TAVRO_ASSERT(owner);
    // The subquery's own columns are not checked for grouping in this pass; that is the composer's
    // task.
    if (m_queryScope.Get() == owner)
    {
        KeepAsIs(in_node);
        return;
    }
    if (IsGroupingNow(*owner))
    {
        SharedPtr<AEProxyColumn> proxy = owner->ProxyGroupingExpr(in_node);
        // Unlike in CreateEquivalent, a missing proxy is an error here: a column has no parts left
        // that could match.
        if (proxy.IsNull())
        {
            SETHROW(SE_ERR_NON_GROUPING_COL, AEUtils::GetQColString(in_node));
        }
        SetResult(SharedPtr<AEValueExpr>(proxy.Get()));
        return;
    }
    // In SELECT (SELECT t.a FROM u), COUNT(*) FROM t the subquery is met before COUNT(*), so t is
    // not yet aggregating and t.a gets this far. Without the registration the later COUNT(*) would
    // leave t.a unchecked.
    if (AE_QS_SELECT_LIST == owner->GetCurrentClause())
    {
        // The owner may aggregate once its select list is complete; it
        // refuses the column then.
        owner->RegisterSelListSubQueryColRef(in_node);
    }
    // The column then reads the owner's current row, as it does for a subquery in a WHERE clause.
    KeepAsIs(in_node);
}

// COUNT(*) counts the subquery's own rows.
void AEValueExprOuterRefProcessor::VisitCountStarAggrFunction(AECountStarAggrFunction* in_node)
{
    KeepAsIs(in_node);
}

void AEValueExprOuterRefProcessor::VisitCustomAggregateFn(AECustomAggregateFn* in_node)
{
    ProcessAggregate(in_node);
}

void AEValueExprOuterRefProcessor::VisitCustomScalarFn(AECustomScalarFn* in_node)
{
    ProcessCall(in_node, in_node->HasArguments() ? in_node->GetArguments() : nullptr);
}

void AEValueExprOuterRefProcessor::VisitDivide(AEDivide* in_node)
{
    ProcessBinary(in_node);
}

void AEValueExprOuterRefProcessor::VisitLiteral(AELiteral* in_node)
{
    KeepAsIs(in_node);
}

void AEValueExprOuterRefProcessor::VisitIntervalLiteral(AEIntervalLiteral* in_node)
{
    KeepAsIs(in_node);
}

void AEValueExprOuterRefProcessor::VisitMultiply(AEMultiply* in_node)
{
    ProcessBinary(in_node);
}

void AEValueExprOuterRefProcessor::VisitNegate(AENegate* in_node)
{
    ProcessUnary(in_node);
}

void AEValueExprOuterRefProcessor::VisitNull(AENull* in_node)
{
    KeepAsIs(in_node);
}

void AEValueExprOuterRefProcessor::VisitParameter(AEParameter* in_node)
{
    KeepAsIs(in_node);
}

// An alias is never a grouping expression itself: its operand is.
void AEValueExprOuterRefProcessor::VisitRename(AERename* in_node)
{
    ReplaceOperand(*in_node, [this](AEValueExpr& in_operand) { return ProcessOperand(in_operand); });
    KeepAsIs(in_node);
}

void AEValueExprOuterRefProcessor::VisitScalarFn(AEScalarFn* in_node)
{
    ProcessCall(in_node, in_node->HasArguments() ? in_node->GetArguments() : nullptr);
}

void AEValueExprOuterRefProcessor::VisitSearchedCase(AESearchedCase* in_node)
{
    if (CreateEquivalent(in_node))
    {
        return;
    }
    // The clauses come back through the visit methods for WHEN clauses; the ELSE value is handled
    // apart because it may be absent.
    ProcessItems(*in_node->GetWhenClauseList());
    ReplaceElseClause(*in_node, [this](AEValueExpr& in_operand) { return ProcessOperand(in_operand); });
    KeepAsIs(in_node);
}

void AEValueExprOuterRefProcessor::VisitSearchedWhenClause(AESearchedWhenClause* in_node)
{
    if (CreateEquivalent(in_node))
    {
        return;
    }
    // Only the THEN value can be exchanged for another node; the condition is processed where it
    // stands.
    AEBooleanExprOuterRefProcessor::Process(*in_node->GetLeftOperand(), m_queryScope);
    ReplaceRightOperand(*in_node, [this](AEValueExpr& in_operand) { return ProcessOperand(in_operand); });
    KeepAsIs(in_node);
}

void AEValueExprOuterRefProcessor::VisitSimpleCase(AESimpleCase* in_node)
{
    if (CreateEquivalent(in_node))
    {
        return;
    }
    const auto process = [this](AEValueExpr& in_operand) { return ProcessOperand(in_operand); };
    // The CASE operand, the WHEN clauses and the ELSE value are separate slots, and an outer
    // reference may stand in any of them.
    ReplaceCaseOperand(*in_node, process);
    ProcessItems(*in_node->GetWhenClauseList());
    ReplaceElseClause(*in_node, process);
    KeepAsIs(in_node);
}

void AEValueExprOuterRefProcessor::VisitSimpleWhenClause(AESimpleWhenClause* in_node)
{
    if (CreateEquivalent(in_node))
    {
        return;
    }
    const auto process = [this](AEValueExpr& in_operand) { return ProcessOperand(in_operand); };
    ReplaceLeftOperand(*in_node, process);
    ReplaceRightOperand(*in_node, process);
    KeepAsIs(in_node);
}

void AEValueExprOuterRefProcessor::VisitSubtract(AESubtract* in_node)
{
    ProcessBinary(in_node);
}

// A nested subquery processed its own outer references when it was built.
void AEValueExprOuterRefProcessor::VisitValueSubQuery(AEValueSubQuery* in_node)
{
    KeepAsIs(in_node);
}

// A node kind that has no visit method here raises an error, so a new kind of value needs one
// before it can appear in a subquery.
void AEValueExprOuterRefProcessor::DefaultVisit(AENode* in_node)
{
    TAVRO_ASSERT(in_node);
    SETHROW(SE_ERR_NON_GROUPING_COL, in_node->GetLogString());
}

} // namespace SQLEngine
} // namespace Tavro
