#pragma once

#include "DSI/IResult.h"
#include "DSI/IResults.h"
#include "Support/AutoPtr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class ETResultSet;

// The results of one query over all its parameter sets: one result set per
// set, either presented apart or coalesced into one forward-only result that
// reads the sets' rows one after the other, with one cursor open at a time.
// As a result it is valid only when coalescing.
class ETQueryResult : public DSI::IResults, public DSI::IResult
{
public:
    // At most this many result sets are held.
    static constexpr size_t MAX_RESULTS = 65535;

    explicit ETQueryResult(bool in_coalesceResultSets);
    ~ETQueryResult() override;

    ETQueryResult(const ETQueryResult&) = delete;
    ETQueryResult& operator=(const ETQueryResult&) = delete;

    // The result set of one parameter set (counted from 1; 0 for none). A
    // null one, or one whose columns differ from the first's, raises the
    // invalid-argument error; a full list the invalid-operation error
    // ("AddResult"). A refused result set is destroyed.
    void AddResult(Support::AutoPtr<ETResultSet> in_resultSet, uint64_t in_parameterSet);

    // IResults.
    DSI::IResult* GetCurrentResult() override;
    // Coalesced, only a single result has a source parameter set.
    bool GetSourceParameterSet(uint64_t& out_index) const override;
    uint16_t GetResultsCount() override;
    bool Next() override;
    void Reset() override;

    // IResult, of the coalesced results.
    uint64_t BulkFetch(uint64_t in_rowsetSize, const std::vector<DSI::IBulkProcessor*>& in_bulkProcessors) override;
    void CloseCursor() override;
    void SetDataNeeded(uint16_t in_column, bool in_dataNeeded) override;
    bool GetDataNeeded(uint16_t in_column) override;
    bool RetrieveData(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset, int64_t in_maxSize) override;
    void MarkCell(uint16_t in_column) override;
    DSI::DSIResultType GetResultType() override;
    bool HasRowCount() override;
    // The sum over the result sets; false when one is unknown or the sum
    // overflows.
    bool GetRowCount(uint64_t& out_rowCount) override;
    using DSI::IResult::GetRowCount;
    DSI::IColumns* GetSelectColumns() override;
    bool IsBulkFetchSupported(std::set<uint32_t>& io_columnsNeeded) override;
    // Forward-only only; opens the first result set.
    void SetCursorType(DSI::DSICursorType in_cursorType) override;
    void SetFetchRowsetSize(uint64_t in_rowsetSize) override;
    // Next only; moves on to the following result set when one runs out.
    bool Move(DSI::DSIDirection in_direction, int64_t in_offset) override;
    const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override;

private:
    struct Result
    {
        Result(Support::AutoPtr<ETResultSet> in_resultSet, uint64_t in_parameterSet);

        Support::AutoPtr<ETResultSet> m_resultSet;
        uint64_t m_parameterSet;
    };

    const Result* ResultAt(size_t in_index) const;
    // Makes the result at the index current (past the end: none).
    void SetCurrent(size_t in_index);
    ETResultSet& CurrentResultSet();
    void CheckColumnsMatchFirst(ETResultSet& in_resultSet);

    std::vector<Result> m_results;
    size_t m_current;
    // The result set at m_current, null past the end: every cell read of a
    // coalesced result goes to it.
    ETResultSet* m_currentResultSet;
    const bool m_coalesce;
};

} // namespace SQLEngine
} // namespace Tavro
