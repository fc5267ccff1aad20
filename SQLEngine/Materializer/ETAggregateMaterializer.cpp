/*
 * Turns a logical aggregate into an executable aggregation. With a grouping list, the input is
 * rewritten as a projection of the expressions the aggregation reads, sorted on the grouping
 * columns, and wrapped in a distinct move that is given the aggregation's row listener. Without
 * one, the operand and the aggregation list are materialized as they stand. The rewrite alters the
 * logical tree in place, so a node that comes back is recognized and not rewritten twice. Proxy
 * columns link the list to its input and are bound again as that input takes shape.
 */
#include "SQLEngine/Materializer/ETAggregateMaterializer.h"

#include "DSI/DSIResultSetColumns.h"
#include "DSI/IColumn.h"
#include "DSI/TemporaryTable/RowProperties.h"
#include "SQLEngine/AEOptimizer/AERelationalExprHandler.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/AESort.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Relational/ETAggregation.h"
#include "SQLEngine/ETree/Relational/ETDistinctMove.h"
#include "SQLEngine/ETree/Relational/ETSort.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/Materializer/ETPushDownContainer.h"
#include "SQLEngine/SESqlEngineException.h"
#include "SQLEngine/SEColumnNumbers.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <optional>
#include <utility>
#include <vector>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "Materializer/ETAggregateMaterializer.cpp";

Support::SharedPtr<AEProxyColumn>
CreateProxyExpr(AEValueList* io_projList, Support::SharedPtr<AEValueExpr> in_valueExpr, AEQueryScope* in_queryScope)
{
    TAVRO_ASSERT(io_projList);
    TAVRO_ASSERT(!in_valueExpr.IsNull());
    TAVRO_ASSERT(in_queryScope);
    // The list and the proxy share the expression, so it is moved only at its second use. The
    // index AddNode returns becomes the proxy's column number and must fit in 16 bits.
    const size_t index = io_projList->AddNode(in_valueExpr);
    TAVRO_ASSERT(index <= SE_MAX_COLUMN_NUMBER);
    return Support::SharedPtr<AEProxyColumn>(
        new AEProxyColumn(std::move(in_valueExpr), in_queryScope, nullptr, static_cast<uint16_t>(index)));
}

// The expressions the aggregate's input delivers per row, each replaced in
// the aggregation list (or as an aggregate's argument) by a proxy for its
// column. COUNT(*) and aggregates over constants read no column and stay.
Support::AutoPtr<AEValueList> CreateProjListFromAggrList(AEValueList* io_aggrList, AEQueryScope* in_groupQs)
{
    TAVRO_ASSERT(io_aggrList);
    TAVRO_ASSERT(in_groupQs);
    // For a list of a, SUM(b), COUNT(*) grouped by a, the projection becomes a, b and the list
    // becomes proxy 0, SUM(proxy 1), COUNT(*).
    Support::AutoPtr<AEValueList> projection(new AEValueList());
    for (size_t index = 0; index < io_aggrList->GetChildCount(); ++index)
    {
        AEValueExpr* expr = io_aggrList->GetChild(index);
        TAVRO_ASSERT(expr);
        const AENodeType type = expr->GetNodeType();
        if (AE_NT_VX_COUNTSTAR == type)
        {
            continue;
        }
        if (AE_NT_VX_AGGR_FN == type)
        {
            if (nullptr != AESemantics::FindUniqueQueryScope(expr, true))
            {
                AEAggrFunction* function = expr->GetAsAggrFunction();
                // The function itself stays in the list, as it is computed above the input; only
                // its argument moves down into the projection.
                Support::SharedPtr<AEValueExpr> argument = function->TakeOperand();
                function->SetOperand(CreateProxyExpr(projection.Get(), std::move(argument), in_groupQs));
            }
            continue;
        }
        TAVRO_ASSERT(AESemantics::FindUniqueQueryScope(expr, true) == in_groupQs);
        // This reference lets the projection and the proxy share the expression once ReplaceNode
        // takes it out of the aggregation list.
        Support::SharedPtr<AEValueExpr> item(expr);
        io_aggrList->ReplaceNode(index, CreateProxyExpr(projection.Get(), item, in_groupQs));
    }
    return projection;
}

// The first item of a grouped aggregation list is a grouping expression, so
// once rewritten it is a proxy bound to the aggregate's operand.
bool IsInputRewritten(AEAggregate& in_node)
{
    AEValueList* list = in_node.GetAggregationList();
    if ((nullptr == list) || (0 == list->GetChildCount()))
    {
        return false;
    }
    AEValueExpr* first = list->GetChild(0);
    // Being a proxy is not enough, as it could refer to some other relation; it must be bound to
    // this node's present operand.
    return (AE_NT_VX_PROXYCOLUMN == first->GetNodeType()) &&
           (first->GetAsProxyColumn()->GetRelationalExpr() == in_node.GetOperand());
}

