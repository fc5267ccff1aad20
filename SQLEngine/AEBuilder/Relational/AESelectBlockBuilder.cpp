/*
 * Builds the relational tree of one SELECT block from the bottom up: the FROM relation, the WHERE
 * filter, aggregation, the HAVING filter, projection, DISTINCT and the row limit, where present.
 * The select list is analysed after GROUP BY and HAVING, and the sort keys are then resolved
 * against it. The query scope is the shared state: it collects aggregates, proxy columns and the
 * current clause, and later steps read them. The aggregation and projection nodes are made after
 * the select list is analysed, because the aggregate list is complete by then.
 */
#include "SQLEngine/AEBuilder/Relational/AESelectBlockBuilder.h"

#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/AEOrderByListBuilder.h"
#include "SQLEngine/AEBuilder/Boolean/AEBooleanExprBuilder.h"
#include "SQLEngine/AEBuilder/Boolean/AEBooleanExprProcessors.h"
#include "SQLEngine/AEBuilder/Relational/AETableRefBuilder.h"
#include "SQLEngine/AEBuilder/Value/AEGroupListBuilder.h"
#include "SQLEngine/AEBuilder/Value/AESelectListBuilder.h"
#include "SQLEngine/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AEBuilder/Value/AEValueExprComposer.h"
#include "SQLEngine/AEBuilder/Value/AEValueExprOuterRefProcessor.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Relational/AEDistinct.h"
#include "SQLEngine/AETree/Relational/AEDummyTable.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/Value/AECaseValues.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEUnaryValues.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/SEColumnNumbers.h"
#include "SQLEngine/SESqlEngineException.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "AEBuilder/Relational/AESelectBlockBuilder";

// The value a select item computes: the operand of an alias.
AEValueExpr* Unrenamed(AEValueExpr* in_item)
{
    return (AE_NT_VX_RENAME == in_item->GetNodeType()) ? in_item->GetChild(0)->GetAsValueExpr() : in_item;
}

// The THEN and ELSE values of a CASE, searched or simple.
template <class Case>
std::vector<AENode*> ReturnedValues(Case& in_case)
{
    std::vector<AENode*> values;
    AEValueList& clauses = *in_case.GetWhenClauseList();
    for (size_t i = 0; i < clauses.GetChildCount(); ++i)
    {
        values.push_back(clauses.GetChild(i)->GetChild(1));
    }
    if (in_case.HasElseClause())
    {
        values.push_back(in_case.GetElseClause());
    }
    return values;
}

// The numbers of the markers among the values when every other value is
// NULL; none when a value of another kind is there to type them.
std::set<uint16_t> MarkersAmongNulls(const std::vector<AENode*>& in_values)
{
    // A set, since one marker can be returned from several branches: ?1, NULL, ?1 gives {1}, while
    // ?1, 5 gives the empty set. Values that are all NULL give the empty set too, and the caller
    // then leaves the CASE alone.
    std::set<uint16_t> markers;
    for (const AENode* value : in_values)
    {
        if (AE_NT_VX_PARAMETER == value->GetNodeType())
        {
            markers.insert(static_cast<const AEParameter*>(value)->GetIndex());
        }
        else if (AE_NT_VX_NULL != value->GetNodeType())
        {
            return {};
        }
    }
    return markers;
}

// Whether a copy of a returned marker stands where nothing types it: as a
// value the CASE returns, or as what COALESCE's rewrite tests for NULL.
bool StandsUntyped(const AENode& in_marker, const std::vector<AENode*>& in_returned)
{
    // Compares node addresses, so another copy of the same marker elsewhere in the CASE does not
    // count as returned.
    if (std::find(in_returned.begin(), in_returned.end(), &in_marker) != in_returned.end())
    {
        return true;
    }
    // Climbs from the marker to a one-entry value list and on to a NULL test, the shape of ? IS
    // NULL. A marker inside ? + 1, or in a list of two values, does not fit it.
    const AENode* list = in_marker.GetParent();
    const AENode* test = list ? list->GetParent() : nullptr;
    return test && (AE_NT_VALUELIST == list->GetNodeType()) && (1 == list->GetChildCount()) &&
           (AE_NT_BX_NULL == test->GetNodeType());
}

