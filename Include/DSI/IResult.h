#pragma once

#include "DSI/DSIResultTypes.h"

#include <cstdint>
#include <set>
#include <vector>

namespace Tavro {
namespace Support {
class SqlData;
} // namespace Support

namespace DSI {

class ExecutedSQLInfo;
class IBulkProcessor;
class IColumns;

// How a cell of a column can be read without a value holder in between.
enum class DirectCellForm
{
    NONE,  // only through RetrieveData
    FIXED, // ReadFixedCell: the native value of the column's SQL type
    BYTES  // ViewCellBytes: the value's own bytes, in the column's encoding
};

// One result of an execution: a row count or a result set.
class IResult
{
public:
    // A row count that is not known.
    static constexpr uint64_t ROW_COUNT_UNKNOWN = UINT64_MAX;

    virtual ~IResult();

    // Pushes up to in_rowsetSize rows after the current one into the
    // processors, possibly in several segments; the rows delivered, 0 once
    // past the end. A caller that wants a full rowset calls again while rows
    // keep coming.
    virtual uint64_t BulkFetch(uint64_t in_rowsetSize, const std::vector<IBulkProcessor*>& in_bulkProcessors) = 0;
    virtual void CloseCursor() = 0;
    virtual void SetDataNeeded(uint16_t in_column, bool in_dataNeeded) = 0;
    virtual bool GetDataNeeded(uint16_t in_column) = 0;
    // Writes the cell into the holder from the byte offset, at most the
    // maximum size (-1: all); true while data remains.
    virtual bool RetrieveData(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset, int64_t in_maxSize) = 0;
    virtual void MarkCell(uint16_t in_column) = 0;

    // The direct read a column's cells offer, fixed for the result's life;
    // a reader that takes it sees exactly what RetrieveData would have put
    // into the column's holder. Default: none.
    virtual DirectCellForm GetDirectCellForm(uint16_t in_column);
    // FIXED: the current row's value written at out_value (not necessarily
    // aligned); false for a null cell, with nothing written. Default: raises
    // InvalidOperation.
    virtual bool ReadFixedCell(uint16_t in_column, void* out_value);
    // BYTES: the current row's whole value, valid until the cursor moves;
    // false for a null cell. Default: raises InvalidOperation.
    virtual bool ViewCellBytes(uint16_t in_column, const void*& out_bytes, uint64_t& out_length);
    virtual DSIResultType GetResultType() = 0;
    virtual bool HasRowCount() = 0;
    // Default: raises InvalidOperation; a result with a row count overrides it.
    virtual uint64_t GetRowCount();
    // False (count untouched) without a row count or when it is not known.
    virtual bool GetRowCount(uint64_t& out_rowCount);
    virtual IColumns* GetSelectColumns() = 0;
    virtual bool IsBulkFetchSupported(std::set<uint32_t>& io_columnsNeeded) = 0;
    virtual void SetCursorType(DSICursorType in_cursorType) = 0;
    virtual void SetFetchRowsetSize(uint64_t in_rowsetSize) = 0;
    virtual bool Move(DSIDirection in_direction, int64_t in_offset) = 0;

    // Whether Move to the next row and RetrieveData of a whole cell do no
    // floating-point arithmetic (timing, decoding) at all, so that a fetch
    // whose conversions do none either may skip the export's floating-point
    // guard. Default: they may.
    virtual bool IsRowStepFloatingPointFree() const { return false; }
    // Default: the unknown statement.
    virtual const ExecutedSQLInfo& GetExecutedSQLInfo() const;
};

} // namespace DSI
} // namespace Tavro
