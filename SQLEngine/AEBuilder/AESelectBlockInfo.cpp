/*
 * Gathers what one SELECT block needs for aggregation: a single list holding the grouping
 * expressions first and the aggregate functions after them, with counts and flags beside it. The
 * clauses feed it in a fixed order, kept by m_lastAggrClause: grouping expressions enter while it
 * still says GROUP BY, and the first aggregate closes that phase. Positions handed out are places
 * in the shared list. Once TakeAggrList has given the list away, methods that need it throw.
 * AEColumnRun separately tests whether a stretch of a value list is still a run of one relation's
 * columns.
 */
#include "SQLEngine/AEBuilder/AESelectBlockInfo.h"

#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/SEColumnNumbers.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

using Support::SharedPtr;

namespace {

const char SPEC_INFO_PATH[] = "AEBuilder/AESelectBlockInfo";

bool IsAggregateFunction(const AEValueExpr& in_value)
{
    const AENodeType type = in_value.GetNodeType();
    return (AE_NT_VX_AGGR_FN == type) || (AE_NT_VX_COUNTSTAR == type) || (AE_NT_VX_CUSTOM_AGGR_FN == type);
}

// Narrows a list position to the 16 bits used for column numbers. The assertion on the upper limit
// comes first, as the cast would silently drop high bits.
uint16_t CheckedPosition(size_t in_position)
{
    TAVRO_ASSERT(in_position <= SE_MAX_COLUMN_NUMBER);
    return static_cast<uint16_t>(in_position);
}

// Whether the item is the column of the relation, as made by a star.
bool IsRunColumn(AEValueExpr* in_item, const AENamedRelationalExpr* in_relation, uint16_t in_column)
{
    // The kind is tested before GetAsColumn, so a computed item in the list simply fails the
    // match.
    if (AE_NT_VX_COLUMN != in_item->GetNodeType())
    {
        return false;
    }
    const AEColumn* column = in_item->GetAsColumn();
    return column->HasNamedRelation() && (nullptr == column->GetMaterializedRelationalExpr()) &&
           (column->GetNamedRelationalExpr() == in_relation) && (column->GetColumnNum() == in_column);
}

} // namespace

// Compares the two ends of the run and does not read the items between them, so the cost does not
// grow with the run. With first item 2, first column 0 and count 3, item 2 must be column 0 and
// item 4 must be column 2.
bool AEColumnRun::IsHeldBy(AEValueList& in_list) const
{
    // An empty run has to leave here: below, a count of 0 would make the last offset wrap to
    // 65535. The second test keeps both GetChild calls inside the list.
    if ((0 == m_count) || (m_firstItem + m_count > in_list.GetChildCount()))
    {
        return false;
    }
    const uint16_t last = static_cast<uint16_t>(m_count - 1);
    return IsRunColumn(in_list.GetChild(m_firstItem), m_relation, m_firstColumn) &&
           IsRunColumn(in_list.GetChild(m_firstItem + last), m_relation, static_cast<uint16_t>(m_firstColumn + last));
}

// GROUP BY as the starting clause is what lets AddGroupingExpr accept entries at first.
AESelectBlockInfo::AESelectBlockInfo()
    : m_aggrList(new AEValueList()),
      m_lastAggrClause(AE_QS_GROUP_BY),
      m_groupingExprCount(0),
      m_selectItemCount(0),
      m_hasDistinct(false),
      m_hasOrderBy(false),
      m_isProjectionNeeded(false)
{
}

AESelectBlockInfo::AESelectBlockInfo(AESelectBlockInfo&& io_source)
    : m_aggrList(std::move(io_source.m_aggrList)),
      m_lastAggrClause(io_source.m_lastAggrClause),
      m_groupingExprCount(io_source.m_groupingExprCount),
      m_selectItemCount(io_source.m_selectItemCount),
      m_hasDistinct(io_source.m_hasDistinct),
      m_hasOrderBy(io_source.m_hasOrderBy),
      m_isProjectionNeeded(io_source.m_isProjectionNeeded),
      m_columnRuns(std::move(io_source.m_columnRuns))
{
}

AESelectBlockInfo::~AESelectBlockInfo() = default;

AEValueList& AESelectBlockInfo::List() const
{
    if (m_aggrList.IsNull())
    {
        SETHROW_INVALID_OPR_IN("AggregationList", SPEC_INFO_PATH);
    }
    return *m_aggrList;
}