// A selected CASE (COALESCE among them) whose every THEN and ELSE value is a
// marker or NULL is typed before it is placed in the list, when nothing
// types its markers yet: they are text of any length, as a selected marker
// is, unless a copy of one stands elsewhere (NULLIF compares its operand).
template <class Case>
void TypeMarkersOnlyCaseAsText(Case& io_case)
{
    const std::vector<AENode*> returned = ReturnedValues(io_case);
    const std::set<uint16_t> numbers = MarkersAmongNulls(returned);
    if (numbers.empty())
    {
        return;
    }
    // The copies are collected first and typed afterwards, so that a marker which rules the change
    // out leaves the whole CASE untouched.
    std::vector<AEParameter*> copies;
    // The walk covers the WHEN conditions as well, because a returned marker can have a copy there
    // with the same index.
    for (AETreeWalker walker(&io_case); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (AE_NT_VX_PARAMETER != node->GetNodeType())
        {
            continue;
        }
        AEParameter* marker = node->GetAsValueExpr()->GetAsParameter();
        if (0 == numbers.count(marker->GetIndex()))
        {
            continue;
        }
        // One typed or otherwise placed copy is enough to give up: text could contradict the type
        // that copy has or gets from its surroundings.
        if (marker->HasBoundType() || !StandsUntyped(*node, returned))
        {
            return;
        }
        copies.push_back(marker);
    }
    for (AEParameter* marker : copies)
    {
        marker->TypeAsTextOfAnyLength();
    }
    // The CASE's own type depends on the values it returns, so it has to be worked out again now
    // that the markers are text.
    io_case.Retype();
}

void TypeMarkersOnlyCasesAsText(AEValueList& io_selectList)
{
    for (size_t i = 0; i < io_selectList.GetChildCount(); ++i)
    {
        AEValueExpr* item = Unrenamed(io_selectList.GetChild(i));
        if (AE_NT_VX_SEARCHEDCASE == item->GetNodeType())
        {
            TypeMarkersOnlyCaseAsText(*item->GetAsSearchedCase());
        }
        else if (AE_NT_VX_SIMPLECASE == item->GetNodeType())
        {
            TypeMarkersOnlyCaseAsText(*item->GetAsSimpleCase());
        }
    }
}

} // namespace