// Relies on the aggregation list starting with the grouping expressions, which makes them the
// first columns of the projection. Three grouping expressions give columns 0, 1 and 2.
std::vector<uint16_t> GroupingColumns(AEAggregate& in_node)
{
    const size_t count = in_node.GetGroupingList()->GetChildCount();
    TAVRO_ASSERT(count <= SE_MAX_COLUMN_NUMBER);
    std::vector<uint16_t> columns;
    columns.reserve(count);
    for (uint16_t column = 0; column < count; ++column)
    {
        columns.push_back(column);
    }
    return columns;
}

bool HasNoLongData(DSI::DSIResultSetColumns& in_columns)
{
    for (uint16_t column = 0; column < in_columns.GetColumnCount(); ++column)
    {
        // A single long data column is enough to answer false.
        if (DSI::RowProperties::IsLongData(*in_columns.GetColumn(column)->GetMetadata()))
        {
            return false;
        }
    }
    return true;
}

// Rows that repeat byte for byte in every column of the grouping sort fall
// into one group and give every aggregate the same values: the sort keeps one
// of each with its count (the distinct move reports it that many times), and
// a GROUP BY of few groups sorts as many rows as it has groups. A sort that
// was passed down to the operand, or that hides columns, stays as it is.
std::optional<uint16_t> FoldRepeatedRows(AERelationalExpr& in_operand, ETRelationalExpr& io_input)
{
    if ((AE_NT_SORT != in_operand.GetNodeType()) || (ET_NT_RX_SORT != io_input.GetNodeType()))
    {
        return std::nullopt;
    }
    // The node type test above is what makes this cast valid.
    ETSort& sort = static_cast<ETSort&>(io_input);
    if (!sort.CanFoldRepeatedRows())
    {
        return std::nullopt;
    }
    sort.FoldRepeatedRows();
    return sort.GetRepeatColumn();
}

// Leaves the aggregate over a sort, over a projection, over the former operand. A grouping count
// of 2 gives sort keys on projection columns 0 and 1, which brings the rows of a group together.
void RewriteIntoSortedProjection(AEAggregate& io_node, uint16_t in_groupingCount)
{
    Support::AutoPtr<AEValueList> projection =
        CreateProjListFromAggrList(io_node.GetAggregationList(), io_node.GetQueryScope());
    // TakeOperand leaves the aggregate without its operand until SetOperand below, so nothing in
    // between may read it.
    Support::AutoPtr<AERelationalExpr> project(new AEProject(io_node.TakeOperand(), std::move(projection)));
    Support::AutoPtr<std::vector<SESortSpec>> keys(new std::vector<SESortSpec>());
    for (uint16_t column = 0; column < in_groupingCount; ++column)
    {
        keys->push_back(SESortSpec(column, true));
    }
    io_node.SetOperand(Support::AutoPtr<AERelationalExpr>(new AESort(std::move(project), std::move(keys), 0)));
}

} // namespace

ETAggregateMaterializer::ETAggregateMaterializer(ETMaterializer* in_materializer,
                                                 IPushDownContainer* in_pushDownContainer)
    : m_materializer(in_materializer), m_pushDownContainer(in_pushDownContainer)
{
    // Both the grouped and the ungrouped path go through the materializer, so a null one is
    // refused at once.
    if (nullptr == m_materializer)
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
}

Support::AutoPtr<ETAggregation> ETAggregateMaterializer::Materialize(AEAggregate* in_node)
{
    TAVRO_ASSERT(in_node);
    DSIExtExecutorContext* context = m_materializer->GetExecutorContext();
    AEValueList* aeAggrList = in_node->GetAggregationList();
    Support::AutoPtr<ETAggregation> result;
    if (in_node->HasGroupingList())
    {
        Support::AutoPtr<ETDistinctMove> input = MaterializeAggrInput(in_node);
        TAVRO_ASSERT(aeAggrList);
        // Binds the proxies to the distinct move, whose rows the aggregation reads. This must be
        // done before the list is materialized from them.
        ETMaterializerUtils::UpdateProxyColRefs(aeAggrList, input.Get(), in_node->GetQueryScope());
        Support::AutoPtr<ETValueList> list = DoMaterialize(aeAggrList);
        // Kept because Detach hands the distinct move to the aggregation, while the listener it
        // needs exists only once the aggregation is built.
        ETDistinctMove* distinct = input.Get();
        result.Attach(new ETAggregation(Support::AutoPtr<ETRelationalExpr>(input.Detach()), std::move(list), aeAggrList,
                                        context->IsCanceled(), true));
        distinct->SetRowListener(result->GetRowListener());
    }
    else
    {
        Support::AutoPtr<ETRelationalExpr> input = DoMaterialize(in_node->GetOperand());
        Support::AutoPtr<ETValueList> list = DoMaterialize(aeAggrList);
        result.Attach(new ETAggregation(std::move(input), std::move(list), aeAggrList, context->IsCanceled(), false));
    }
    // The node is given a plain pointer; ownership goes to the caller with the returned result.
    in_node->SetMaterializedExpr(result.Get());
    return result;
}

