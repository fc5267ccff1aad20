#pragma once

#include "SQLEngine/AEBuilder/AEQSClauseType.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class AENamedRelationalExpr;

// Select items that are columns of one relation of the block, in column
// order and resolved in the block, as the select list builder made them for
// a star: the first item, the relation, its first column and their count.
struct AEColumnRun
{
    size_t m_firstItem;
    AENamedRelationalExpr* m_relation;
    uint16_t m_firstColumn;
    uint16_t m_count;

    // Whether the list still holds the run at its place: its first and last
    // items are still the run's columns. The block's later steps replace
    // only items that are not columns of the block, so the ends vouch for
    // the items between.
    bool IsHeldBy(AEValueList& in_list) const;
};

// What a query block's builders know of its aggregation and result: the
// aggregation list (the grouping expressions in GROUP BY order, then the
// aggregate functions in the order first met, an equivalent aggregate sharing
// one position), the number of visible select items and the DISTINCT, ORDER
// BY and projection flags. Position k of the list is column k of the block's
// aggregation node.
class AESelectBlockInfo
{
public:
    AESelectBlockInfo();
    ~AESelectBlockInfo();

    // The facts of the source with its aggregation list, which the source
    // no longer holds.
    AESelectBlockInfo(AESelectBlockInfo&& io_source);
    AESelectBlockInfo(const AESelectBlockInfo&) = delete;
    AESelectBlockInfo& operator=(const AESelectBlockInfo&) = delete;
    AESelectBlockInfo& operator=(AESelectBlockInfo&&) = delete;

    // The position of the aggregate, or of an equivalent one registered
    // before, whose entry io_entry receives. Aggregates come in
    // non-decreasing clause order and never under GROUP BY (a logic error
    // otherwise); a new one in ORDER BY makes a projection necessary.
    uint16_t AddAggrFunctionIfNotFound(Support::SharedPtr<AEValueExpr> in_aggrFn, AEQSClauseType in_clause,
                                       Support::SharedPtr<AEValueExpr>& io_entry);
    // The new position; after an aggregate, a logic error.
    uint16_t AddGroupingExpr(Support::SharedPtr<AEValueExpr> in_grpExpr);
    bool FindGroupingExpr(AEValueExpr* in_valExpr, uint16_t& out_position, Support::SharedPtr<AEValueExpr>& out_entry);
    // The first entry of [in_startPos, in_endPos) equivalent to the value.
    bool FindInAggrList(AEValueExpr* in_valExpr, size_t in_startPos, size_t in_endPos, uint16_t& out_position,
                        Support::SharedPtr<AEValueExpr>& out_entry);

    // Null once taken.
    AEValueList* GetAggrList() const { return m_aggrList.Get(); }
    // Taking it a second time raises the invalid-operation error.
    Support::AutoPtr<AEValueList> TakeAggrList();
    uint16_t GetGroupingExprCount() const { return m_groupingExprCount; }

    uint16_t GetSelectItemCount() const { return m_selectItemCount; }
    void SetSelectItemCount(uint16_t in_count) { m_selectItemCount = in_count; }
    // Each flag is set at most once.
    void SetHasDistinct(bool in_hasDistinct);
    bool HasDistinct() const { return m_hasDistinct; }
    void SetHasOrderBy(bool in_hasOrderBy);
    bool HasOrderBy() const { return m_hasOrderBy; }
    void SetProjectionNeeded() { m_isProjectionNeeded = true; }
    bool IsProjectionNeeded() const { return m_isProjectionNeeded; }
    // The runs of the select list as built, for the steps that would
    // otherwise ask each item of a wide star the same question; a new list
    // starts with none.
    void ClearColumnRuns() { m_columnRuns.clear(); }
    void AddColumnRun(const AEColumnRun& in_run) { m_columnRuns.push_back(in_run); }
    const std::vector<AEColumnRun>& GetColumnRuns() const { return m_columnRuns; }

private:
    // The list, which must not have been taken.
    AEValueList& List() const;

    Support::AutoPtr<AEValueList> m_aggrList;
    AEQSClauseType m_lastAggrClause;
    uint16_t m_groupingExprCount;
    uint16_t m_selectItemCount;
    bool m_hasDistinct;
    bool m_hasOrderBy;
    bool m_isProjectionNeeded;
    std::vector<AEColumnRun> m_columnRuns;
};

} // namespace SQLEngine
} // namespace Tavro