// Returns the position of an equal aggregate if there is one, else appends the new one. Clauses
// may repeat or move forward but not go back, and GROUP BY itself is refused. io_entry ends up as
// the node that is really in the list, so the caller can share it.
uint16_t AESelectBlockInfo::AddAggrFunctionIfNotFound(SharedPtr<AEValueExpr> in_aggrFn, AEQSClauseType in_clause,
                                                    SharedPtr<AEValueExpr>& io_entry)
{
    TAVRO_ASSERT(!in_aggrFn.IsNull());
    TAVRO_ASSERT(IsAggregateFunction(*in_aggrFn));
    if ((m_lastAggrClause > in_clause) || (AE_QS_GROUP_BY == in_clause))
    {
        SETHROW_LOGIC_ERROR_IN(SPEC_INFO_PATH);
    }
    AEValueList& list = List();
    uint16_t position = SE_INVALID_COLUMN_NUMBER;
    // The search starts behind the grouping expressions. With 2 of them and 3 entries in the list,
    // only entry 2 is compared.
    if (!FindInAggrList(in_aggrFn.Get(), m_groupingExprCount, list.GetChildCount(), position, io_entry))
    {
        if (AE_QS_ORDER_BY == in_clause)
        {
            // No visible item computes the new aggregate.
            SetProjectionNeeded();
        }
        position = CheckedPosition(list.AddNode(in_aggrFn));
        if (io_entry.Get() != in_aggrFn.Get())
        {
            io_entry = in_aggrFn;
        }
    }
    m_lastAggrClause = in_clause;
    TAVRO_ASSERT(SE_INVALID_COLUMN_NUMBER != position);
    return position;
}

// Appends without looking for an equal entry; FindGroupingExpr serves a caller that wants to know
// first. Refusing late calls keeps the grouping expressions together at the front, which both
// searches rely on.
uint16_t AESelectBlockInfo::AddGroupingExpr(SharedPtr<AEValueExpr> in_grpExpr)
{
    TAVRO_ASSERT(!in_grpExpr.IsNull());
    if (AE_QS_GROUP_BY != m_lastAggrClause)
    {
        SETHROW_LOGIC_ERROR_IN(SPEC_INFO_PATH);
    }
    const uint16_t position = CheckedPosition(List().AddNode(in_grpExpr));
    ++m_groupingExprCount;
    return position;
}

bool AESelectBlockInfo::FindGroupingExpr(AEValueExpr* in_valExpr, uint16_t& out_position,
                                       SharedPtr<AEValueExpr>& out_entry)
{
    // The count is tested first, so a block without grouping answers false without touching the
    // list, even after the list was taken.
    return (0 != m_groupingExprCount) && FindInAggrList(in_valExpr, 0, m_groupingExprCount, out_position, out_entry);
}

// Searches from in_startPos up to, but not including, in_endPos. On a miss both outputs keep their
// old values.
bool AESelectBlockInfo::FindInAggrList(AEValueExpr* in_valExpr, size_t in_startPos, size_t in_endPos,
                                     uint16_t& out_position, SharedPtr<AEValueExpr>& out_entry)
{
    TAVRO_ASSERT(in_valExpr);
    AEValueList& list = List();
    TAVRO_ASSERT(in_endPos <= list.GetChildCount());
    size_t found = 0;
    if (!list.FindNode(in_valExpr, in_startPos, in_endPos, found))
    {
        return false;
    }
    out_position = CheckedPosition(found);
    out_entry = list.GetChild(found);
    return true;
}

Support::AutoPtr<AEValueList> AESelectBlockInfo::TakeAggrList()
{
    if (m_aggrList.IsNull())
    {
        SETHROW_INVALID_OPR_IN("TakeAggrList", SPEC_INFO_PATH);
    }
    return std::move(m_aggrList);
}

void AESelectBlockInfo::SetHasDistinct(bool in_hasDistinct)
{
    // The flag may be raised once; any further call after that trips the assertion, even one
    // passing false.
    TAVRO_ASSERT(!m_hasDistinct);
    m_hasDistinct = in_hasDistinct;
}

void AESelectBlockInfo::SetHasOrderBy(bool in_hasOrderBy)
{
    TAVRO_ASSERT(!m_hasOrderBy);
    m_hasOrderBy = in_hasOrderBy;
}

} // namespace SQLEngine
} // namespace Tavro
