#include "SQLEngine/AEOptimizer/AERelationalExprHandler.h"

#include "SQLEngine/AEOptimizer/AEOptimizerUtils.h"
#include "SQLEngine/AETree/AEOperandHolders.h"
#include "SQLEngine/AEOptimizer/AEPassdownFilter.h"
#include "SQLEngine/AEOptimizer/AEPassdownJoin.h"
#include "SQLEngine/AEOptimizer/AEPassdownSetOperations.h"
#include "SQLEngine/AEOptimizer/AEPassdownSubQuery.h"
#include "SQLEngine/AETree/AESort.h"
#include "SQLEngine/AETree/AETopNSort.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Relational/AEDistinct.h"
#include "SQLEngine/AETree/Relational/AEInsertionTable.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AENativeRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AEPivot.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AESetOperation.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/Relational/AEUnpivot.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"
#include "SQLEngine/DSIExtOperationHandlerFactory.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <string>
#include <vector>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::SharedPtr;
using Support::tavro_wstring;

namespace {

const char* const HANDLER_SOURCE_PATH = "AEOptimizer/AERelationalExprHandler";

// The driver table the operand became, or null when it stays in the engine
// (a declined operand, or the dummy input of a FROM-less query). Any other
// kind after AEPassdownOperand answered true breaks that answer.
template <class Node>
AETable* OperandTableAfterPassdown(Node* in_node, DSIExtOperationHandlerFactory* in_factory)
{
    if (!AEPassdownOperand(in_node, in_factory))
    {
        return nullptr;
    }
    AERelationalExpr* operand = in_node->GetOperand();
    if (AE_NT_RX_DUMMYTABLE == operand->GetNodeType())
    {
        return nullptr;
    }
    if (AE_NT_RX_TABLE != operand->GetNodeType())
    {
        SETHROW_LOGIC_ERROR_IN(HANDLER_SOURCE_PATH);
    }
    return operand->GetAsTable();
}

std::vector<tavro_wstring> OwnColumnNames(AETable* in_table)
{
    std::vector<tavro_wstring> names(in_table->GetColumnCount());
    for (uint16_t column = 0; column < names.size(); ++column)
    {
        in_table->GetBaseColumn(column)->GetName(names[column]);
    }
    return names;
}

// The driver table of an aggregation. When the operand renamed its columns,
// the grouping columns are known by those names, which the driver's table
// cannot know: they come first, the table's own names after them.
AutoPtr<AETable> CreateAggregateTable(AEAggregate* in_node, SharedPtr<DSIExtResultSet> in_result)
{
    AutoPtr<AETable> table(new AETable(std::move(in_result)));
    AEValueList* grouping = in_node->GetGroupingList();
    AENamedRelationalExpr* operand = in_node->GetOperand()->GetAsNamedRelationalExpr();
    if (!operand->HasRenamedColumns() || (nullptr == grouping) || (0 == grouping->GetChildCount()))
    {
        return table;
    }
    std::vector<tavro_wstring> names = OwnColumnNames(table.Get());
    for (size_t index = 0; (index < grouping->GetChildCount()) && (index < names.size()); ++index)
    {
        grouping->GetChild(index)->GetAsValueExpr()->GetName(names[index]);
    }
    table->OverrideColumnNames(names);
    return table;
}

// A sorted table keeps the names its operand was known by, as many as it
// has columns; columns beyond them keep the table's own names.
void CopyOperandNames(AETable* in_operand, AETable* io_sorted)
{
    if (!in_operand->HasRenamedColumns())
    {
        return;
    }
    std::vector<tavro_wstring> operandNames;
    in_operand->GetColumnNames(operandNames);
    std::vector<tavro_wstring> names = OwnColumnNames(io_sorted);
    for (size_t index = 0; (index < names.size()) && (index < operandNames.size()); ++index)
    {
        names[index] = operandNames[index];
    }
    io_sorted->OverrideColumnNames(names);
}

bool HoldsDynamicParameter(AENode* in_list)
{
    if (nullptr == in_list)
    {
        return false;
    }
    for (AETreeWalker walker(in_list); walker.HasMore();)
    {
        if (AE_NT_VX_PARAMETER == walker.GetNext()->GetNodeType())
        {
            return true;
        }
    }
    return false;
}

AutoPtr<AETable> TableInPlaceOf(SharedPtr<DSIExtResultSet> in_result, AENamedRelationalExpr* in_replaced)
{
    return AutoPtr<AETable>(new AETable(std::move(in_result), in_replaced, SESortInfo()));
}

template <class Node>
AutoPtr<AERelationalExpr> AsRelation(AutoPtr<Node> in_node)
{
    return AutoPtr<AERelationalExpr>(in_node.Detach());
}

// Passes the operand down, then offers the node to the handler made for the
// driver table it became. Answers the driver's result, null when the operand
// stays in the engine, no handler is offered or the handler declines;
// out_operand is the driver table whenever there was one.
template <class Node, class MakeHandler>
SharedPtr<DSIExtResultSet> OfferOverOperandTable(Node* in_node, DSIExtOperationHandlerFactory* in_factory,
                                                 MakeHandler in_makeHandler, AETable*& out_operand)
{
    out_operand = OperandTableAfterPassdown(in_node, in_factory);
    if (nullptr == out_operand)
    {
        return SharedPtr<DSIExtResultSet>();
    }
    auto handler = in_makeHandler(out_operand);
    if (handler.IsNull())
    {
        return SharedPtr<DSIExtResultSet>();
    }
    return handler->Passdown(in_node);
}

// A pivot or unpivot result: a new table whose columns the node's parents
// are re-pointed to.
template <class Node>
AutoPtr<AERelationalExpr> TableReplacing(Node* in_node, SharedPtr<DSIExtResultSet> in_result)
{
    AutoPtr<AETable> table(new AETable(std::move(in_result)));
    AEUpdateColumns(in_node, table.Get());
    return AsRelation(std::move(table));
}

} // namespace

