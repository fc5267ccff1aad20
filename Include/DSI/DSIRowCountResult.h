#pragma once

#include "DSI/IResult.h"

#include <cstdint>

namespace Tavro {
namespace DSI {

// The base of results that carry only the number of rows a statement
// changed: it has no columns and no cursor, so every cursor and data
// operation raises.
class DSIRowCountResult : public IResult
{
public:
    DSIRowCountResult() = default;
    ~DSIRowCountResult() override;

    // Raises "FuncNotSupported".
    uint64_t BulkFetch(uint64_t in_rowsetSize, const std::vector<IBulkProcessor*>& in_bulkProcessors) override;
    void CloseCursor() override;
    void SetDataNeeded(uint16_t in_column, bool in_dataNeeded) override;
    bool GetDataNeeded(uint16_t in_column) override;
    bool RetrieveData(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset, int64_t in_maxSize) override;
    // Raises "CellmarkingNotSupported".
    void MarkCell(uint16_t in_column) override;
    // ROW_COUNT.
    DSIResultType GetResultType() override;
    // Null: a row count has no columns.
    IColumns* GetSelectColumns() override;
    // False; the set is left alone.
    bool IsBulkFetchSupported(std::set<uint32_t>& io_columnsNeeded) override;
    void SetCursorType(DSICursorType in_cursorType) override;
    void SetFetchRowsetSize(uint64_t in_rowsetSize) override;
    bool Move(DSIDirection in_direction, int64_t in_offset) override;

private:
    [[noreturn]] static void ThrowNotAResultSet();
};

// A row-count result with one count, which may be unknown
// (ROW_COUNT_UNKNOWN).
class DSISimpleRowCountResult : public DSIRowCountResult
{
public:
    // The count is known unless it is ROW_COUNT_UNKNOWN.
    explicit DSISimpleRowCountResult(uint64_t in_rowCount);
    ~DSISimpleRowCountResult() override;

    bool HasRowCount() override;
    // False (output untouched) while the count is unknown.
    bool GetRowCount(uint64_t& out_rowCount) override;
    using DSIRowCountResult::GetRowCount;

    // Known unless the count is ROW_COUNT_UNKNOWN.
    virtual void SetRowCount(uint64_t in_rowCount);
    virtual void SetRowCount(uint64_t in_rowCount, bool in_isKnown);

private:
    uint64_t m_rowCount;
    bool m_hasRowCount;
};

} // namespace DSI
} // namespace Tavro
