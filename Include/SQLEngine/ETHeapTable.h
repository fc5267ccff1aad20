#pragma once

#include "DSI/TemporaryTable/ITemporaryTable.h"
#include "DSI/TemporaryTable/RowProperties.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETKeySet.h"
#include "SQLEngine/ETRowComparator.h"
#include "SQLEngine/SESortKeys.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Tavro {
namespace DSI {
class IColumns;
} // namespace DSI

namespace SQLEngine {

class DSIExtCustomBehaviorProvider;
class DSIExtDataEngineContext;
class ETRelationalExpr;

// The first rows of a relation in sort order, when only a bounded number of
// them is wanted (TOP n over ORDER BY) or the relation's row count is known
// and small. The rows live in one buffer of the row layout, allocated once:
// heap size rows, and a block of rows the source's rows are read into. While
// the source is read the kept rows form a max-heap, and a row that sorts
// before the heap's last one (or ties with it: later rows win) takes its
// place, its buffer going to the block instead. A source that fetches in
// bulk fills the whole block at once, and a row whose first integer key
// already sorts after the heap's last row is not copied at all. Never
// spills; served through any cursor movement afterwards.
class ETHeapTable : public DSI::ITemporaryTable
{
public:
    // At least one sort specification (an internal assertion). With
    // in_isHeapSizeExact the source is expected to yield exactly the heap
    // size rows: fewer are served with a logged warning, more raise
    // SE_ERR_MAX_ROW_SIZE_EXCEEDED.
    ETHeapTable(DSI::IColumns& in_columns, DSIExtCustomBehaviorProvider* in_provider,
                const std::vector<SESortSpec>& in_sortSpecs, unsigned int in_nullCollation,
                ETRelationalExpr& in_source, uint64_t in_heapSize, bool in_isHeapSizeExact,
                const DSI::RowProperties& in_rowProperties, DSIExtDataEngineContext& in_context);
    ~ETHeapTable() override;

    ETHeapTable(const ETHeapTable&) = delete;
    ETHeapTable& operator=(const ETHeapTable&) = delete;

    // Reads the open source to its end and keeps its first rows in sort
    // order; the cursor stands before the first of them. A source without
    // long data only (an internal assertion).
    void RetrieveAndSort();

    // Empties the table until the next RetrieveAndSort.
    void CloseCursor() override;

    // The first move counts from before the first row; then the cursor
    // arithmetic of a table of Size() rows.
    bool Move(DSI::DSIDirection in_direction, int64_t in_offset) override;
    bool RetrieveData(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset, int64_t in_maxSize) override;

    // Before the first row again, keeping the rows.
    void Rewind()
    {
        m_isPositioned = false;
        m_currentRow = 0;
    }

    // The row the cursor stands on (an internal assertion that it does).
    uint64_t GetCurrentRow() const;
    uint64_t Size() const { return m_size; }

    DSI::DSIResultType GetResultType() override { return DSI::RESULT_SET; }
    bool HasRowCount() override { return true; }
    DSI::IColumns* GetSelectColumns() override { return &m_selectColumns; }
    bool IsBulkFetchSupported(std::set<uint32_t>&) override { return false; }
    void MarkCell(uint16_t) override {}
    void SetFetchRowsetSize(uint64_t) override {}
    // Every direction is served whatever the type, so any type is taken.
    void SetCursorType(DSI::DSICursorType) override {}

    // Rows come only from the source: AppendRow raises "FuncNotSupported",
    // the others the invalid-operation error.
    void AppendRow() override;
    bool WriteData(uint16_t in_column, Support::SqlData* in_sqlData, uint64_t in_offset) override;
    bool LastAppendFilledBlock() override;
    uint64_t BulkFetch(uint64_t in_rowsetSize, const std::vector<DSI::IBulkProcessor*>& in_bulkProcessors) override;
    void SetDataNeeded(uint16_t in_column, bool in_dataNeeded) override;
    bool GetDataNeeded(uint16_t in_column) override;

private:
    void PrepareSortKeys(const std::vector<SESortSpec>& in_sortSpecs, DSIExtCustomBehaviorProvider* in_provider,
                         unsigned int in_nullCollation);
    bool IsSourceKnownEmpty();
    bool MoveSource();
    void ReadSourceByRows();
    void ReadSourceRow(std::vector<ETDataRequest>& io_requests, unsigned char* out_row);
    // False, reading nothing, when the source cannot fetch every column in
    // bulk.
    bool ReadSourceInBlocks();
    // Keeps the row while the heap fills, then when it sorts no later than
    // the heap's last row; a kept row's buffer is swapped for the evicted
    // one.
    void OfferRow(unsigned char*& io_row);
    void RefuseRowBeyondExactSize();
    void WarnOfMissingRows(uint64_t in_rowsRead);
    bool SortsBefore(const unsigned char* in_left, const unsigned char* in_right) const
    {
        return m_rowComparator(in_left, in_right);
    }
    // The buffer holds the block's row pointers, then the rows, then the
    // block's candidate flags.
    unsigned char** BlockRows() { return reinterpret_cast<unsigned char**>(m_rowBuffers.get()); }
    unsigned char* RowBuffer(uint64_t in_index)
    {
        return m_rowBuffers.get() + m_blockRowCount * sizeof(unsigned char*) + in_index * m_rowLength;
    }
    unsigned char* IsCandidate() { return RowBuffer(m_heapSize + m_blockRowCount); }

    const uint64_t m_heapSize;
    uint64_t m_size;
    const bool m_isHeapSizeExact;
    DSI::IColumns& m_selectColumns;
    ETRelationalExpr& m_srcRelExpr;
    DSIExtDataEngineContext& m_dataEngineContext;
    const DSI::RowProperties m_rowProperties;
    Support::AutoPtr<ETKeySet> m_sortKeys;
    ETRowComparator m_rowComparator;
    const uint64_t m_rowLength;
    const uint64_t m_blockRowCount;
    const uint64_t m_bufferSize;
    std::unique_ptr<unsigned char[]> m_rowBuffers;
    std::vector<unsigned char*> m_rows;
    // Whether the kept rows were ordered as a heap: more rows came than it
    // holds.
    bool m_isHeapFormed;
    bool m_isPositioned;
    uint64_t m_currentRow;
};

} // namespace SQLEngine
} // namespace Tavro
