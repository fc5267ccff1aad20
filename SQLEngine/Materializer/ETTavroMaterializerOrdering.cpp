// The relational operations of the engine's materializer that rest on row
// order (ORDER BY, DISTINCT, UNION, TOP) and on grouping. Every sort is
// negotiated twice: upwards, when its order begins with the one its parent
// asked for, the parent is told that order is delivered; downwards, it is
// offered to the operand, and no sort is built when a sort below already
// delivers it.
#include "SQLEngine/Materializer/ETTavroMaterializer.h"

#include "DSI/DSIResultSetColumns.h"
#include "DSI/IColumn.h"
#include "SQLEngine/AETree/AESort.h"
#include "SQLEngine/AETree/AETopNSort.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Relational/AEDistinct.h"
#include "SQLEngine/AETree/Relational/AESetOperation.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Relational/ETAggregation.h"
#include "SQLEngine/ETree/Relational/ETDistinctMove.h"
#include "SQLEngine/ETree/Relational/ETSort.h"
#include "SQLEngine/ETree/Relational/ETTop.h"
#include "SQLEngine/ETree/Relational/ETUnionAll.h"
#include "SQLEngine/Materializer/ETAggregateMaterializer.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/Materializer/ETPushDownContainer.h"
#include "SQLEngine/Materializer/ETPushDownSort.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

#include <set>
#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "Materializer/ETTavroMaterializer";

bool HasDuplicateSortKeys(const std::vector<SESortSpec>& in_sortSpecs)
{
    std::set<uint16_t> columns;
    for (const SESortSpec& key : in_sortSpecs)
    {
        if (!columns.insert(key.m_column).second)
        {
            return true;
        }
    }
    return false;
}

// Whether in_prefix has at most as many keys as in_order and equals its
// beginning key by key.
bool IsPrefixOf(const std::vector<SESortSpec>& in_prefix, const std::vector<SESortSpec>& in_order)
{
    return (in_prefix.size() <= in_order.size()) && std::equal(in_prefix.begin(), in_prefix.end(), in_order.begin());
}

// Tells the parent its order is delivered when in_delivered begins with it.
void TellParentWhenDelivered(IPushDownContainer* in_parent, const std::vector<SESortSpec>& in_delivered)
{
    if ((nullptr != in_parent) && (nullptr != in_parent->GetSort()) &&
        IsPrefixOf(in_parent->GetSort()->GetSortSpecs(), in_delivered))
    {
        in_parent->GetSort()->SetPushedDownSort(in_delivered);
    }
}

Support::AutoPtr<ETUnionAll> MaterializerUnionHelper(ETMaterializer* in_materializer, IPushDownContainer* in_parent,
                                                     AEUnion* in_union)
{
    // Neither the parent's filters nor its sort pass into a UNION's operands.
    ETPushDownContainer leftContainer(in_parent);
    ETPushDownContainer rightContainer(in_parent);
    Support::AutoPtr<ETRelationalExpr> left =
        in_materializer->MaterializeRelationalExpr(in_union->GetLeftOperand(), &leftContainer);
    Support::AutoPtr<ETRelationalExpr> right =
        in_materializer->MaterializeRelationalExpr(in_union->GetRightOperand(), &rightContainer);
    std::vector<Support::SqlTypeMetadata*> types;
    for (uint16_t column = 0; column < in_union->GetColumnCount(); ++column)
    {
        types.push_back(in_union->GetColumn(column)->GetMetadata());
    }
    Support::IWarningListener* listener = in_materializer->GetExecutorContext()->GetWarningListener();
    ETMaterializerUtils::AddConversionNode(types, in_union->GetLeftOperand(), left, listener, false);
    ETMaterializerUtils::AddConversionNode(types, in_union->GetRightOperand(), right, listener, false);
    return Support::AutoPtr<ETUnionAll>(new ETUnionAll(
        std::move(left), std::move(right), Support::AutoPtr<DSI::IColumns>(in_union->CreateResultSetColumns().Detach())));
}

void RegisterForCacheInvalidation(const ETPushDownContainer& in_container, ETSort& io_sort)
{
    for (AERelationalExpr* curr : in_container.GetSubTreeDependencies())
    {
        TAVRO_ASSERT(curr);
        ETRelationalExpr* currMaterialized = curr->GetMaterializedExpr();
        TAVRO_ASSERT(currMaterialized);
        currMaterialized->RegisterCacheInvalidationListener(&io_sort);
    }
}

