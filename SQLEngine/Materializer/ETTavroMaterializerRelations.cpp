// The relational operations of the engine's materializer that do not rest
// on ordering or aggregation; joins are built by the join materializer.
#include "SQLEngine/Materializer/ETTavroMaterializer.h"

#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AEDummyTable.h"
#include "SQLEngine/AETree/Relational/AEInsertionTable.h"
#include "SQLEngine/AETree/Relational/AENativeRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AESetOperation.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Relational/AETableConstructor.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/Relational/ETDummyTable.h"
#include "SQLEngine/ETree/Relational/ETNativeRelationalExpr.h"
#include "SQLEngine/ETree/Relational/ETProcedure.h"
#include "SQLEngine/ETree/Relational/ETProject.h"
#include "SQLEngine/ETree/Relational/ETRelationalCache.h"
#include "SQLEngine/ETree/Relational/ETRelationalConvert.h"
#include "SQLEngine/ETree/Relational/ETSelect.h"
#include "SQLEngine/ETree/Relational/ETSubQuery.h"
#include "SQLEngine/ETree/Relational/ETTableConstructor.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "SQLEngine/Materializer/ETJoinMaterializer.h"
#include "SQLEngine/Materializer/ETMaterializerContext.h"
#include "SQLEngine/Materializer/ETMaterializerSettings.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/Materializer/ETValueSetMaterializer.h"
#include "SQLEngine/Materializer/ETPushDownContainer.h"
#include "SQLEngine/Materializer/IPushDownFilter.h"
#include "SQLEngine/Materializer/IPushDownSort.h"
#include "SQLEngine/Materializer/ETTableMaterializer.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <set>
#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

Support::AutoPtr<ETTableConstructor> NewTableConstructor(const AEQueryOperation& in_node)
{
    return Support::AutoPtr<ETTableConstructor>(
        new ETTableConstructor(Support::AutoPtr<DSI::IColumns>(in_node.CreateResultSetColumns().Detach())));
}

// A projection over a join reads the join's row: its direct column
// references move from the operand they named to the join, at the offset
// where that operand's columns begin. References nested in expressions are
// left as they are.
void RebindColumnsToJoin(AEProject& in_project, ETProject& io_project)
{
    AERelationalExpr* join = in_project.GetOperand();
    ETRelationalExpr* joinNode = join->GetMaterializedExpr();
    ETValueList* items = io_project.GetProjectList();
    for (size_t index = 0; index < items->GetChildCount(); ++index)
    {
        ETValueExpr* item = items->GetNode(index);
        if (ET_NT_VX_COLUMN_REF != item->GetNodeType())
        {
            continue;
        }
        ETColumnRef* reference = item->GetAsColumnRef();
        uint16_t offset = 0;
        if (ETMaterializerUtils::GetColumnOffset(join, reference->GetRelationalExpr(), offset))
        {
            reference->Rebind(joinNode, static_cast<uint16_t>(offset + reference->GetColumnNumber()));
        }
    }
}

// The conjuncts of the container's filters that nobody below took.
std::set<AEBooleanExpr*> UnpushedConjuncts(const ETPushDownContainer& in_container)
{
    std::set<AEBooleanExpr*> conjuncts;
    for (IPushDownFilter* filter : in_container.GetFilters())
    {
        if (!filter->WasPushedDown())
        {
            conjuncts.insert(filter->GetFilter());
        }
    }
    return conjuncts;
}

} // namespace

Support::AutoPtr<ETRelationalExpr> ETTavroMaterializer::MaterializeDummyTable(AEDummyTable* in_node,
                                                                              IPushDownContainer*)
{
    TAVRO_ASSERT(in_node);
    return Support::AutoPtr<ETRelationalExpr>(new ETDummyTable());
}

// The engine evaluates neither set operation: the optimizer hands them to
// the data source, or the statement fails here.
Support::AutoPtr<ETRelationalExpr> ETTavroMaterializer::MaterializeExcept(AEExcept* in_node, IPushDownContainer*)
{
    TAVRO_ASSERT(in_node);
    SETHROW(SE_ERR_SET_OPERATION_NOT_SUPPORTED, Support::tavro_wstring("EXCEPT"));
}

Support::AutoPtr<ETRelationalExpr> ETTavroMaterializer::MaterializeIntersect(AEIntersect* in_node, IPushDownContainer*)
{
    TAVRO_ASSERT(in_node);
    SETHROW(SE_ERR_SET_OPERATION_NOT_SUPPORTED, Support::tavro_wstring("INTERSECT"));
}

Support::AutoPtr<ETRelationalExpr> ETTavroMaterializer::MaterializeTable(AETable* in_node,
                                                                         IPushDownContainer* in_pushDownContainer)
{
    TAVRO_ASSERT(in_node);
    return ETTableMaterializer(this).Materialize(in_node, in_pushDownContainer);
}

