#include "SQLEngine/AEBuilder/Value/AEValueExprComposer.h"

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

const char* const SOURCE_PATH = "AEBuilder/Value/AEValueExprComposer";

} // namespace

// The outermost composer owns the scope cache. m_scopes is initialised from m_ownScopes, so
// m_ownScopes has to be declared before it in the class: members are initialised in declaration
// order.
AEValueExprComposer::AEValueExprComposer(SharedPtr<AEQueryScope> in_queryScope)
    : m_queryScope(std::move(in_queryScope)), m_ownScopes(new AEUniqueScopeCache()), m_scopes(m_ownScopes.Get())
{
    TAVRO_ASSERT(!m_queryScope.IsNull());
}

// Used for operands: the cache is borrowed and m_ownScopes stays empty, so io_scopes must outlive
// this composer.
AEValueExprComposer::AEValueExprComposer(SharedPtr<AEQueryScope> in_queryScope, AEUniqueScopeCache& io_scopes)
    : m_queryScope(std::move(in_queryScope)), m_scopes(&io_scopes)
{
    TAVRO_ASSERT(!m_queryScope.IsNull());
}

AEValueExprComposer::~AEValueExprComposer() = default;

SharedPtr<AEValueExpr> AEValueExprComposer::Compose(AENode* in_node)
{
    TAVRO_ASSERT(in_node);
    // SetResult insists on an empty slot, so the slot is emptied before each dispatch.
    m_composedValueExpr = SharedPtr<AEValueExpr>();
    in_node->AcceptVisitor(*this);
    TAVRO_ASSERT(!m_composedValueExpr.IsNull());
    SharedPtr<AEValueExpr> composed = std::move(m_composedValueExpr);
    return composed;
}

// The returned expression may be another node than in_value, so the caller has to put it where
// in_value stood.
SharedPtr<AEValueExpr> AEValueExprComposer::Compose(AEValueExpr& in_value, SharedPtr<AEQueryScope> in_queryScope)
{
    return AEValueExprComposer(std::move(in_queryScope)).Compose(&in_value);
}

// Works in place on the caller's list. An empty list raises the invalid-argument error in
// ReplaceEachItem, so callers with an optional list have to test it first.
void AEValueExprComposer::Compose(AEValueList& io_list, SharedPtr<AEQueryScope> in_queryScope)
{
    AEValueExprComposer(std::move(in_queryScope)).ComposeItems(io_list);
}

// A nested composer is needed because this one has a single result slot, which belongs to the node
// being visited. The result for the operand must not land there.
SharedPtr<AEValueExpr> AEValueExprComposer::ComposeOperand(AEValueExpr& in_operand)
{
    return AEValueExprComposer(m_queryScope, *m_scopes).Compose(&in_operand);
}

// A call: kept whole when it is grouped, else its arguments one by one.
void AEValueExprComposer::ComposeCall(AEValueExpr* in_node, AEValueList* in_arguments)
{
    // With GROUP BY UPPER(c), the call UPPER(c) matches here and c is not visited. With GROUP BY c
    // the call does not match, and c is replaced inside the argument list instead.
    if (CreateEquivalent(in_node))
    {
        return;
    }
    // PassValuesOf skips a null or empty list, which ComposeItems would refuse.
    PassValuesOf(in_arguments, [this](AEValueList& io_list) { ComposeItems(io_list); });
    KeepAsIs(in_node);
}

void AEValueExprComposer::ComposeItems(AEValueList& io_list)
{
    ReplaceEachItem(io_list, SOURCE_PATH, [this](AEValueExpr& in_item) { return ComposeOperand(in_item); });
}

// On true the result is already set and the caller must return at once, since a second SetResult
// would assert. On false the slot is untouched and the caller still has to fill it.
bool AEValueExprComposer::CreateEquivalent(AEValueExpr* in_expression)
{
    TAVRO_ASSERT(in_expression);
    // Only an expression found to belong to this very scope can match one of its grouping
    // expressions; a null answer or another scope ends here.
    if (m_scopes->Find(in_expression) != m_queryScope.Get())
    {
        return false;
    }
    SharedPtr<AEProxyColumn> proxy = m_queryScope->ProxyGroupingExpr(in_expression);
    if (proxy.IsNull())
    {
        return false;
    }
    SetResult(SharedPtr<AEValueExpr>(proxy.Get()));
    TAVRO_ASSERT(!m_composedValueExpr.IsNull());
    return true;
}

