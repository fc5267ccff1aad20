/*
 * Turns the ORDER BY list of a parse tree into two lists of equal length and order: the sort
 * specifications, each a column number and a direction, and the expressions to sort by. A key that
 * is a column reference is first sought among the select items by name; any other key, or one not
 * found there, is built as a value expression in the query scope. The name search uses indexes
 * made at a visit's first lookup, reusing those of whole relations where it can. TakeSortSpecs
 * hands over the specifications after the visit.
 */
#include "SQLEngine/AEBuilder/AEOrderByListBuilder.h"

#include "SQLEngine/AEBuilder/AEBuilderUtilities.h"
#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/AEQColumnName.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Value/AEColumnBuilder.h"
#include "SQLEngine/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/SEColumnNumbers.h"
#include "SQLEngine/SESqlEngineException.h"

#include <algorithm>
#include <string>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "AEBuilder/AEOrderByListBuilder";

// The relation whose column names the item, read from that relation while
// it exists, and the column's number there; null for an item of another
// kind.
AENamedRelationalExpr* NamingRelation(AEValueExpr* in_item, uint16_t& out_column)
{
    if (AE_NT_VX_COLUMN != in_item->GetNodeType())
    {
        return nullptr;
    }
    AEColumn* column = in_item->GetAsColumn();
    if (!column->HasNamedRelation() || (nullptr != column->GetMaterializedRelationalExpr()))
    {
        return nullptr;
    }
    out_column = column->GetColumnNum();
    return column->GetNamedRelationalExpr();
}

// The name index of the relation whose columns, all of them in order, are
// the items from the first on, when the block has one; their count.
const AEColumnNameIndex* IndexedRelationRun(AEQueryScope& in_scope, AEValueList& in_list, size_t in_first,
                                            size_t& out_count)
{
    uint16_t number = 0;
    AENamedRelationalExpr* relation = NamingRelation(in_list.GetChild(in_first), number);
    if ((nullptr == relation) || (0 != number))
    {
        return nullptr;
    }
    const AEColumnNameIndex* names = in_scope.FindColumnNames(relation);
    const size_t columnCount = relation->GetColumnCount();
    if ((nullptr == names) || (in_first + columnCount > in_list.GetChildCount()))
    {
        return nullptr;
    }
    for (size_t column = 1; column < columnCount; ++column)
    {
        // The call has to come first: it sets number, which the second test reads. When it returns
        // null, number is stale, but the first test has already ended the run.
        if ((NamingRelation(in_list.GetChild(in_first + column), number) != relation) || (column != number))
        {
            return nullptr;
        }
    }
    out_count = columnCount;
    return names;
}

// The same for a run the select list builder recorded at the item: its ends
// still in the list vouch for it, and no item between needs looking at.
const AEColumnNameIndex* RecordedRelationRun(AEQueryScope& in_scope, AEValueList& in_list, const AEColumnRun& in_run,
                                             size_t& out_count)
{
    // A run over part of a relation is refused, since the index covers all of its columns and
    // would name items outside the run.
    if ((0 != in_run.m_firstColumn) || (in_run.m_count != in_run.m_relation->GetColumnCount()) ||
        !in_run.IsHeldBy(in_list))
    {
        return nullptr;
    }
    const AEColumnNameIndex* names = in_scope.KeepColumnNames(in_run.m_relation);
    if (nullptr != names)
    {
        out_count = in_run.m_count;
    }
    return names;
}

} // namespace

AEOrderByListBuilder::AEOrderByListBuilder(Support::SharedPtr<AEQueryScope> in_queryScope,
                                             AEValueList& in_selectList)
    : m_queryScope(std::move(in_queryScope)), m_selectList(in_selectList)
{
    TAVRO_ASSERT(!m_queryScope.IsNull());
}

AEOrderByListBuilder::~AEOrderByListBuilder() = default;

// Gives up ownership, so it works once per visit. It has to be called before the builder visits
// another list, as a visit asserts that no specifications are left.
Support::AutoPtr<std::vector<SESortSpec>> AEOrderByListBuilder::TakeSortSpecs()
{
    if (m_sortSpecs.IsNull())
    {
        SETHROW_INVALID_OPR_IN("TakeSortSpecs", SOURCE_PATH);
    }
    return std::move(m_sortSpecs);
}

void AEOrderByListBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    TAVRO_ASSERT(0 != in_node->GetChildCount());
    TAVRO_ASSERT(m_sortSpecs.IsNull());
    if (PS_NT_SORT_SPECIFICATION_LIST != in_node->GetNonTerminalType())
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    AESemantics::RejectDynParamsInList(in_node, Support::tavro_wstring("ORDER BY"));
    // Each build indexes the select list as it then stands.
    m_relationRuns.clear();
    m_itemNames = AEColumnNameIndex();
    m_otherItems.clear();
    m_isItemNamesIndexed = false;
    const size_t count = in_node->GetChildCount();
    // Both results are kept in locals until every key has passed, so an error part way leaves no
    // half-filled specifications for TakeSortSpecs.
    Support::AutoPtr<std::vector<SESortSpec>> sortSpecs(new std::vector<SESortSpec>());
    sortSpecs->reserve(count);
    Support::AutoPtr<AEValueList> sortExprs(new AEValueList());
    AEValueExprBuilder values(m_queryScope);
    for (size_t index = 0; index < count; ++index)
    {
        PSParseNode* sortSpec = in_node->GetChild(index);
        TAVRO_ASSERT(2 == sortSpec->GetChildCount());
        PSParseNode* key = sortSpec->GetChild(0);
        uint16_t column = SE_INVALID_COLUMN_NUMBER;
        Support::SharedPtr<AEValueExpr> sortExpr;
        // Select items come before the scope's columns: the key is resolved in the scope only if
        // no item matches it. A match on item 1 gives column 1 and the literal 2, as positions in
        // ORDER BY count from 1.
        if (IsOfKind(key, PS_NT_COLUMN_REFERENCE) && FindColumnInSelList(key, column))
        {
            // The key stands for the select item it names, by position.
            sortExpr = Support::SharedPtr<AEValueExpr>(new AELiteral(
                PS_LT_UNSIGNED_INT, Support::tavro_wstring(std::to_string(column + 1)), false, true));
            AESemantics::CheckSortItem(m_selectList.GetChild(column));
        }
        else
        {
            sortExpr = values.Build(key);
            // A literal key is a position in the select list, so it is decoded to a column instead
            // of sorting by a constant.
            if (AE_NT_VX_LITERAL == sortExpr->GetNodeType())
            {
                column = DecodeColumnNumber(sortExpr->GetAsLiteral());
            }
            AESemantics::CheckSortKey(&m_selectList, sortExpr);
        }
        AESemantics::RejectLongVarBinInValExpr(sortExpr.Get());
        sortSpecs->push_back(SESortSpec(column, IsOrderSpecAscending(sortSpec->GetChild(1))));
        sortExprs->AddNode(sortExpr);
    }
    m_sortSpecs = std::move(sortSpecs);
    m_nodePtr = std::move(sortExprs);
}

// Returns the first matching item in out_column, which is left alone when none matches. Several
// items may match only if each is equivalent to the first: two equivalent items at 0 and 3 give 0,
// while two different ones make the reference ambiguous and throw.
bool AEOrderByListBuilder::FindColumnInSelList(PSParseNode* in_key, uint16_t& out_column)
{
    TAVRO_ASSERT(IsOfKind(in_key, PS_NT_COLUMN_REFERENCE));
    AEQColumnName name;
    AEColumnBuilder::GetQualifiedColumnName(m_queryScope->GetDataEngine().GetContext(), in_key, name);
    const bool isCaseSensitive = m_queryScope->IsIdentifierCaseSensitive();
    const bool isQuotedCaseSensitive = m_queryScope->IsQuotedIdentifierCaseSensitive();
    bool isFound = false;
    for (const uint16_t index : ItemsNamed(name.m_columnName))
    {
        AEValueExpr* item = m_selectList.GetChild(index);
        // ItemsNamed may offer items of another name; this test decides, using the scope's case
        // rules and the whole qualified name.
        if (!item->MatchName(name, isCaseSensitive, isQuotedCaseSensitive))
        {
            continue;
        }
        if (!item->IsSortable())
        {
            AEQColumnName itemName;
            item->GetQColName(itemName);
            SETHROW(SE_ERR_INVALID_ORDER_BY_COLUMN, AEUtils::GetQColString(itemName));
        }
        if (!isFound)
        {
            out_column = index;
            isFound = true;
        }
        else if (!item->IsEquivalent(m_selectList.GetChild(out_column)))
        {
            SETHROW(SE_ERR_NON_UNIQUE_COL_REF, AEUtils::GetQColString(name));
        }
    }
    return isFound;
}