Support::AutoPtr<ETRelationalExpr> ETTavroMaterializer::MaterializeCrossJoin(AECrossJoin* in_node,
                                                                             IPushDownContainer* in_pushDownContainer)
{
    TAVRO_ASSERT(in_node);
    return ETJoinMaterializer(this).MaterializeCrossJoin(in_node, in_pushDownContainer);
}

Support::AutoPtr<ETRelationalExpr> ETTavroMaterializer::MaterializeJoin(AEJoin* in_node,
                                                                        IPushDownContainer* in_pushDownContainer)
{
    TAVRO_ASSERT(in_node);
    return ETJoinMaterializer(this).MaterializeJoin(in_node, in_pushDownContainer);
}

Support::AutoPtr<ETRelationalExpr> ETTavroMaterializer::MaterializeTableConstructor(AETableConstructor* in_node,
                                                                                    IPushDownContainer*)
{
    TAVRO_ASSERT(in_node);
    Support::AutoPtr<ETTableConstructor> result = NewTableConstructor(*in_node);
    result->AddRow(*in_node->GetOperand(), *this);
    in_node->SetMaterializedExpr(result.Get());
    return Support::AutoPtr<ETRelationalExpr>(result.Detach());
}

Support::AutoPtr<ETRelationalExpr> ETTavroMaterializer::MaterializeInsertionTable(AEInsertionTable* in_node,
                                                                                  IPushDownContainer*)
{
    TAVRO_ASSERT(in_node);
    TAVRO_ASSERT((in_node->GetChildCount() >= 1) && (in_node->GetColumnCount() >= 1));
    Support::AutoPtr<ETTableConstructor> result = NewTableConstructor(*in_node);
    for (size_t row = 0; row < in_node->GetChildCount(); ++row)
    {
        AEValueList* values = in_node->GetChild(row)->GetAsValueList();
        TAVRO_ASSERT(values);
        result->AddRow(*values, *this);
    }
    return Support::AutoPtr<ETRelationalExpr>(result.Detach());
}

Support::AutoPtr<ETRelationalExpr> ETTavroMaterializer::MaterializeNativeRelationalExpr(AENativeRelationalExpr* in_node,
                                                                                        IPushDownContainer*)
{
    TAVRO_ASSERT(in_node);
    // The driver's result set exists before the node that reads it.
    in_node->GetNativeResultSet();
    Support::AutoPtr<ETValueList> parameters;
    if (in_node->HasParamsList())
    {
        in_node->UpdateParameterMetadata();
        parameters = ETMaterializerUtils::MaterializeConvertedValueList(this, in_node->GetParamList(),
                                                                        in_node->GetParamMetadata().GetVector());
    }
    else
    {
        parameters.Attach(new ETValueList());
    }
    Support::AutoPtr<ETNativeRelationalExpr> native(new ETNativeRelationalExpr(*in_node, std::move(parameters)));
    if (!native->UpdateColMetadata())
    {
        return Support::AutoPtr<ETRelationalExpr>(native.Detach());
    }
    // The driver delivers some columns in types of its own: the conversion
    // reads them so and hands each consumer the type it asks for.
    const std::vector<Support::SqlTypeMetadata*> delivered = native->GetExpectedColMetadata();
    return Support::AutoPtr<ETRelationalExpr>(new ETRelationalConvert(
        delivered, Support::AutoPtr<ETRelationalExpr>(native.Detach()), GetExecutorContext()->GetWarningListener()));
}

Support::AutoPtr<ETRelationalExpr> ETTavroMaterializer::MaterializeProject(AEProject* in_node,
                                                                           IPushDownContainer* in_pushDownContainer)
{
    TAVRO_ASSERT(in_node);
    ETPushDownContainer container(in_pushDownContainer);
    Support::AutoPtr<IPushDownSort> noSort;
    ETMaterializerUtils::PushDownThroughProject(in_node, in_pushDownContainer, container, noSort);
    // The operand first: the list's column references find its node.
    Support::AutoPtr<ETRelationalExpr> operand = MaterializeRelationalExpr(in_node->GetOperand(), &container);
    Support::AutoPtr<ETValueList> list = MaterializeValueList(in_node->GetProjectionList());
    Support::AutoPtr<ETProject> project(
        new ETProject(std::move(operand), std::move(list), in_node->GetProjectionList()));
    in_node->SetMaterializedExpr(project.Get());
    if (AE_NT_RX_JOIN == in_node->GetOperand()->GetNodeType())
    {
        RebindColumnsToJoin(*in_node, *project);
    }
    return Support::AutoPtr<ETRelationalExpr>(project.Detach());
}

