#pragma once

#include "DSI/DSIResultTypes.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/SESortKeys.h"
#include "Support/AutoPtr.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {
class IColumns;
class IMemoryContext;
class ITemporaryTable;
class RowProperties;
} // namespace DSI

namespace SQLEngine {

class DSIExtDataEngineContext;
class ETHeapTable;
class ETSortedTemporaryTable;

// The table a sort holds its rows in, chosen anew at every Open: a heap
// table when the rows kept (the caller's row limit, or the operand's own row
// count) fit in 2 MiB of row buffers and no column holds long data, a
// sorted table that may spill otherwise. Reads from the operand, which it
// does not own.
class SortedTemporaryTableWrapper
{
public:
    // The most bytes of rows a heap table keeps.
    static constexpr uint64_t HEAP_TABLE_BYTES = 2097152;

    // in_columnCount is the caller's and takes no part here.
    SortedTemporaryTableWrapper(const DSI::IMemoryContext& in_memoryContext, ETRelationalExpr& in_operand,
                                DSI::IColumns& in_columns, const std::vector<SESortSpec>& in_sortSpecs,
                                uint16_t in_columnCount, const std::atomic<bool>& in_cancel,
                                DSIExtDataEngineContext& in_context);
    virtual ~SortedTemporaryTableWrapper();

    SortedTemporaryTableWrapper(const SortedTemporaryTableWrapper&) = delete;
    SortedTemporaryTableWrapper& operator=(const SortedTemporaryTableWrapper&) = delete;

    // Builds the table for the context's row limit; the operand must be
    // open. The table of an earlier Open goes.
    void Open(const ETRelationalExpr::Context& in_context);
    // Reads every operand row into the table and sorts them.
    void Sort();
    bool Move(DSI::DSIDirection in_direction, int64_t in_offset);
    virtual void SetCursorType(DSI::DSICursorType in_cursorType);
    // Empties the table; Sort fills the same table again.
    void CloseCursor();
    // Before the first sorted row again, keeping the rows.
    void Rewind();

    uint64_t GetCurrentRow() const;
    uint64_t Size() const;

    bool IsOpened() const { return m_IsTableOpened; }
    bool UsesHeapTable() const { return m_useHeapTable; }
    // The row limit of the heap table came from the operand's row count.
    bool IsRowCountExact() const { return m_isRowCountExact; }
    // The open table, to read the current row's cells from.
    DSI::ITemporaryTable& GetTable() const;

private:
    bool UseHeapTable(const DSI::RowProperties& in_rowLayout, ETRelationalExpr::Context& io_context);

    // Exactly one is set once opened; the wrapper owns it.
    Support::AutoPtr<ETHeapTable> m_heapTable;
    Support::AutoPtr<ETSortedTemporaryTable> m_sortedTable;
    const DSI::IMemoryContext& m_memoryContext;
    ETRelationalExpr& m_operand;
    DSI::IColumns& m_columns;
    const std::vector<SESortSpec> m_sortSpecs;
    bool m_isRowCountExact;
    const std::atomic<bool>& m_cancel;
    DSIExtDataEngineContext& m_dataEngineContext;
    bool m_useHeapTable;
    bool m_IsTableOpened;
};

} // namespace SQLEngine
} // namespace Tavro