AutoPtr<AERelationalExpr> AEPassdownRelation(AERelationalExpr* in_relation, DSIExtOperationHandlerFactory* in_factory)
{
    return AERelationalExprHandler(in_factory).Passdown(in_relation);
}

AERelationalExprHandler::AERelationalExprHandler(DSIExtOperationHandlerFactory* in_factory) : m_factory(in_factory)
{
    TAVRO_ASSERT(in_factory);
}

AERelationalExprHandler::~AERelationalExprHandler() = default;

AutoPtr<AERelationalExpr> AERelationalExprHandler::Passdown(AERelationalExpr* io_queryOp)
{
    TAVRO_ASSERT(io_queryOp);
    if (!m_result.IsNull())
    {
        SETHROW_LOGIC_ERROR_IN(HANDLER_SOURCE_PATH);
    }
    io_queryOp->AcceptVisitor(*this);
    return std::move(m_result);
}

void AERelationalExprHandler::SetResult(AutoPtr<AERelationalExpr> in_result)
{
    if (!m_result.IsNull())
    {
        SETHROW_LOGIC_ERROR_IN(HANDLER_SOURCE_PATH);
    }
    m_result = std::move(in_result);
}

void AERelationalExprHandler::PassdownSubQueries(AENode* in_expr, DSIExtOperationHandlerFactory* in_factory)
{
    if (nullptr == in_expr)
    {
        return;
    }
    const bool isCondition = in_expr->IsBooleanExpr();
    for (AETreeWalker walker(in_expr); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (AE_NT_VX_SUBQUERY == node->GetNodeType())
        {
            walker.SkipCurSubTree();
            AEPassdownSubQuery(in_factory).Passdown(static_cast<AEValueSubQuery*>(node->GetAsValueExpr()));
        }
        else if (isCondition && (AE_NT_RX_SUBQUERY == node->GetNodeType()))
        {
            walker.SkipCurSubTree();
            AEPassdownSubQuery(in_factory).Passdown(node->GetAsRelationalExpr()->GetAsSubQuery());
        }
    }
}

