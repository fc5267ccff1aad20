/*
 * Turns the parse nodes of a searched CASE, simple CASE, NULLIF, COALESCE or IF into a value
 * expression. The visit method picks one build method by node type, and that method leaves its
 * result in m_nodePtr. A simple CASE gets a node of its own; the other four end in
 * MakeSearchedCase, so NULLIF, COALESCE and IF live on only as searched CASEs. Operands, rows,
 * conditions and WHEN lists come from other builders, each given the same query scope.
 */
#include "SQLEngine/AEBuilder/Value/AECaseExprBuilder.h"

#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Boolean/AEBooleanExprBuilder.h"
#include "SQLEngine/AEBuilder/Value/AERowValueListBuilder.h"
#include "SQLEngine/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AEBuilder/Value/AEWhenClauseListBuilder.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Value/AECaseValues.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/SEFunctionNames.h"

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::SharedPtr;

namespace {

const char* const SOURCE_PATH = "AEBuilder/Value/AECaseExprBuilder";

using Value = SharedPtr<AEValueExpr>;

// The one-clause WHEN list of a rewritten form.
AutoPtr<AEValueList> OneWhenClause(AutoPtr<AEBooleanExpr> in_condition, Value in_then)
{
    AutoPtr<AEValueList> clauses(new AEValueList());
    // The clause takes over the condition, so the caller's pointer is given up once this has run.
    clauses->AddNode(Value(new AESearchedWhenClause(std::move(in_condition), std::move(in_then))));
    return clauses;
}

} // namespace

AECaseExprBuilder::AECaseExprBuilder(SharedPtr<AEQueryScope> in_queryScope) : m_queryScope(std::move(in_queryScope))
{
    TAVRO_ASSERT(!m_queryScope.IsNull());
}

AECaseExprBuilder::~AECaseExprBuilder() = default;

void AECaseExprBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    switch (in_node->GetNonTerminalType())
    {
    case PS_NT_SEARCHED_CASE:
        BuildSearchedCase(in_node);
        return;
    case PS_NT_SIMPLE_CASE:
        BuildSimpleCase(in_node);
        return;
    case PS_NT_NULLIF:
        BuildNullIf(in_node);
        return;
    case PS_NT_COALESCE:
        BuildCoalesce(in_node);
        return;
    case PS_NT_IF:
        BuildIf(in_node);
        return;
    default:
        // An unexpected node type throws instead of falling through, so a wrong parse tree cannot
        // end as a missing result.
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
}

void AECaseExprBuilder::BuildSearchedCase(PSNonTerminalParseNode* in_node)
{
    AE_REQUIRE_SHAPE(in_node, 2, 1, SOURCE_PATH);
    AutoPtr<AEValueList> whenClauses = AEWhenClauseListBuilder(m_queryScope).Build(in_node->GetChild(0));
    // Without an ELSE this is an empty pointer, which goes on to the CASE node as it is.
    Value elseValue = BuildElse(in_node->GetChild(1));
    MakeSearchedCase(std::move(whenClauses), elseValue);
}

void AECaseExprBuilder::BuildSimpleCase(PSNonTerminalParseNode* in_node)
{
    AE_REQUIRE_SHAPE(in_node, 3, 2, SOURCE_PATH);
    Value caseOperand = BuildValue(in_node->GetChild(0));
    AutoPtr<AEValueList> whenClauses = AEWhenClauseListBuilder(m_queryScope).Build(in_node->GetChild(1));
    Value elseValue = BuildElse(in_node->GetChild(2));
    // The operand is built once and kept beside the WHEN clauses. It is not copied into an
    // equality test for each clause, as a rewrite to a searched CASE would need.
    m_nodePtr = Value(new AESimpleCase(caseOperand, std::move(whenClauses), elseValue, GetCoercionHandler()));
}

// CASE WHEN a = b THEN NULL ELSE a END, the ELSE value a second node for a.
void AECaseExprBuilder::BuildNullIf(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(2 == in_node->GetChildCount());
    PSParseNode* first = in_node->GetChild(0);
    PSParseNode* second = in_node->GetChild(1);
    TAVRO_ASSERT(IsOfKind(first, PS_NT_ROW_VALUE_LIST) && IsOfKind(second, PS_NT_ROW_VALUE_LIST));
    AutoPtr<AEValueList> left = BuildRow(first);
    AutoPtr<AEValueList> right = BuildRow(second);
    // NULLIF(5, 5) makes this test true and yields NULL; NULLIF(5, 3) makes it false and yields 5.
    // If either side is NULL the test is unknown, the clause is not taken, and the result is the
    // first argument.
    AutoPtr<AEBooleanExpr> equal(new AEComparison(GetContext(), SE_COMP_EQ, std::move(left), std::move(right)));
    AutoPtr<AEValueList> whenClauses = OneWhenClause(std::move(equal), Value(new AENull()));
    // The row in left has already been moved into the comparison, so the ELSE value is built
    // afresh from the row's first element.
    Value elseValue = BuildValue(first->GetChild(0));
    MakeSearchedCase(std::move(whenClauses), elseValue);
}