AESelectBlockBuilder::AESelectBlockBuilder(Support::SharedPtr<AEQueryScope> in_queryScope)
    : m_queryScope(std::move(in_queryScope))
{
    if (m_queryScope.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
}

AESelectBlockBuilder::~AESelectBlockBuilder()
{
    // A build that failed before the aggregation node took the list leaves it
    // in the scope, whose entries hold the scope: drop it so that both go.
    if (m_queryScope->HoldsAggrList())
    {
        m_queryScope->TakeAggrList();
    }
}

void AESelectBlockBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    TAVRO_ASSERT(!m_queryScope.IsNull());
    PSParseNode* setQuantifier = in_node->GetChild(0);
    PSParseNode* selectLimit = in_node->GetChild(1);
    PSParseNode* selectList = in_node->GetChild(2);
    PSParseNode* from = in_node->GetChild(3);
    PSParseNode* where = in_node->GetChild(4);
    PSParseNode* groupBy = in_node->GetChild(5);
    PSParseNode* having = in_node->GetChild(6);

    m_queryScope->SetCurrentClause(AE_QS_FROM);
    if (IsNull(from))
    {
        // Without FROM a dummy table stands in, so that the filter, aggregate and projection nodes
        // still have an operand.
        m_nodePtr = Support::AutoPtr<AERelationalExpr>(new AEDummyTable());
    }
    else
    {
        m_nodePtr = AETableRefListBuilder(m_queryScope).Build(from);
    }
    if (!IsNull(where))
    {
        ProcessWhere(where);
    }
    if (!IsNull(groupBy))
    {
        ProcessGroupBy(groupBy, selectList);
        TAVRO_ASSERT(!m_groupingList.IsNull());
    }
    if (!IsNull(having))
    {
        ProcessHaving(having);
    }
    // Before the select list, so that the ORDER BY keys see it.
    m_queryScope->SetHasDistinct(!IsNull(setQuantifier) && (PS_FLAG_DISTINCT == setQuantifier->GetFlagValue()));
    // This step may still add aggregates and hidden sort columns, so the nodes that take over
    // those lists are made after it.
    ProcessSelectList(selectList);
    ConstructNodesInMiddle();
    // Naming looks for a projection at the top of the tree, so it has to run before DISTINCT or a
    // limit is put over it.
    NameUnnamedExpressions();
    if (m_queryScope->HasDistinct())
    {
        // DISTINCT lies over the projection and under the limit, so it compares output rows and
        // the limit counts what is left: from 1, 1, 2 a DISTINCT TOP 2 gives 1 and 2.
        m_nodePtr = Support::AutoPtr<AERelationalExpr>(new AEDistinct(std::move(m_nodePtr)));
    }
    if (!IsNull(selectLimit))
    {
        ProcessSelectLimit(selectLimit);
    }
}

void AESelectBlockBuilder::ProcessWhere(PSParseNode* in_where)
{
    TAVRO_ASSERT(in_where && !IsNull(in_where));
    if (!IsOfKind(in_where, PS_NT_WHERE_CLAUSE))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    m_queryScope->SetCurrentClause(AE_QS_WHERE);
    Support::AutoPtr<AEBooleanExpr> condition = AEWhereSearchCondBuilder(m_queryScope).Build(in_where);
    if (!m_queryScope->IsTopMost())
    {
        AEBooleanExprOuterRefProcessor::Process(*condition, m_queryScope);
    }
    m_nodePtr = Support::AutoPtr<AERelationalExpr>(new AESelect(std::move(m_nodePtr), std::move(condition)));
}

void AESelectBlockBuilder::ProcessGroupBy(PSParseNode* in_groupBy, PSParseNode* in_selectList)
{
    TAVRO_ASSERT(in_groupBy && in_selectList);
    TAVRO_ASSERT(m_groupingList.IsNull());
    if (IsNull(in_selectList) || !IsOfKind(in_groupBy, PS_NT_GROUP_BY) || (1 != in_groupBy->GetChildCount()) ||
        !IsOfKind(in_groupBy->GetChild(0), PS_NT_GROUPBY_EXPRESSION_LIST))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    PSParseNode* expressions = in_groupBy->GetChild(0);
    AESemantics::RejectDynParamsInList(expressions, Support::tavro_wstring("GROUP BY"));
    m_queryScope->SetCurrentClause(AE_QS_GROUP_BY);
    // The select list goes in as a parse tree because its expressions are not built until
    // ProcessSelectList.
    AEGroupListBuilder groups(m_queryScope, in_selectList);
    m_groupingList = groups.Build(expressions);
    m_groupingListOrdinalReferenceMap = groups.GetGroupingListOrdinalReferenceMap();
}

void AESelectBlockBuilder::ProcessHaving(PSParseNode* in_having)
{
    TAVRO_ASSERT(in_having);
    if (!IsOfKind(in_having, PS_NT_HAVING))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    if ((1 != in_having->GetChildCount()) || IsNull(in_having->GetChild(0)))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    m_queryScope->SetCurrentClause(AE_QS_HAVING);
    // The condition waits in m_havingCond, since its filter belongs over the aggregate node, which
    // is made later.
    m_havingCond = AEBooleanExprBuilder(m_queryScope).Build(in_having->GetChild(0));
    if (!m_queryScope->IsTopMost())
    {
        AEBooleanExprOuterRefProcessor::Process(*m_havingCond, m_queryScope);
    }
    // Checked against GROUP BY before the select list exists: its aggregates
    // take the first aggregate positions.
    AEBooleanExprProcessor::Process(*m_havingCond, m_queryScope);
}

