#include "SQLEngine/AEBuilder/Value/AEValueExprBuilder.h"

#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Boolean/AEBooleanExprBuilder.h"
#include "SQLEngine/AEBuilder/Relational/AERelationalExprBuilder.h"
#include "SQLEngine/AEBuilder/Value/AEColumnBuilder.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AECaseValues.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"
#include "SQLEngine/AETree/Value/AEIntervalLiteral.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSIntervalLiteralParseNode.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSParameterParseNode.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "AEBuilder/Value/AEValueExprBuilder";

// The engine's aggregates by the kind of their parse node.
struct AggregateKind
{
    PSNonTerminalType m_kind;
    SEAggrFunctionID m_function;
};

const AggregateKind AGGREGATE_KINDS[] = {
    {PS_NT_AVG, SE_FUNCT_AVG},           {PS_NT_COUNT, SE_FUNCT_COUNT},   {PS_NT_MAX, SE_FUNCT_MAX},
    {PS_NT_MIN, SE_FUNCT_MIN},           {PS_NT_STDDEV, SE_FUNCT_STDDEV}, {PS_NT_STDDEV_POP, SE_FUNCT_STDDEV_POP},
    {PS_NT_SUM, SE_FUNCT_SUM},           {PS_NT_VAR, SE_FUNCT_VARIANCE}, {PS_NT_VAR_POP, SE_FUNCT_VARIANCE_POP},
};

} // namespace

AEValueExprBuilder::AEValueExprBuilder(Support::SharedPtr<AEQueryScope> in_queryScope)
    : m_queryScope(std::move(in_queryScope))
{
    TAVRO_ASSERT(!m_queryScope.IsNull());
}

AEValueExprBuilder::~AEValueExprBuilder() = default;

void AEValueExprBuilder::VisitLiteralParseNode(PSLiteralParseNode* in_node)
{
    // A literal as the parser reads it has no sign: a minus is a node above it.
    m_nodePtr = Support::SharedPtr<AEValueExpr>(new AELiteral(in_node->GetLiteralType(), in_node->ToString(), false, true));
}

void AEValueExprBuilder::VisitIntervalLiteralParseNode(PSIntervalLiteralParseNode* in_node)
{
    m_nodePtr = Support::SharedPtr<AEValueExpr>(new AEIntervalLiteral(
        in_node->GetLiteralType(), in_node->ToString(), in_node->GetLeadingFieldPrecision(),
        in_node->GetFractionalSecondsPrecision()));
}

void AEValueExprBuilder::VisitParameterParseNode(PSParameterParseNode* in_node)
{
    DSIExtDataEngineContext* context = m_queryScope->GetDataEngine().GetContext();
    AEParameter* parameter = new AEParameter(in_node->GetIndex(), in_node->IsDefaultValue(), context);
    m_nodePtr = Support::SharedPtr<AEValueExpr>(parameter);
    context->AddParameter(parameter);
}

void AEValueExprBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    const PSNonTerminalType kind = in_node->GetNonTerminalType();
    if (PS_NT_COLUMN_REFERENCE == kind)
    {
        m_nodePtr = AEColumnBuilder(m_queryScope).Build(in_node);
        return;
    }
    if (const AggregateKind* aggregate = FindByKind(AGGREGATE_KINDS, kind))
    {
        BuildAggrFunction(aggregate->m_function, in_node);
        return;
    }
    if (PS_NT_SELECT_STATEMENT == kind)
    {
        BuildSubQuery(in_node);
        return;
    }
    if (PS_NT_SEARCHED_CASE == kind)
    {
        BuildSearchedCase(in_node);
        return;
    }
    AEParseTreeVisitor::VisitNonTerminalParseNode(in_node);
}

void AEValueExprBuilder::BuildSubQuery(PSNonTerminalParseNode* in_node)
{
    AERelationalExprBuilder queries(m_queryScope, true);
    Support::AutoPtr<AERelationalExpr> query = queries.Build(in_node);
    Support::SharedPtr<AEValueExpr> subquery(new AEValueSubQuery(std::move(query), queries.IsQueryCorrelated()));
    AESemantics::RejectSQWithMultiExprs(subquery.Get());
    m_nodePtr = subquery;
}