// CASE WHEN NOT (x1 IS NULL) THEN x1 ... END: when every argument is NULL no
// clause applies and the CASE is NULL.
void AECaseExprBuilder::BuildCoalesce(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(1 == in_node->GetChildCount());
    PSParseNode* arguments = in_node->GetChild(0);
    TAVRO_ASSERT(IsOfKind(arguments, PS_NT_COALESCE_LIST) && (arguments->GetChildCount() >= 2));
    AutoPtr<AEValueList> whenClauses(new AEValueList());
    // Clauses are added in argument order because a CASE takes the first one that holds:
    // COALESCE(NULL, 7, 8) fails the first test and stops at the second with 7.
    for (size_t index = 0; index < arguments->GetChildCount(); ++index)
    {
        PSParseNode* argument = arguments->GetChild(index);
        TAVRO_ASSERT(IsOfKind(argument, PS_NT_ROW_VALUE_LIST));
        AutoPtr<AEBooleanExpr> isNull(new AENullPredicate(BuildRow(argument)));
        AutoPtr<AEBooleanExpr> isNotNull(new AENot(std::move(isNull)));
        // Each argument is built twice, as a row for the NULL test and as a value for THEN, so the
        // two places share no node.
        Value then = BuildValue(argument->GetChild(0));
        whenClauses->AddNode(Value(new AESearchedWhenClause(std::move(isNotNull), then)));
    }
    // The empty value means no ELSE, which is what gives NULL when all the tests fail.
    MakeSearchedCase(std::move(whenClauses), Value());
}

// CASE WHEN c THEN x ELSE y END, c built as a search condition.
void AECaseExprBuilder::BuildIf(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(3 == in_node->GetChildCount());
    AutoPtr<AEBooleanExpr> condition = AEBooleanExprBuilder(m_queryScope).Build(in_node->GetChild(0));
    Value then = BuildValue(in_node->GetChild(1));
    AutoPtr<AEValueList> whenClauses = OneWhenClause(std::move(condition), then);
    Value elseValue = BuildValue(in_node->GetChild(2));
    MakeSearchedCase(std::move(whenClauses), elseValue);
}

Value AECaseExprBuilder::BuildValue(PSParseNode* in_node)
{
    Value value = AEValueExprBuilder(m_queryScope).Build(in_node);
    // Callers put the value straight into a node without testing it, so an empty one has to stop
    // here.
    TAVRO_ASSERT(!value.IsNull());
    return value;
}

AutoPtr<AEValueList> AECaseExprBuilder::BuildRow(PSParseNode* in_node)
{
    return AERowValueListBuilder(m_queryScope).Build(in_node);
}

Value AECaseExprBuilder::BuildElse(PSParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    // A missing ELSE is a parse node that IsNull recognizes, not a null pointer; that is why the
    // pointer is asserted before this test.
    if (IsNull(in_node))
    {
        return Value();
    }
    // The node is the clause around the value, so its single child is what gets built.
    if (!IsOfKind(in_node, PS_NT_ELSE_CLAUSE) || (1 != in_node->GetChildCount()))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    return BuildValue(in_node->GetChild(0));
}

// The node types itself when made: a failure there leaves no result.
void AECaseExprBuilder::MakeSearchedCase(AutoPtr<AEValueList> in_whenClauses, Value in_elseValue)
{
    m_nodePtr = Value(new AESearchedCase(std::move(in_whenClauses), std::move(in_elseValue), GetCoercionHandler()));
}

DSIExtDataEngineContext* AECaseExprBuilder::GetContext() const
{
    DSIExtDataEngineContext* context = m_queryScope->GetDataEngine().GetContext();
    TAVRO_ASSERT(context);
    return context;
}

ICoercionHandler* AECaseExprBuilder::GetCoercionHandler() const
{
    // The handler is looked up through the context at each use and is not owned here.
    DSIExtCustomBehaviorProvider* behaviours = GetContext()->GetCustomBehaviorProvider();
    TAVRO_ASSERT(behaviours);
    return behaviours->GetCoercionHandler();
}

} // namespace SQLEngine
} // namespace Tavro