bool AERelationalExprHandler::PassdownOperands(AEBinaryRelationalExpr* in_node)
{
    if (AE_NT_RX_TABLE != in_node->GetLeftOperand()->GetNodeType())
    {
        AutoPtr<AERelationalExpr> left = AEPassdownRelation(in_node->GetLeftOperand(), m_factory);
        if (!left.IsNull())
        {
            AutoPtr<AERelationalExpr> former = in_node->TakeLeftOperand();
            in_node->SetLeftOperand(std::move(left));
        }
    }
    if (AE_NT_RX_TABLE != in_node->GetRightOperand()->GetNodeType())
    {
        AutoPtr<AERelationalExpr> right = AEPassdownRelation(in_node->GetRightOperand(), m_factory);
        if (!right.IsNull())
        {
            AutoPtr<AERelationalExpr> former = in_node->TakeRightOperand();
            in_node->SetRightOperand(std::move(right));
        }
    }
    return (AE_NT_RX_TABLE == in_node->GetLeftOperand()->GetNodeType()) &&
           (AE_NT_RX_TABLE == in_node->GetRightOperand()->GetNodeType());
}

void AERelationalExprHandler::VisitAggregate(AEAggregate* in_node)
{
    AETable* operand = nullptr;
    SharedPtr<DSIExtResultSet> result = OfferOverOperandTable(
        in_node, m_factory,
        [this](AETable* in_table) { return m_factory->CreateAggregationHandler(in_table->GetTable()); }, operand);
    if (result.IsNull())
    {
        return;
    }
    AutoPtr<AETable> table = CreateAggregateTable(in_node, std::move(result));
    AEReplaceProxyColumns(in_node, table.Get());
    SetResult(AsRelation(std::move(table)));
}

void AERelationalExprHandler::VisitCrossJoin(AECrossJoin* in_node)
{
    if (PassdownOperands(in_node))
    {
        SetResult(AEPassdownJoin(m_factory).Passdown(in_node));
    }
}

void AERelationalExprHandler::VisitDistinct(AEDistinct* in_node)
{
    AETable* operand = nullptr;
    SharedPtr<DSIExtResultSet> result = OfferOverOperandTable(
        in_node, m_factory, [this](AETable*) { return m_factory->CreateDistinctHandler(); }, operand);
    if (!result.IsNull())
    {
        SetResult(AsRelation(TableInPlaceOf(std::move(result), operand)));
    }
}

void AERelationalExprHandler::VisitExcept(AEExcept* in_node)
{
    if (PassdownOperands(in_node))
    {
        SetResult(AEPassdownExcept(m_factory).Passdown(in_node));
    }
}

void AERelationalExprHandler::VisitInsertionTable(AEInsertionTable* in_node)
{
    for (size_t row = 0; row < in_node->GetChildCount(); ++row)
    {
        PassdownSubQueries(in_node->GetChild(row), m_factory);
    }
}

void AERelationalExprHandler::VisitIntersect(AEIntersect* in_node)
{
    if (PassdownOperands(in_node))
    {
        SetResult(AEPassdownIntersect(m_factory).Passdown(in_node));
    }
}

void AERelationalExprHandler::VisitJoin(AEJoin* in_node)
{
    PassdownSubQueries(in_node->GetJoinCond(), m_factory);
    if (PassdownOperands(in_node))
    {
        SetResult(AEPassdownJoin(m_factory).Passdown(in_node));
    }
}

