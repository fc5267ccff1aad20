#include "SQLEngine/AEBuilder/Value/AEValueExprComposer.h"

#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "AEValueListPass.h"
#include "SQLEngine/AEBuilder/Boolean/AEBooleanExprProcessors.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "AEBuilder/Value/AEValueExprComposer";

bool IsAggregate(const AEValueExpr& in_value)
{
    const AENodeType type = in_value.GetNodeType();
    return (AE_NT_VX_AGGR_FN == type) || (AE_NT_VX_COUNTSTAR == type) || (AE_NT_VX_CUSTOM_AGGR_FN == type);
}

} // namespace

Support::SharedPtr<AEValueExpr> AEValueExprComposer::Compose(AEValueExpr& in_value,
                                                             Support::SharedPtr<AEQueryScope> in_queryScope)
{
    TAVRO_ASSERT(!in_queryScope.IsNull());
    if (IsAggregate(in_value))
    {
        return Support::SharedPtr<AEValueExpr>(in_queryScope->AddAggrFunction(Support::SharedPtr<AEValueExpr>(&in_value)));
    }
    Support::SharedPtr<AEProxyColumn> proxy = in_queryScope->ProxyGroupingExpr(&in_value);
    if (!proxy.IsNull())
    {
        return Support::SharedPtr<AEValueExpr>(proxy);
    }
    if (AE_NT_VX_COLUMN == in_value.GetNodeType())
    {
        AEColumn* column = in_value.GetAsColumn();
        if (column->GetQueryScopeResolved() == in_queryScope.Get())
        {
            SETHROW(SE_ERR_NON_GROUPING_COL, AEUtils::GetQColString(column));
        }
    }
    ReplaceOperands(
        in_value, [&in_queryScope](AEValueExpr& in_operand) { return Compose(in_operand, in_queryScope); },
        [&in_queryScope](AEBooleanExpr& in_condition) { AEBooleanExprProcessor::Process(in_condition, in_queryScope); });
    return Support::SharedPtr<AEValueExpr>(&in_value);
}

void AEValueExprComposer::Compose(AEValueList& io_list, Support::SharedPtr<AEQueryScope> in_queryScope)
{
    ReplaceEachItem(io_list, SOURCE_PATH, [&in_queryScope](AEValueExpr& in_item) { return Compose(in_item, in_queryScope); });
}

} // namespace SQLEngine
} // namespace Tavro