Support::AutoPtr<ETRelationalExpr> MaterializeSortHelper(ETMaterializer* in_materializer, IPushDownContainer* in_parent,
                                                         AERelationalExpr* in_relationToSort,
                                                         std::vector<SESortSpec>& io_sortSpecs,
                                                         uint16_t in_selectColumnCount, bool in_isUnion)
{
    const bool isOrderEmpty = io_sortSpecs.empty();
    DeduplicateSortSpecs(io_sortSpecs);
    ETPushDownContainer container(in_parent);
    if (nullptr != in_parent)
    {
        const std::vector<IPushDownFilter*>& filters = in_parent->GetFilters();
        container.AddFilters(filters.begin(), filters.end());
        if (nullptr != in_parent->GetSort())
        {
            const std::vector<SESortSpec>& parentSortSpecs = in_parent->GetSort()->GetSortSpecs();
            TAVRO_ASSERT(!HasDuplicateSortKeys(parentSortSpecs));
            // The parent's longer order sorts this relation's keys as well.
            if (IsPrefixOf(io_sortSpecs, parentSortSpecs))
            {
                io_sortSpecs = parentSortSpecs;
            }
        }
    }
    if (isOrderEmpty)
    {
        for (uint16_t column = 0; column < in_relationToSort->GetColumnCount(); ++column)
        {
            io_sortSpecs.push_back(SESortSpec(column, true));
        }
        DeduplicateSortSpecs(io_sortSpecs);
    }
    ETPushDownSort sort(io_sortSpecs, false, false);
    container.SetSort(&sort);
    Support::AutoPtr<ETRelationalExpr> operand;
    if (in_isUnion)
    {
        TAVRO_ASSERT(AE_NT_RX_UNION == in_relationToSort->GetNodeType());
        AEUnion* unionNode = static_cast<AEUnion*>(in_relationToSort);
        Support::AutoPtr<ETUnionAll> unionAll = MaterializerUnionHelper(in_materializer, &container, unionNode);
        unionNode->SetMaterializedExpr(unionAll.Get());
        operand.Attach(unionAll.Detach());
    }
    else
    {
        operand = in_materializer->MaterializeRelationalExpr(in_relationToSort, &container);
    }
    if (sort.WasFullyPushedDown())
    {
        TellParentWhenDelivered(in_parent, *sort.GetPushedDownSort());
        return operand;
    }
    TellParentWhenDelivered(in_parent, io_sortSpecs);
    DSIExtExecutorContext* context = in_materializer->GetExecutorContext();
    Support::AutoPtr<ETSort> result(new ETSort(
        *context->GetMemoryContext(), std::move(operand),
        Support::AutoPtr<DSI::IColumns>(in_relationToSort->CreateResultSetColumns().Detach()), io_sortSpecs,
        in_selectColumnCount, context->IsCanceled(), context->GetDataEngineContext()));
    RegisterForCacheInvalidation(container, *result);
    return Support::AutoPtr<ETRelationalExpr>(result.Detach());
}

Support::SharedPtr<ETValueExpr> MaterializeConvertedBound(ETMaterializer* in_materializer, AEValueExpr* in_bound,
                                                          int16_t in_sqlType)
{
    Support::AutoPtr<Support::SqlTypeMetadata> type =
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            in_sqlType, false);
    Support::SharedPtr<ETValueExpr> bound = in_materializer->MaterializeValueExpr(in_bound);
    ETMaterializerUtils::AddConversionNode(in_bound, type.Get(), bound,
                                           in_materializer->GetExecutorContext()->GetWarningListener(), false);
    return bound;
}

Support::AutoPtr<ETTop> MaterializeTopHelper(ETMaterializer* in_materializer, IPushDownContainer* in_parent,
                                             AERelationalExpr* in_operand, AEValueExpr* in_skip, AEValueExpr* in_count,
                                             bool in_isPercent, const std::vector<SESortSpec>* in_sortSpecs,
                                             uint16_t in_selectColumnCount)
{
    // A filter above a TOP must see the rows the TOP kept: none passes below.
    ETPushDownContainer container(in_parent);
    if ((nullptr == in_sortSpecs) && (nullptr != in_parent) && (nullptr != in_parent->GetSort()))
    {
        container.SetSort(in_parent->GetSort());
    }
    Support::AutoPtr<ETRelationalExpr> operand;
    if (nullptr != in_sortSpecs)
    {
        std::vector<SESortSpec> order = *in_sortSpecs;
        operand = MaterializeSortHelper(in_materializer, &container, in_operand, order, in_selectColumnCount, false);
    }
    else
    {
        operand = in_materializer->MaterializeRelationalExpr(in_operand, &container);
    }
    Support::SharedPtr<ETValueExpr> count =
        MaterializeConvertedBound(in_materializer, in_count, in_isPercent ? SQL_DOUBLE : SQL_BIGINT);
    DSI::IStatement& statement = in_materializer->GetExecutorContext()->GetDataEngineContext()->GetStatement();
    if (nullptr != in_skip)
    {
        Support::SharedPtr<ETValueExpr> skip = MaterializeConvertedBound(in_materializer, in_skip, SQL_BIGINT);
        return Support::AutoPtr<ETTop>(new ETTop(statement, std::move(operand), std::move(skip), std::move(count)));
    }
    return Support::AutoPtr<ETTop>(new ETTop(statement, std::move(operand), std::move(count), in_isPercent));
}

