#pragma once

#include "DSI/IResults.h"
#include "SQLEngine/ETree/Results/ETResult.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Tavro {
namespace DSI {
class ExecutedSQLInfo;
} // namespace DSI

namespace SQLEngine {

// The row counts of one execution over its parameter sets: one result per
// set that recorded a count, or one cumulative count. It is both the single
// result and the list of results. Counts are recorded until Freeze, and the
// list is read only after it.
class ETRowCountResult : public ETResult, public DSI::IResults
{
public:
    enum State : int32_t
    {
        // Nothing recorded for the set, or its count erased.
        NONE = 0,
        KNOWN = 1,
        // The set ran, but its row count is not known.
        UNKNOWN = 2
    };

    // The information stays the statement's.
    ETRowCountResult(uint64_t in_numParamSets, bool in_isCumulative, const DSI::ExecutedSQLInfo& in_executedSQLInfo);
    ~ETRowCountResult() override;

    // After Freeze, the invalid-operation error ("AddRowCount"). The set is
    // counted from 0 and must be below the number of sets.
    void AddRowCount(uint64_t in_paramSet, uint64_t in_rowCount, bool in_isKnown);
    // After Freeze, the invalid-operation error ("EraseRowCount").
    void EraseRowCount(uint64_t in_paramSet);
    // Ends recording: the cumulative total is summed (unknown when a set's
    // count is, or when it would pass 2^64 - 1). A second call does nothing.
    void Freeze();
    bool IsFrozen() const { return m_isFrozen; }

    // The result: a row count, no columns, no cursor; moving, reading cells
    // and setting a cursor raise the invalid-operation error naming the
    // operation.
    void CloseCursor() override {}
    bool RetrieveData(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset, int64_t in_maxSize) override;
    void MarkCell(uint16_t in_column) override;
    DSI::DSIResultType GetResultType() override { return DSI::ROW_COUNT; }
    bool HasRowCount() override;
    using ETResult::GetRowCount;
    bool GetRowCount(uint64_t& out_rowCount) override;
    DSI::IColumns* GetSelectColumns() override { return nullptr; }
    void SetCursorType(DSI::DSICursorType in_cursorType) override;
    bool Move(DSI::DSIDirection in_direction, int64_t in_offset) override;
    const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override { return m_executedSQLInfo; }
    ETRowCountResult* GetAsRowCountResult() override { return this; }

    // The list. Before Freeze, GetResultsCount and Next raise the
    // invalid-operation error naming themselves.
    DSI::IResult* GetCurrentResult() override;
    // Per set: the current entry's set counted from 1; cumulative: none.
    bool GetSourceParameterSet(uint64_t& out_index) const override;
    uint16_t GetResultsCount() override;
    bool Next() override;
    void Reset() override;

private:
    void CheckRecording(const char* in_operation) const;
    void CheckFrozen(const char* in_operation) const;
    void SkipUnrecorded();
    void SumTotal();

    const uint64_t m_numParamSets;
    const DSI::ExecutedSQLInfo& m_executedSQLInfo;
    const bool m_isCumulative;
    std::vector<std::pair<State, uint64_t>> m_rowCounts;
    uint64_t m_currentResult;
    uint64_t m_total;
    int32_t m_numResults;
    bool m_isTotalValid;
    bool m_isFrozen;
};

} // namespace SQLEngine
} // namespace Tavro
