#include "SQLEngine/AEBuilder/Value/AEValueExprOuterRefProcessor.h"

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

const char* const SOURCE_PATH = "AEBuilder/Value/AEValueExprOuterRefProcessor";

} // namespace

Support::SharedPtr<AEValueExpr> AEValueExprOuterRefProcessor::Process(AEValueExpr& in_value,
                                                                      Support::SharedPtr<AEQueryScope> in_queryScope)
{
    TAVRO_ASSERT(!in_queryScope.IsNull());
    Support::SharedPtr<AEValueExpr> value(&in_value);
    if (AE_NT_VX_COLUMN != in_value.GetNodeType())
    {
        ReplaceOperands(
            in_value, [&in_queryScope](AEValueExpr& in_operand) { return Process(in_operand, in_queryScope); },
            [&in_queryScope](AEBooleanExpr& in_condition) {
                AEBooleanExprOuterRefProcessor::Process(in_condition, in_queryScope);
            });
        return value;
    }
    AEColumn* column = in_value.GetAsColumn();
    AEQueryScope* outer = column->GetQueryScopeResolved();
    if ((nullptr == outer) || (outer == in_queryScope.Get()))
    {
        return value;
    }
    const AEQSClauseType clause = outer->GetCurrentClause();
    const bool isSelectList = (AE_QS_SELECT_LIST == clause);
    if ((AE_QS_HAVING == clause) || (isSelectList && outer->HasAggregation()))
    {
        Support::SharedPtr<AEProxyColumn> proxy = outer->ProxyGroupingExpr(column);
        if (proxy.IsNull())
        {
            SETHROW(SE_ERR_NON_GROUPING_COL, AEUtils::GetQColString(column));
        }
        return Support::SharedPtr<AEValueExpr>(proxy);
    }
    if (isSelectList)
    {
        outer->RegisterSelListSubQueryColRef(column);
    }
    return value;
}

void AEValueExprOuterRefProcessor::Process(AEValueList& io_list, Support::SharedPtr<AEQueryScope> in_queryScope)
{
    ReplaceEachItem(io_list, SOURCE_PATH, [&in_queryScope](AEValueExpr& in_item) { return Process(in_item, in_queryScope); });
}

} // namespace SQLEngine
} // namespace Tavro
