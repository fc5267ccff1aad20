/*
 * Builds the GROUP BY list as proxy columns for the grouping expressions registered with the query
 * scope. The constructor first collects the select list's expressions, because a grouping item may
 * be a position in that list. The visit method then builds each item, swaps a position for the
 * select expression it points to, checks the outcome and registers it. The select list's parse
 * nodes are kept by pointer and must stay alive until the visit is done.
 */
#include "SQLEngine/AEBuilder/Value/AEGroupListBuilder.h"

#include "SQLEngine/AEBuilder/AEBuilderUtilities.h"
#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/SEColumnNumbers.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "AEBuilder/Value/AEGroupListBuilder";

} // namespace

AEGroupListBuilder::AEGroupListBuilder(Support::SharedPtr<AEQueryScope> in_queryScope, PSParseNode* in_selectList)
    : m_queryScope(std::move(in_queryScope)), m_hasStar(false)
{
    TAVRO_ASSERT(!m_queryScope.IsNull());
    TAVRO_ASSERT(in_selectList);
    PreProcessSelectList(in_selectList);
}

AEGroupListBuilder::~AEGroupListBuilder() = default;

void AEGroupListBuilder::PreProcessSelectList(PSParseNode* in_selectList)
{
    const size_t count = in_selectList->GetChildCount();
    m_selectListExprs.reserve(count);
    for (size_t index = 0; index < count; ++index)
    {
        PSParseNode* item = in_selectList->GetChild(index);
        // A list item that is itself a column reference counts as a star; other items must be
        // wrapped in a derived column.
        if (IsOfKind(item, PS_NT_COLUMN_REFERENCE))
        {
            // Positions cannot be counted past a star.
            m_hasStar = true;
            // Expressions collected before the star stay in the vector but are not used, as
            // BuildOrdinal refuses every position once the flag is set.
            return;
        }
        if (!IsOfKind(item, PS_NT_DERIVED_COLUMN) || (2 != item->GetChildCount()))
        {
            SETHROW_INVALID_PT_IN(SOURCE_PATH);
        }
        m_selectListExprs.push_back(item->GetChild(0));
    }
}

bool AEGroupListBuilder::ProcessColumnNumber(AEValueExpr* in_value, uint16_t& out_position)
{
    TAVRO_ASSERT(in_value);
    // Only a lone unsigned integer literal is a position: GROUP BY 2 is one, while GROUP BY 1 + 1
    // is an ordinary expression.
    if ((AE_NT_VX_LITERAL != in_value->GetNodeType()) ||
        (PS_LT_UNSIGNED_INT != in_value->GetAsLiteral()->GetLiteralType()))
    {
        return false;
    }
    out_position = AEBuilderUtilities::DecodeListPosition(in_value->GetAsLiteral()->GetLiteralValue(),
                                                          SE_ERR_GROUP_BY_POS_NUM_OUT_OF_RANGE);
    return true;
}

Support::SharedPtr<AEValueExpr> AEGroupListBuilder::BuildOrdinal(uint16_t in_position)
{
    if (m_hasStar)
    {
        SETHROW(SE_ERR_GROUP_BY_POS_NUM_WITH_STAR);
    }
    // The position is a zero-based index here: with three select items, 0 to 2 pass and 3 is
    // refused.
    if (in_position >= m_selectListExprs.size())
    {
        SETHROW(SE_ERR_GROUP_BY_POS_NUM_OUT_OF_RANGE);
    }
    Support::SharedPtr<AEValueExpr> item = AEValueExprBuilder(m_queryScope).Build(m_selectListExprs[in_position]);
    // The select expression may hold a parameter at any depth, so the whole tree is searched.
    if (AEUtils::FindNextAENodeOfType(item.Get(), AE_NT_VX_PARAMETER))
    {
        SETHROW(SE_ERR_DYN_PARAM_NOT_ALLOWED, Support::tavro_wstring("GROUP BY"));
    }
    return item;
}

void AEGroupListBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    const size_t count = in_node->GetChildCount();
    if (0 == count)
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    Support::AutoPtr<AEValueList> list(new AEValueList());
    m_ordinalReferences.clear();
    AEValueExprBuilder values(m_queryScope);
    for (size_t index = 0; index < count; ++index)
    {
        Support::SharedPtr<AEValueExpr> item = values.Build(in_node->GetChild(index));
        uint16_t ordinal = SE_INVALID_COLUMN_NUMBER;
        const bool isOrdinal = ProcessColumnNumber(item.Get(), ordinal);
        if (isOrdinal)
        {
            item = BuildOrdinal(ordinal);
        }
        // These checks come after the swap, so GROUP BY 1 is refused too when the first select
        // item is an aggregate such as SUM(x).
        if (AESemantics::FindSetFnsAndSubQueries(item.Get()))
        {
            SETHROW(SE_ERR_AGGR_FN_AND_SQ_IN_GROUP_BY);
        }
        // The expression has to belong to this query alone; another scope, or none, fails the
        // test.
        if (AESemantics::FindUniqueQueryScope(item.Get(), true) != m_queryScope.Get())
        {
            SETHROW(SE_ERR_EXPR_IN_GROUP_BY_NOT_ROW_BASED);
        }
        Support::SharedPtr<AEProxyColumn> proxy = m_queryScope->AddGroupingExpr(item);
        // The scope may give no proxy for an item, and the item then gets no entry in the list.
        if (proxy.IsNull())
        {
            continue;
        }
        const size_t position = list->AddNode(Support::SharedPtr<AEValueExpr>(proxy));
        if (isOrdinal)
        {
            // Because items can be skipped, the key is the place AddNode returned and not the loop
            // index.
            m_ordinalReferences[position] = ordinal;
        }
    }
    TAVRO_ASSERT(0 != list->GetChildCount());
    m_nodePtr = std::move(list);
}

} // namespace SQLEngine
} // namespace Tavro