// With GROUP BY a, b * 2, the value a + b * 2 does not match as a whole. Its left operand a
// becomes a proxy, and its right operand b * 2 matches whole, so b is not visited and raises no
// error. The addition itself is kept over the two proxies.
void AEValueExprComposer::ComposeBinary(AEBinaryValueExpr* in_node)
{
    TAVRO_ASSERT(in_node);
    if (CreateEquivalent(in_node))
    {
        return;
    }
    const auto compose = [this](AEValueExpr& in_operand) { return ComposeOperand(in_operand); };
    ReplaceLeftOperand(*in_node, compose);
    ReplaceRightOperand(*in_node, compose);
    KeepAsIs(in_node);
}

void AEValueExprComposer::ComposeUnary(AEUnaryValueExpr* in_node)
{
    TAVRO_ASSERT(in_node);
    if (CreateEquivalent(in_node))
    {
        return;
    }
    ReplaceOperand(*in_node, [this](AEValueExpr& in_operand) { return ComposeOperand(in_operand); });
    KeepAsIs(in_node);
}

// The aggregate's columns must be this scope's: an aggregate of an enclosing
// scope was handed there by the outer-reference pass before.
void AEValueExprComposer::ComposeAggregate(AEValueExpr* in_aggregate)
{
    TAVRO_ASSERT(in_aggregate);
    AEQueryScope* scope = m_scopes->FindOrRaise(in_aggregate);
    // A null scope is let through, and the aggregate is then registered with this scope.
    if ((nullptr != scope) && (m_queryScope.Get() != scope))
    {
        SETHROW_LOGIC_ERROR_IN(SOURCE_PATH);
    }
    // The aggregate's operand is not composed, so its columns need not be grouped: SUM(x) passes
    // under GROUP BY y, although x alone would raise the error.
    SetResult(SharedPtr<AEValueExpr>(m_queryScope->AddAggrFunction(SharedPtr<AEValueExpr>(in_aggregate)).Get()));
}

// Each dispatch may set the result once; the assertion catches a visit that both matched an
// equivalent and went on.
void AEValueExprComposer::SetResult(SharedPtr<AEValueExpr> in_result)
{
    TAVRO_ASSERT(m_composedValueExpr.IsNull());
    m_composedValueExpr = std::move(in_result);
}

// Wraps a raw node that other SharedPtrs may already hold, which relies on the reference count
// living in the node itself.
void AEValueExprComposer::KeepAsIs(AEValueExpr* in_node)
{
    SetResult(SharedPtr<AEValueExpr>(in_node));
}

void AEValueExprComposer::VisitBooleanValue(AEBooleanValueExpr* in_node)
{
    if (CreateEquivalent(in_node))
    {
        return;
    }
    // The condition is rewritten in place, so the node around it can be kept.
    AEBooleanExprProcessor::Process(*in_node->GetBooleanExpr(), m_queryScope);
    KeepAsIs(in_node);
}

void AEValueExprComposer::VisitNativeValueExpr(AENativeValueExpr* in_node)
{
    ComposeCall(in_node, in_node->HasParamsList() ? in_node->GetParamList() : nullptr);
}

void AEValueExprComposer::VisitAdd(AEAdd* in_node)
{
    ComposeBinary(in_node);
}

void AEValueExprComposer::VisitAggrFunction(AEAggrFunction* in_node)
{
    ComposeAggregate(in_node);
}

void AEValueExprComposer::VisitColumn(AEColumn* in_node)
{
    TAVRO_ASSERT(in_node);
    // An outer reference is not checked against this scope's grouping. The test must come first,
    // because CreateEquivalent returns false for another scope's column and the error would
    // follow.
    if (in_node->IsOuterRef())
    {
        KeepAsIs(in_node);
        return;
    }
    // A column has no smaller parts to try, so a failed match is final: in SELECT a, b with GROUP
    // BY a, the column b raises the error here.
    if (!CreateEquivalent(in_node))
    {
        SETHROW(SE_ERR_NON_GROUPING_COL, AEUtils::GetQColString(in_node));
    }
}

// COUNT(*) has no operand whose scope could be looked up, so it goes straight to this scope.
void AEValueExprComposer::VisitCountStarAggrFunction(AECountStarAggrFunction* in_node)
{
    TAVRO_ASSERT(in_node);
    SetResult(SharedPtr<AEValueExpr>(m_queryScope->AddAggrFunction(SharedPtr<AEValueExpr>(in_node)).Get()));
}