// Collects the items that may bear the name, in ascending order, so that the caller's first match
// is the leftmost. The indexes are made on the first call and then serve every later key of the
// same visit.
std::vector<uint16_t> AEOrderByListBuilder::ItemsNamed(const Support::tavro_wstring& in_name)
{
    if (!m_isItemNamesIndexed)
    {
        IndexItemNames();
        m_isItemNamesIndexed = true;
    }
    // With both lists empty, m_itemNames was filled straight from the select list and its entries
    // are item numbers already.
    if (m_relationRuns.empty() && m_otherItems.empty())
    {
        return m_itemNames.Candidates(in_name);
    }
    std::vector<uint16_t> items;
    for (const std::pair<uint16_t, const AEColumnNameIndex*>& run : m_relationRuns)
    {
        for (const uint16_t column : run.second->Candidates(in_name))
        {
            // For a run that starts at item 3, column 2 of the relation is item 5.
            items.push_back(static_cast<uint16_t>(run.first + column));
        }
    }
    for (const uint16_t entry : m_itemNames.Candidates(in_name))
    {
        items.push_back(m_otherItems[entry]);
    }
    // Runs are recorded left to right, so either source alone is already ascending; only the mix
    // of both needs sorting.
    if (!m_otherItems.empty() && !m_relationRuns.empty())
    {
        std::sort(items.begin(), items.end());
    }
    return items;
}

// Splits the select list into whole-relation runs, which borrow the relation's index, and single
// items, which go into m_itemNames.
void AEOrderByListBuilder::IndexItemNames()
{
    const size_t count = m_selectList.GetChildCount();
    TAVRO_ASSERT(count <= SE_MAX_COLUMN_NUMBER);
    // Runs are looked for only where a relation of the block has an index
    // (one a lookup made, one a table kept from an earlier statement) or
    // where the select list builder recorded star runs: a table keeps the
    // index of a run of all its columns, made here at the cost indexing the
    // run's items would have, for later statements to reuse.
    Support::tavro_wstring scratch;
    const std::vector<AEColumnRun>& recorded = m_queryScope->GetColumnRuns();
    if (recorded.empty() && !m_queryScope->HasIndexedColumnNames())
    {
        // Every item in m_itemNames, each entry its item.
        m_itemNames.Reserve(count);
        for (size_t item = 0; item < count; ++item)
        {
            m_itemNames.Add(m_selectList.GetChild(item)->ReadName(scratch));
        }
        return;
    }
    auto recordedRun = recorded.begin();
    size_t item = 0;
    while (item < count)
    {
        // Drops recorded runs that begin before the current item, as a run taken earlier may have
        // covered their start. This relies on the runs being ordered by first item.
        while ((recordedRun != recorded.end()) && (recordedRun->m_firstItem < item))
        {
            ++recordedRun;
        }
        size_t runLength = 0;
        const AEColumnNameIndex* names = nullptr;
        if ((recordedRun != recorded.end()) && (recordedRun->m_firstItem == item))
        {
            names = RecordedRelationRun(*m_queryScope, m_selectList, *recordedRun, runLength);
        }
        if (nullptr == names)
        {
            names = IndexedRelationRun(*m_queryScope, m_selectList, item, runLength);
        }
        if (nullptr != names)
        {
            m_relationRuns.emplace_back(static_cast<uint16_t>(item), names);
            item += runLength;
            continue;
        }
        // m_otherItems and m_itemNames grow together, so that ItemsNamed can turn entry n of the
        // index into the item number at place n.
        m_otherItems.push_back(static_cast<uint16_t>(item));
        m_itemNames.Add(m_selectList.GetChild(item)->ReadName(scratch));
        ++item;
    }
}

uint16_t AEOrderByListBuilder::DecodeColumnNumber(const AELiteral* in_literal)
{
    TAVRO_ASSERT(in_literal);
    // A string literal, for instance, is refused here, since only an unsigned integer can be a
    // position.
    if (PS_LT_UNSIGNED_INT != in_literal->GetLiteralType())
    {
        SETHROW(SE_ERR_INVALID_ORDER_BY_EXPR);
    }
    return AEBuilderUtilities::DecodeListPosition(in_literal->GetLiteralValue(), SE_ERR_ORDER_BY_POS_NUM_OUT_OF_RANGE);
}

bool AEOrderByListBuilder::IsOrderSpecAscending(PSParseNode* in_direction)
{
    TAVRO_ASSERT(in_direction);
    // A null node stands for a key without a direction, which sorts ascending.
    if (IsNull(in_direction))
    {
        return true;
    }
    if (PS_DT_FLAG != in_direction->GetDataType())
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    return PS_FLAG_ASC == in_direction->GetFlagValue();
}

} // namespace SQLEngine
} // namespace Tavro