// The distinct operator over an operand sorted on all of its columns, in the
// order the sort settled on.
Support::AutoPtr<ETRelationalExpr> NewDistinctMove(ETMaterializer* in_materializer, AERelationalExpr& in_node,
                                                   Support::AutoPtr<ETRelationalExpr> in_operand,
                                                   const std::vector<SESortSpec>& in_order, const char* in_operation)
{
    if (in_order.size() != in_node.GetColumnCount())
    {
        SETHROW_INVALID_OPR_IN(in_operation, SOURCE_PATH);
    }
    std::vector<uint16_t> columns;
    columns.reserve(in_order.size());
    for (const SESortSpec& key : in_order)
    {
        columns.push_back(key.m_column);
    }
    Support::AutoPtr<ETRelationalExpr> result(new ETDistinctMove(
        std::move(in_operand), Support::AutoPtr<DSI::IColumns>(in_node.CreateResultSetColumns(columns).Detach()),
        columns, in_materializer->GetExecutorContext()->GetDataEngineContext(), false));
    in_node.SetMaterializedExpr(result.Get());
    return result;
}

} // namespace

void DeduplicateSortSpecs(std::vector<SESortSpec>& io_sortSpecs)
{
    std::set<uint16_t> seen;
    std::vector<SESortSpec> kept;
    kept.reserve(io_sortSpecs.size());
    for (const SESortSpec& key : io_sortSpecs)
    {
        if (seen.insert(key.m_column).second)
        {
            kept.push_back(key);
        }
    }
    io_sortSpecs.swap(kept);
}

Support::AutoPtr<ETRelationalExpr> ETTavroMaterializer::MaterializeSort(AESort* in_node,
                                                                        IPushDownContainer* in_pushDownContainer)
{
    TAVRO_ASSERT(in_node);
    std::vector<SESortSpec> order = in_node->GetSortSpecs();
    Support::AutoPtr<ETRelationalExpr> result = MaterializeSortHelper(
        this, in_pushDownContainer, in_node->GetOperand(), order, in_node->GetRestrictedColumnCount(), false);
    in_node->SetMaterializedExpr(result.Get());
    return result;
}

Support::AutoPtr<ETRelationalExpr> ETTavroMaterializer::MaterializeDistinct(AEDistinct* in_node,
                                                                            IPushDownContainer* in_pushDownContainer)
{
    TAVRO_ASSERT(in_node);
    std::vector<SESortSpec> order;
    Support::AutoPtr<ETRelationalExpr> operand =
        MaterializeSortHelper(this, in_pushDownContainer, in_node->GetOperand(), order, 0, false);
    return NewDistinctMove(this, *in_node, std::move(operand), order, "MaterializeDistinct");
}

Support::AutoPtr<ETRelationalExpr> ETTavroMaterializer::MaterializeUnion(AEUnion* in_node,
                                                                         IPushDownContainer* in_pushDownContainer)
{
    TAVRO_ASSERT(in_node);
    if (in_node->IsAllOptPresent())
    {
        Support::AutoPtr<ETRelationalExpr> result(MaterializerUnionHelper(this, in_pushDownContainer, in_node).Detach());
        in_node->SetMaterializedExpr(result.Get());
        return result;
    }
    // Without ALL: the rows of both sorted on every column, each kept once.
    std::vector<SESortSpec> order;
    Support::AutoPtr<ETRelationalExpr> operand =
        MaterializeSortHelper(this, in_pushDownContainer, in_node, order, 0, true);
    return NewDistinctMove(this, *in_node, std::move(operand), order, "MaterializeUnion");
}

Support::AutoPtr<ETRelationalExpr> ETTavroMaterializer::MaterializeTop(AETop* in_node,
                                                                       IPushDownContainer* in_pushDownContainer)
{
    TAVRO_ASSERT(in_node);
    Support::AutoPtr<ETRelationalExpr> result(
        MaterializeTopHelper(this, in_pushDownContainer, in_node->GetOperand(), in_node->GetSkipValueExpr(),
                             in_node->GetTopValueExpr(), in_node->IsPercent(), nullptr, 0)
            .Detach());
    in_node->SetMaterializedExpr(result.Get());
    return result;
}

Support::AutoPtr<ETRelationalExpr> ETTavroMaterializer::MaterializeTopNSort(AETopNSort* in_node,
                                                                            IPushDownContainer* in_pushDownContainer)
{
    TAVRO_ASSERT(in_node);
    Support::AutoPtr<ETRelationalExpr> result(
        MaterializeTopHelper(this, in_pushDownContainer, in_node->GetOperand(), in_node->GetSkipValueExpr(),
                             in_node->GetTopValueExpr(), in_node->IsPercent(), &in_node->GetSortSpecs(),
                             in_node->GetRestrictedColumnCount())
            .Detach());
    in_node->SetMaterializedExpr(result.Get());
    return result;
}

Support::AutoPtr<ETRelationalExpr> ETTavroMaterializer::MaterializeAggregate(AEAggregate* in_node,
                                                                             IPushDownContainer* in_pushDownContainer)
{
    TAVRO_ASSERT(in_node);
    return Support::AutoPtr<ETRelationalExpr>(
        ETAggregateMaterializer(this, in_pushDownContainer).Materialize(in_node).Detach());
}

} // namespace SQLEngine
} // namespace Tavro
