#include "SQLEngine/AEBuilder/Statement/AEQueryBuilder.h"

#include "SQLEngine/AEBuilder/AEBuilderUtilities.h"
#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Relational/AERelationalExprBuilder.h"
#include "SQLEngine/AETree/AESort.h"
#include "SQLEngine/AETree/AETopNSort.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "AEBuilder/Statement/AEQueryBuilder";

// The TOP or LIMIT clause of a SELECT block, or null when the expression is
// no SELECT block or the block has none.
PSNonTerminalParseNode* SelectLimitOf(PSParseNode* in_queryExpr)
{
    if (!IsOfKind(in_queryExpr, PS_NT_SELECT_STATEMENT))
    {
        return nullptr;
    }
    PSParseNode* limit = in_queryExpr->GetChild(1);
    TAVRO_ASSERT(limit);
    return IsNull(limit) ? nullptr : limit->GetAsNonTerminalParseNode();
}

} // namespace

AEQueryBuilder::AEQueryBuilder(DSIExtSqlDataEngine* in_dataEngine) : AEStatementBuilderBase(in_dataEngine) {}

AEQueryBuilder::~AEQueryBuilder() = default;

void AEQueryBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    Support::SharedPtr<AEQueryScope> scope = AEQueryScope::CreateQueryScope(*GetDataEngine());
    if (PS_NT_TOP_LEVEL_SELECT_STATEMENT == in_node->GetNonTerminalType())
    {
        BuildTopLevelSelectStatement(in_node, scope);
    }
    else
    {
        Support::AutoPtr<AERelationalExpr> query = AERelationalExprBuilder(scope, true).Build(in_node);
        m_nodePtr = Support::AutoPtr<AEStatement>(new AEQuery(Support::AutoPtr<AEQueryOperation>(query.Detach())));
    }
    TAVRO_ASSERT(!m_nodePtr.IsNull());
}

void AEQueryBuilder::BuildTopLevelSelectStatement(PSNonTerminalParseNode* in_node,
                                                  Support::SharedPtr<AEQueryScope> in_queryScope)
{
    TAVRO_ASSERT(in_node && (PS_NT_TOP_LEVEL_SELECT_STATEMENT == in_node->GetNonTerminalType()));
    TAVRO_ASSERT(!in_queryScope.IsNull());
    if (2 != in_node->GetChildCount())
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    PSParseNode* orderBy = in_node->GetChild(1);
    if (!IsOfKind(orderBy, PS_NT_ORDER_BY) || (1 != orderBy->GetChildCount()))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    in_queryScope->SetPtSortSpecList(orderBy->GetChild(0));
    in_queryScope->SetHasOrderBy(true);

    PSParseNode* queryExpr = in_node->GetChild(0);
    Support::AutoPtr<AERelationalExpr> query = AERelationalExprBuilder(in_queryScope, false).Build(queryExpr);
    PSNonTerminalParseNode* limit = SelectLimitOf(queryExpr);
    if (nullptr != limit)
    {
        Support::AutoPtr<AETopNSort> topN =
            AEBuilderUtilities::BuildTopNSortNode(limit, std::move(query), in_queryScope);
        m_nodePtr = Support::AutoPtr<AEStatement>(new AEQuery(Support::AutoPtr<AEQueryOperation>(topN.Detach())));
        return;
    }
    // Only the visible items reach the result: keys that exist for sorting
    // alone stay behind.
    Support::AutoPtr<std::vector<SESortSpec>> sortSpecs = in_queryScope->TakeSortSpec();
    Support::AutoPtr<AESort> sorted(
        new AESort(std::move(query), std::move(sortSpecs), in_queryScope->GetSelectItemCount()));
    m_nodePtr = Support::AutoPtr<AEStatement>(new AEQuery(Support::AutoPtr<AEQueryOperation>(sorted.Detach())));
}

} // namespace SQLEngine
} // namespace Tavro