void AEValueExprComposer::VisitCustomAggregateFn(AECustomAggregateFn* in_node)
{
    ComposeAggregate(in_node);
}

void AEValueExprComposer::VisitCustomScalarFn(AECustomScalarFn* in_node)
{
    ComposeCall(in_node, in_node->HasArguments() ? in_node->GetArguments() : nullptr);
}

void AEValueExprComposer::VisitDivide(AEDivide* in_node)
{
    ComposeBinary(in_node);
}

void AEValueExprComposer::VisitLiteral(AELiteral* in_node)
{
    KeepAsIs(in_node);
}

void AEValueExprComposer::VisitIntervalLiteral(AEIntervalLiteral* in_node)
{
    KeepAsIs(in_node);
}

void AEValueExprComposer::VisitMultiply(AEMultiply* in_node)
{
    ComposeBinary(in_node);
}

void AEValueExprComposer::VisitNegate(AENegate* in_node)
{
    ComposeUnary(in_node);
}

void AEValueExprComposer::VisitNull(AENull* in_node)
{
    KeepAsIs(in_node);
}

void AEValueExprComposer::VisitParameter(AEParameter* in_node)
{
    KeepAsIs(in_node);
}

// Proxies are also put in by the outer-reference processor; one that already stands in the tree
// needs no further work.
void AEValueExprComposer::VisitProxyColumn(AEProxyColumn* in_node)
{
    KeepAsIs(in_node);
}

// An alias is never a grouping expression itself: its operand is.
void AEValueExprComposer::VisitRename(AERename* in_node)
{
    ReplaceOperand(*in_node, [this](AEValueExpr& in_operand) { return ComposeOperand(in_operand); });
    KeepAsIs(in_node);
}

void AEValueExprComposer::VisitScalarFn(AEScalarFn* in_node)
{
    ComposeCall(in_node, in_node->HasArguments() ? in_node->GetArguments() : nullptr);
}

void AEValueExprComposer::VisitSearchedCase(AESearchedCase* in_node)
{
    if (CreateEquivalent(in_node))
    {
        return;
    }
    // Each clause of the list is dispatched as a value of its own and arrives in the visit method
    // for its WHEN kind.
    ComposeItems(*in_node->GetWhenClauseList());
    ReplaceElseClause(*in_node, [this](AEValueExpr& in_operand) { return ComposeOperand(in_operand); });
    KeepAsIs(in_node);
}

void AEValueExprComposer::VisitSearchedWhenClause(AESearchedWhenClause* in_node)
{
    if (CreateEquivalent(in_node))
    {
        return;
    }
    // The left operand is a condition and is rewritten in place, while the THEN value on the right
    // may be replaced by a new node.
    AEBooleanExprProcessor::Process(*in_node->GetLeftOperand(), m_queryScope);
    ReplaceRightOperand(*in_node, [this](AEValueExpr& in_operand) { return ComposeOperand(in_operand); });
    KeepAsIs(in_node);
}

void AEValueExprComposer::VisitSimpleCase(AESimpleCase* in_node)
{
    if (CreateEquivalent(in_node))
    {
        return;
    }
    const auto compose = [this](AEValueExpr& in_operand) { return ComposeOperand(in_operand); };
    ReplaceCaseOperand(*in_node, compose);
    ComposeItems(*in_node->GetWhenClauseList());
    ReplaceElseClause(*in_node, compose);
    KeepAsIs(in_node);
}

void AEValueExprComposer::VisitSimpleWhenClause(AESimpleWhenClause* in_node)
{
    if (CreateEquivalent(in_node))
    {
        return;
    }
    const auto compose = [this](AEValueExpr& in_operand) { return ComposeOperand(in_operand); };
    ReplaceLeftOperand(*in_node, compose);
    ReplaceRightOperand(*in_node, compose);
    KeepAsIs(in_node);
}

void AEValueExprComposer::VisitSubtract(AESubtract* in_node)
{
    ComposeBinary(in_node);
}

// A subquery was composed against its own scope when it was built.
void AEValueExprComposer::VisitValueSubQuery(AEValueSubQuery* in_node)
{
    KeepAsIs(in_node);
}

// Node kinds without a visit method of their own are refused rather than passed through unchecked.
void AEValueExprComposer::DefaultVisit(AENode* in_node)
{
    TAVRO_ASSERT(in_node);
    SETHROW(SE_ERR_NON_GROUPING_COL, in_node->GetLogString());
}

} // namespace SQLEngine
} // namespace Tavro