void AESelectBlockBuilder::ProcessSelectList(PSParseNode* in_selectList)
{
    TAVRO_ASSERT(in_selectList);
    if (IsNull(in_selectList))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    m_queryScope->SetCurrentClause(AE_QS_SELECT_LIST);
    m_selectList = AESelectListBuilder(m_queryScope).Build(in_selectList);
    const size_t colCount = m_selectList->GetChildCount();
    TAVRO_ASSERT(colCount <= SE_MAX_COLUMN_NUMBER);
    // Counts the visible items, before ORDER BY can append hidden ones: with three items and one
    // hidden key the count stays 3 while the list holds 4.
    m_queryScope->SetSelectItemCount(static_cast<uint16_t>(colCount));
    m_queryScope->SetProjectionNeeded();
    if (nullptr != m_queryScope->GetPtSortSpecList())
    {
        // The keys appended as hidden items are processed with the list.
        ProcessOrderBy(m_queryScope->GetPtSortSpecList());
    }
    if (!m_queryScope->IsTopMost())
    {
        AEValueExprOuterRefProcessor::Process(*m_selectList, m_queryScope);
    }
    // Aggregates already recorded in the scope make this an aggregated block at once. The select
    // list is classified just when there are none, and unless the result is 1 the grouping checks
    // below are skipped.
    if (!m_queryScope->HasAggregation())
    {
        AEColumn* column = nullptr;
        if (1 != AESemantics::DetermineSelectListType(*m_selectList, m_queryScope.Get(), m_queryScope->GetColumnRuns(),
                                                      column))
        {
            return;
        }
    }
    // A column of the block read inside a select-list subquery before the
    // block aggregated (an aggregate of the block in a later subquery, or in
    // the list itself, makes it one group) is not grouped.
    const std::vector<AEColumn*>& subQueryRefs = m_queryScope->GetSelListSubQueryColRefs();
    if (!subQueryRefs.empty())
    {
        SETHROW(SE_ERR_NON_GROUPING_COL, AEUtils::GetQColString(subQueryRefs.front()));
    }
    AEValueExprComposer::Compose(*m_selectList, m_queryScope);
}

void AESelectBlockBuilder::ProcessOrderBy(PSParseNode* in_sortSpecList)
{
    TAVRO_ASSERT(in_sortSpecList);
    if (!IsOfKind(in_sortSpecList, PS_NT_SORT_SPECIFICATION_LIST))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    m_queryScope->SetCurrentClause(AE_QS_ORDER_BY);
    AEOrderByListBuilder sortKeys(m_queryScope, *m_selectList);
    Support::AutoPtr<AEValueList> sortExprList = sortKeys.Build(in_sortSpecList);
    Support::AutoPtr<std::vector<SESortSpec>> sortSpecs = sortKeys.TakeSortSpecs();
    TAVRO_ASSERT(!sortSpecs.IsNull());
    TAVRO_ASSERT(sortSpecs->size() == sortExprList->GetChildCount());
    for (size_t index = 0; index < sortSpecs->size(); ++index)
    {
        SESortSpec& sortSpec = (*sortSpecs)[index];
        // A key that already has its column number is left alone; the others are matched by
        // expression.
        if (SE_INVALID_COLUMN_NUMBER == sortSpec.m_column)
        {
            ResolveSortSpec(sortSpec, sortExprList->GetChild(index));
            TAVRO_ASSERT(SE_INVALID_COLUMN_NUMBER != sortSpec.m_column);
        }
    }
    m_queryScope->SetSortSpec(std::move(sortSpecs));
}