void AEValueExprBuilder::BuildSearchedCase(PSNonTerminalParseNode* in_node)
{
    AE_REQUIRE_SHAPE(in_node, 2, 1, SOURCE_PATH);
    PSParseNode* clauses = in_node->GetChild(0);
    if (!IsOfKind(clauses, PS_NT_SEARCHED_WHEN_CLAUSE_LIST) || (0 == clauses->GetChildCount()))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    Support::AutoPtr<AEValueList> whenClauses(new AEValueList());
    for (size_t index = 0; index < clauses->GetChildCount(); ++index)
    {
        PSParseNode* clause = clauses->GetChild(index);
        if (!IsOfKind(clause, PS_NT_SEARCHED_WHEN_CLAUSE))
        {
            SETHROW_INVALID_PT_IN(SOURCE_PATH);
        }
        AE_REQUIRE_SHAPE(clause, 2, 2, SOURCE_PATH);
        Support::AutoPtr<AEBooleanExpr> condition = AEBooleanExprBuilder(m_queryScope).Build(clause->GetChild(0));
        Support::SharedPtr<AEValueExpr> then = AEValueExprBuilder(m_queryScope).Build(clause->GetChild(1));
        whenClauses->AddNode(Support::SharedPtr<AEValueExpr>(new AESearchedWhenClause(std::move(condition), then)));
    }
    Support::SharedPtr<AEValueExpr> elseValue;
    PSParseNode* elseClause = in_node->GetChild(1);
    if (!IsNull(elseClause))
    {
        if (!IsOfKind(elseClause, PS_NT_ELSE_CLAUSE))
        {
            SETHROW_INVALID_PT_IN(SOURCE_PATH);
        }
        AE_REQUIRE_SHAPE(elseClause, 1, 1, SOURCE_PATH);
        elseValue = AEValueExprBuilder(m_queryScope).Build(elseClause->GetChild(0));
    }
    DSIExtCustomBehaviorProvider* behaviours = m_queryScope->GetDataEngine().GetContext()->GetCustomBehaviorProvider();
    m_nodePtr = Support::SharedPtr<AEValueExpr>(new AESearchedCase(
        std::move(whenClauses), elseValue, (nullptr == behaviours) ? nullptr : behaviours->GetCoercionHandler()));
}

void AEValueExprBuilder::BuildAggrFunction(SEAggrFunctionID in_function, PSNonTerminalParseNode* in_node)
{
    if ((SE_FUNCT_COUNT == in_function) && (1 == in_node->GetChildCount()))
    {
        Support::SharedPtr<AEValueExpr> countStar(new AECountStarAggrFunction());
        AESemantics::CheckAggrFnColRefs(countStar.Get(), m_queryScope.Get());
        m_nodePtr = countStar;
        return;
    }
    AE_REQUIRE_SHAPE(in_node, 2, 0, SOURCE_PATH);
    Support::SharedPtr<AEValueExpr> operand = AEValueExprBuilder(m_queryScope).Build(in_node->GetChild(1));
    if (AESemantics::FindSetFnsAndSubQueries(operand.Get()))
    {
        SETHROW(SE_ERR_NESTED_AGGR_FN_NOT_ALLOWED);
    }
    AESemantics::CheckAggrFnColRefs(operand.Get(), m_queryScope.Get());
    DSIExtCustomBehaviorProvider* behaviours = m_queryScope->GetDataEngine().GetContext()->GetCustomBehaviorProvider();
    m_nodePtr = Support::SharedPtr<AEValueExpr>(
        new AEAggrFunction(in_function, AEUtils::GetSetQuantifier(in_node, 0), operand,
                           (nullptr == behaviours) ? nullptr : behaviours->GetCoercionHandler()));
}

} // namespace SQLEngine
} // namespace Tavro