void AERelationalExprHandler::VisitNativeRelationalExpr(AENativeRelationalExpr* in_node)
{
    // The driver would see the marker, not the value bound at execution.
    if (in_node->HasParamsList() && HoldsDynamicParameter(in_node->GetParamList()))
    {
        return;
    }
    AutoPtr<INativeRelationalExprHandler> handler = m_factory->CreateNativeRelationalExprHandler();
    if (handler.IsNull())
    {
        return;
    }
    SharedPtr<DSIExtResultSet> result = handler->Passdown(in_node);
    if (!result.IsNull())
    {
        SetResult(AutoPtr<AERelationalExpr>(new AETable(std::move(result))));
    }
}

void AERelationalExprHandler::VisitPivot(AEPivot* in_node)
{
    AETable* operand = nullptr;
    SharedPtr<DSIExtResultSet> result = OfferOverOperandTable(
        in_node, m_factory, [this](AETable* in_table) { return m_factory->CreatePivotHandler(in_table->GetTable()); },
        operand);
    if (!result.IsNull())
    {
        SetResult(TableReplacing(in_node, std::move(result)));
    }
}

void AERelationalExprHandler::VisitProject(AEProject* in_node)
{
    PassdownSubQueries(in_node->GetProjectionList(), m_factory);
    if (!AEPassdownOperand(in_node, m_factory))
    {
        return;
    }
    AERelationalExpr* operand = in_node->GetOperand();
    AutoPtr<IProjectHandler> handler;
    switch (operand->GetNodeType())
    {
    case AE_NT_RX_TABLE:
        handler = m_factory->CreateProjectHandler(operand->GetAsTable()->GetTable());
        break;
    case AE_NT_RX_DUMMYTABLE:
        handler = m_factory->CreateProjectHandlerWithoutTable();
        break;
    default:
        SETHROW_LOGIC_ERROR_IN(HANDLER_SOURCE_PATH);
    }
    if (handler.IsNull())
    {
        return;
    }
    AutoPtr<AETable> table = handler->Passdown(in_node);
    if (!table.IsNull())
    {
        SetResult(AsRelation(std::move(table)));
    }
}

void AERelationalExprHandler::VisitSelect(AESelect* in_node)
{
    PassdownSubQueries(in_node->GetSelectCond(), m_factory);
    AETable* operand = OperandTableAfterPassdown(in_node, m_factory);
    if (nullptr == operand)
    {
        return;
    }
    AutoPtr<IBooleanExprHandler> handler = m_factory->CreateFilterHandler(operand->GetTable());
    if (handler.IsNull())
    {
        return;
    }
    AutoPtr<AEBooleanExpr> condition = in_node->TakeSelectCond();
    SharedPtr<DSIExtResultSet> result = AEPassdownFilter(handler.Get()).Passdown(condition);
    if (!result.IsNull())
    {
        operand->SetTable(std::move(result));
    }
    if (condition.IsNull())
    {
        // Nothing is left for the engine to filter: the table alone stands.
        SetResult(in_node->TakeOperand());
        return;
    }
    in_node->SetSelectCond(std::move(condition));
}

AutoPtr<AETable> AERelationalExprHandler::PassdownSortedTable(AESort* in_node)
{
    AETable* operand = OperandTableAfterPassdown(in_node, m_factory);
    if (nullptr == operand)
    {
        return AutoPtr<AETable>();
    }
    AutoPtr<ISortHandler> handler = m_factory->CreateSortHandler(operand->GetTable());
    if (handler.IsNull())
    {
        return AutoPtr<AETable>();
    }
    int32_t status = -1;
    const uint16_t keysTaken = handler->Passdown(in_node, status);
    // Keys taken in part still leave the engine to sort everything.
    if ((keysTaken != in_node->GetSortSpecs().size()) || (1 == status))
    {
        return AutoPtr<AETable>();
    }
    SharedPtr<DSIExtResultSet> result = handler->GetResult();
    if (result.IsNull())
    {
        return AutoPtr<AETable>();
    }
    SESortInfo sortInfo;
    sortInfo.m_sortCode = status;
    sortInfo.m_sortSpecs = in_node->GetSortSpecs();
    AutoPtr<AETable> table(new AETable(std::move(result), nullptr, std::move(sortInfo)));
    table->SetCorName(operand->GetCorName());
    CopyOperandNames(operand, table.Get());
    return table;
}