// Finds the select item equivalent to the sort expression or appends the expression. For SELECT a,
// b + 1 AS c, the key b + 1 gives column 1, as numbering starts at 0; the key d is appended as
// column 2. Of several equivalent items the first is taken.
void AESelectBlockBuilder::ResolveSortSpec(SESortSpec& io_sortSpec, Support::SharedPtr<AEValueExpr> in_sortExpr)
{
    TAVRO_ASSERT(SE_INVALID_COLUMN_NUMBER == io_sortSpec.m_column);
    const size_t count = m_selectList->GetChildCount();
    size_t colIndex = 0;
    while ((colIndex < count) && !Unrenamed(m_selectList->GetChild(colIndex))->IsEquivalent(in_sortExpr.Get()))
    {
        ++colIndex;
    }
    if (colIndex == count)
    {
        // A hidden column would take part in the comparison of rows, and two rows alike in their
        // visible columns could both survive DISTINCT.
        if (m_queryScope->HasDistinct())
        {
            SETHROW(SE_ERR_ORDER_BY_EXPR_NOT_IN_SEL_DIST);
        }
        // A hidden column would give this operand more columns than the select list shows, and
        // operands of a set operation must agree in their column count.
        if (m_queryScope->HasSetOperation())
        {
            SETHROW(SE_ERR_ORDER_BY_EXPR_NOT_IN_SEL_LIST);
        }
        // A hidden column behind the visible ones.
        colIndex = m_selectList->AddNode(in_sortExpr);
        m_queryScope->SetProjectionNeeded();
    }
    TAVRO_ASSERT(colIndex <= SE_MAX_COLUMN_NUMBER);
    io_sortSpec.m_column = static_cast<uint16_t>(colIndex);
}

void AESelectBlockBuilder::ConstructNodesInMiddle()
{
    if (m_queryScope->HasAggregation())
    {
        Support::AutoPtr<AEValueList> aggregationList = m_queryScope->TakeAggrList();
        m_nodePtr = Support::AutoPtr<AERelationalExpr>(new AEAggregate(std::move(m_nodePtr), std::move(m_groupingList),
                                                                      m_groupingListOrdinalReferenceMap,
                                                                      std::move(aggregationList), m_queryScope.Get()));
        // The proxy columns were made while there was no aggregate node; they are pointed at it
        // now, before the HAVING filter and the projection go on top.
        UpdateProxyColumns(m_nodePtr.Get());
    }
    if (!m_havingCond.IsNull())
    {
        // Without aggregation the condition can hold no column of the block:
        // it is true or false for all rows alike, and still filters them.
        m_nodePtr = Support::AutoPtr<AERelationalExpr>(new AESelect(std::move(m_nodePtr), std::move(m_havingCond)));
    }
    if (m_queryScope->IsProjectionNeeded())
    {
        // Has to run while the builder still owns the select list, which moves into the projection
        // on the next line.
        TypeMarkersOnlyCasesAsText(*m_selectList);
        m_nodePtr = Support::AutoPtr<AERelationalExpr>(new AEProject(std::move(m_nodePtr), std::move(m_selectList)));
    }
}

void AESelectBlockBuilder::UpdateProxyColumns(AERelationalExpr* in_aggregate)
{
    TAVRO_ASSERT(in_aggregate);
    // Each proxy must belong to this block's scope, have its column number and not yet be bound,
    // so a second call over the same proxies would trip the asserts.
    for (AEProxyColumn* proxyCol : m_queryScope->GetProxyColumns())
    {
        TAVRO_ASSERT(proxyCol->GetQueryScopeResolved() == this->m_queryScope.Get());
        TAVRO_ASSERT(nullptr == proxyCol->GetRelationalExpr());
        TAVRO_ASSERT(SE_INVALID_COLUMN_NUMBER != proxyCol->GetColumnNum());
        proxyCol->SetRelationalExpr(in_aggregate);
    }
}