Support::AutoPtr<ETRelationalExpr> ETTavroMaterializer::MaterializeSelect(AESelect* in_node,
                                                                          IPushDownContainer* in_pushDownContainer)
{
    TAVRO_ASSERT(in_node);
    // A correlated subquery matched to the outer row on equalities finds
    // each outer row's rows through a hash instead of a pass over them. The
    // parent's filters and order, left untaken, stay the parent's.
    Support::AutoPtr<ETRelationalExpr> keyed = ETValueSetMaterializer(this).MaterializeKeyedSelect(in_node);
    if (!keyed.IsNull())
    {
        in_node->SetMaterializedExpr(keyed.Get());
        return keyed;
    }
    ETPushDownContainer container(in_pushDownContainer);
    if (nullptr != in_pushDownContainer)
    {
        // A selection keeps the order its rows come in.
        if (nullptr != in_pushDownContainer->GetSort())
        {
            container.SetSort(in_pushDownContainer->GetSort());
        }
        const std::vector<IPushDownFilter*>& offered = in_pushDownContainer->GetFilters();
        container.AddFilters(offered.begin(), offered.end());
    }
    Support::AutoVector<IPushDownFilter> ownFilters;
    ETMaterializerUtils::SplitFilterForPushDown(in_node->GetSelectCond(), ownFilters);
    container.AddFilters(ownFilters.begin(), ownFilters.end());
    Support::AutoPtr<ETRelationalExpr> operand = MaterializeRelationalExpr(in_node->GetOperand(), &container);
    const std::set<AEBooleanExpr*> unpushed = UnpushedConjuncts(container);
    if (unpushed.empty())
    {
        in_node->SetMaterializedExpr(operand.Get());
        return operand;
    }
    // Only this selection's own conjuncts among them are evaluated here
    // (TRUE when none is): the parent's stay the parent's to apply.
    Support::AutoPtr<ETBooleanExpr> condition = MaterializeBooleanExpr(in_node->GetSelectCond(), unpushed);
    Support::AutoPtr<ETRelationalExpr> select(new ETSelect(std::move(operand), std::move(condition)));
    in_node->SetMaterializedExpr(select.Get());
    return select;
}

Support::AutoPtr<ETRelationalExpr> ETTavroMaterializer::MaterializeSubQuery(AESubQuery* in_node,
                                                                            IPushDownContainer* in_pushDownContainer)
{
    TAVRO_ASSERT(in_node);
    const bool isCorrelated = in_node->IsCorrelated();
    const bool isInFrom = in_node->IsInFromClause() || in_node->IsInPivotClause();
    ETMaterializerContext* scopes = GetMaterializerContext();
    TAVRO_ASSERT(scopes);
    if (isCorrelated)
    {
        scopes->AddSubScope();
    }
    ETPushDownContainer container(in_pushDownContainer);
    Support::AutoVector<IPushDownFilter> rewrittenFilters;
    ETMaterializerUtils::PushDownThroughSubquery(this, in_node, in_pushDownContainer, container, rewrittenFilters);
    Support::AutoPtr<ETRelationalExpr> operand = MaterializeRelationalExpr(in_node->GetOperand(), &container);
    Support::AutoPtr<ETRelationalExpr> result;
    if (isCorrelated || isInFrom || !container.GetSubTreeDependencies().empty())
    {
        MemScopeManager* scopeManager = isCorrelated ? scopes->GetScopeManager() : nullptr;
        result.Attach(new ETSubQuery(std::move(operand), isCorrelated, in_node->IsOuterJoinExpr(), isInFrom,
                                     scopeManager));
    }
    else
    {
        // Nothing outside changes its rows: evaluated once and replayed.
        DSIExtExecutorContext& context = *GetExecutorContext();
        result.Attach(new ETRelationalCache(std::move(operand),
                                            Support::AutoPtr<DSI::IColumns>(in_node->CreateResultSetColumns().Detach()),
                                            context, ETMaterializerSettings::ShouldCompress(context)));
    }
    in_node->SetMaterializedExpr(result.Get());
    return result;
}

Support::AutoPtr<ETProcedure> ETTavroMaterializer::MaterializeProcedure(AEProcedure* in_node)
{
    TAVRO_ASSERT(in_node);
    Support::AutoPtr<ETValueList> arguments;
    if (in_node->HasArguments())
    {
        arguments = ETMaterializerUtils::MaterializeConvertedValueList(this, in_node->GetArguments(),
                                                                       in_node->GetExpectedArgMetadata());
    }
    else
    {
        arguments.Attach(new ETValueList());
    }
    return Support::AutoPtr<ETProcedure>(new ETProcedure(in_node->GetProcedure(), in_node->GetExpectedArgMetadata(),
                                                         std::move(arguments), in_node->HasReturnValue()));
}

} // namespace SQLEngine
} // namespace Tavro