Support::AutoPtr<ETDistinctMove> ETAggregateMaterializer::MaterializeAggrInput(AEAggregate* in_node)
{
    TAVRO_ASSERT(in_node);
    TAVRO_ASSERT(in_node->GetGroupingList()->GetChildCount() <= SE_MAX_COLUMN_NUMBER);
    const std::vector<uint16_t> grouping = GroupingColumns(*in_node);
    // This and the operand type are read before the rewrite, which puts a sort in the operand's
    // place. Read later, the type could no longer be AE_NT_RX_TABLE.
    const bool isRewritten = IsInputRewritten(*in_node);
    const AENodeType entryOperandType = in_node->GetOperand()->GetNodeType();
    if (!isRewritten)
    {
        RewriteIntoSortedProjection(*in_node, static_cast<uint16_t>(grouping.size()));
    }
    DSIExtExecutorContext* execContext = m_materializer->GetExecutorContext();
    TAVRO_ASSERT(execContext);
    DSIExtDataEngineContext* context = execContext->GetDataEngineContext();
    TAVRO_ASSERT(context);
    const bool isGuaranteedNoLOB = HasNoLongData(*in_node->GetOperand()->CreateResultSetColumns(grouping));
    // Passing the sorted projection down is tried only right after a rewrite, over an operand that
    // was a plain table, and with no long data. A null result keeps the sort and projection in the
    // tree.
    if (!isRewritten && isGuaranteedNoLOB && (nullptr != execContext->GetOperationHandlerFactory()) &&
        (AE_NT_RX_TABLE == entryOperandType))
    {
        Support::AutoPtr<AERelationalExpr> table =
            AERelationalExprHandler(execContext->GetOperationHandlerFactory()).Passdown(in_node->GetOperand());
        if (!table.IsNull())
        {
            in_node->ReplaceOperand(std::move(table));
        }
    }
    // Fetched afresh, since the rewrite and the passdown can both have replaced the operand.
    AERelationalExpr* operand = in_node->GetOperand();
    Support::AutoPtr<ETRelationalExpr> input = DoMaterialize(operand);
    if (!isRewritten)
    {
        // Binds the new proxies to the final operand, the link that IsInputRewritten looks for if
        // the node is materialized again.
        ETMaterializerUtils::UpdateProxyColRefs(in_node->GetAggregationList(), operand, in_node->GetQueryScope());
    }
    // Must come before the distinct move is built, because the input is moved into it.
    const std::optional<uint16_t> repeatColumn = FoldRepeatedRows(*operand, *input);
    Support::AutoPtr<DSI::DSIResultSetColumns> columns = operand->CreateResultSetColumns(grouping);
    Support::AutoPtr<ETDistinctMove> distinct(new ETDistinctMove(
        std::move(input), Support::AutoPtr<DSI::IColumns>(columns.Detach()), grouping, context, isGuaranteedNoLOB));
    // Without the repeat column, a folded row would count once. Three equal rows kept as one must
    // still add 3 to COUNT(*).
    if (repeatColumn.has_value())
    {
        distinct->SetRepeatColumn(*repeatColumn);
    }
    return distinct;
}

Support::AutoPtr<ETValueList> ETAggregateMaterializer::DoMaterialize(AEValueList* in_node)
{
    TAVRO_ASSERT(in_node);
    return m_materializer->MaterializeValueList(in_node);
}

Support::AutoPtr<ETRelationalExpr> ETAggregateMaterializer::DoMaterialize(AERelationalExpr* in_node)
{
    TAVRO_ASSERT(in_node);
    // Each operand gets its own container on top of the outer one. It lives on the stack, so its
    // address must not be kept after this call.
    ETPushDownContainer container(m_pushDownContainer);
    return m_materializer->MaterializeRelationalExpr(in_node, &container);
}

} // namespace SQLEngine
} // namespace Tavro