void AERelationalExprHandler::VisitSort(AESort* in_node)
{
    AutoPtr<AETable> table = PassdownSortedTable(in_node);
    if (!table.IsNull())
    {
        SetResult(AsRelation(std::move(table)));
    }
}

void AERelationalExprHandler::VisitSubQuery(AESubQuery* in_node)
{
    const bool isDerivedTable = in_node->IsInFromClause() || in_node->IsInPivotClause() || in_node->IsInUnpivotClause();
    if (!isDerivedTable || in_node->IsCorrelated())
    {
        return;
    }
    AETable* operand = OperandTableAfterPassdown(in_node, m_factory);
    if (nullptr == operand)
    {
        return;
    }
    operand->OverrideCorrelationSpec(in_node);
    AEUpdateColumns(in_node, operand);
    SetResult(in_node->TakeOperand());
}

void AERelationalExprHandler::VisitTable(AETable*) {}

void AERelationalExprHandler::VisitTableConstructor(AETableConstructor*) {}

void AERelationalExprHandler::VisitTop(AETop* in_node)
{
    AETable* operand = nullptr;
    SharedPtr<DSIExtResultSet> result = OfferOverOperandTable(
        in_node, m_factory, [this](AETable* in_table) { return m_factory->CreateTopHandler(in_table->GetTable()); },
        operand);
    if (!result.IsNull())
    {
        SetResult(AsRelation(TableInPlaceOf(std::move(result), operand)));
    }
}

void AERelationalExprHandler::VisitTopNSort(AETopNSort* in_node)
{
    AutoPtr<AETable> sorted = PassdownSortedTable(in_node);
    if (sorted.IsNull())
    {
        return;
    }
    // The TOP gets copies of the values: the sort keeps its own, so that a
    // sort left in place by a caller still owns attached values.
    AutoPtr<AERelationalExpr> sortedRelation = AsRelation(std::move(sorted));
    SharedPtr<AEValueExpr> topValue = AEOperandHolders::CloneInto(in_node->GetTopValueExprSharedPtr());
    AutoPtr<AETop> top(nullptr == in_node->GetSkipValueExpr()
                           ? new AETop(std::move(sortedRelation), std::move(topValue), in_node->IsPercent())
                           : new AETop(std::move(sortedRelation),
                                       AEOperandHolders::CloneInto(in_node->GetSkipValueExprSharedPtr()),
                                       std::move(topValue)));
    VisitTop(top.Get());
    // A declined TOP still stands over the driver's sorted rows.
    if (m_result.IsNull())
    {
        SetResult(AsRelation(std::move(top)));
    }
}

void AERelationalExprHandler::VisitUnion(AEUnion* in_node)
{
    if (PassdownOperands(in_node))
    {
        SetResult(AEPassdownUnion(m_factory).Passdown(in_node));
    }
}

void AERelationalExprHandler::VisitUnpivot(AEUnpivot* in_node)
{
    AETable* operand = nullptr;
    SharedPtr<DSIExtResultSet> result = OfferOverOperandTable(
        in_node, m_factory, [this](AETable* in_table) { return m_factory->CreateUnpivotHandler(in_table->GetTable()); },
        operand);
    if (!result.IsNull())
    {
        SetResult(TableReplacing(in_node, std::move(result)));
    }
}

void AERelationalExprHandler::DefaultVisit(AENode*)
{
    SETHROW_INVALID_OPR_IN("AERelationalExprHandler::DefaultVisit", HANDLER_SOURCE_PATH);
}

} // namespace SQLEngine
} // namespace Tavro