void AESelectBlockBuilder::NameUnnamedExpressions()
{
    if (AE_NT_RX_PROJECT != m_nodePtr->GetNodeType())
    {
        return;
    }
    AEValueList* items = m_nodePtr->GetAsProject()->GetProjectionList();
    const std::vector<AEColumnRun>& runs = m_queryScope->GetColumnRuns();
    auto run = runs.begin();
    for (size_t index = 0; index < items->GetChildCount(); ++index)
    {
        // Runs are taken to be sorted by their first item; those that start before the current
        // item are behind it and are dropped.
        while ((run != runs.end()) && (run->m_firstItem < index))
        {
            ++run;
        }
        // A star over a table whose kept facts say none of its columns is
        // unnamed has nothing to name.
        if ((run != runs.end()) && (run->m_firstItem == index) && run->m_relation->AreColumnsKnownNamed() &&
            run->IsHeldBy(*items))
        {
            // The loop's own increment does the last step: a run of 5 at item 2 sets the index to
            // 6, and item 7 comes next.
            index += run->m_count - 1;
            continue;
        }
        AEValueExpr* item = items->GetChild(index);
        if (!item->IsUnnamed())
        {
            continue;
        }
        if (!m_queryScope->GetUnnamedExprsAllowedInSelectBlock())
        {
            SETHROW(SE_ERR_NO_COL_NAME_SPECIFIED_RELATION_NAME_UNKNOWN,
                    Support::tavro_wstring(std::to_string(index + 1)));
        }
        // The new AERename takes its share of the item before ReplaceNode puts it in the item's
        // place, so the item lives on as the operand of the rename.
        items->ReplaceNode(index, Support::SharedPtr<AEValueExpr>(
                                      new AERename(Support::SharedPtr<AEValueExpr>(item),
                                                   m_queryScope->GetNextExprColumnName())));
    }
}

// Handles two shapes: a plain limit, whose second child is an optional PERCENT flag, and a limit
// with a skip, whose second child is the row count.
void AESelectBlockBuilder::ProcessSelectLimit(PSParseNode* in_selectLimit)
{
    TAVRO_ASSERT(in_selectLimit);
    const bool isTop = IsOfKind(in_selectLimit, PS_NT_SELECT_LIMIT);
    if (IsNull(in_selectLimit) || (!isTop && !IsOfKind(in_selectLimit, PS_NT_SELECT_LIMIT_SKIP)))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    PSParseNode* first = in_selectLimit->GetChild(0);
    PSParseNode* second = in_selectLimit->GetChild(1);
    // With ORDER BY the limit goes with the sort, at the statement level;
    // in the top-most block a set operation keeps it with its operand.
    const bool isBuiltHere =
        !m_queryScope->HasOrderBy() || (m_queryScope->IsTopMost() && m_queryScope->HasSetOperation());
    if (!isBuiltHere)
    {
        return;
    }
    // The limit belongs to no clause, so the clause set last must not stay current while its value
    // is built.
    m_queryScope->SetCurrentClause(AE_QS_NONE);
    Support::SharedPtr<AEValueExpr> firstValue = AEValueExprBuilder(m_queryScope).Build(first);
    if (isTop)
    {
        const bool isPercent = !IsNull(second) && (PS_FLAG_PERCENT == second->GetFlagValue());
        m_nodePtr = Support::AutoPtr<AERelationalExpr>(new AETop(std::move(m_nodePtr), firstValue, isPercent));
        return;
    }
    // The third argument selects the AETop form: a flag for the plain limit, a row count
    // expression here.
    Support::SharedPtr<AEValueExpr> count = AEValueExprBuilder(m_queryScope).Build(second);
    m_nodePtr = Support::AutoPtr<AERelationalExpr>(new AETop(std::move(m_nodePtr), firstValue, count));
}

} // namespace SQLEngine
} // namespace Tavro
