#pragma once

#include "DSI/TemporaryTable/ISwapAssistant.h"
#include "DSI/TemporaryTable/ITemporaryTable.h"
#include "DSI/TemporaryTable/RowBlock.h"
#include "DSI/TemporaryTable/SwapManager.h"
#include "Support/AutoPtr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tavro {
namespace Support {
class SqlData;
class SqlDataFactory;
class SqlTypeMetadataFactory;
} // namespace Support

namespace DSI {

class IColumn;
class IColumns;
class IMemoryContext;
class LongDataCacheTable;

// The description of a temporary table: its columns (not owned), and for
// long values the bookmark stored with each row and the cache table the
// bookmark leads to.
class TemporaryTableInfo
{
public:
    explicit TemporaryTableInfo(IColumns* in_columns);
    virtual ~TemporaryTableInfo();

    TemporaryTableInfo(const TemporaryTableInfo&) = delete;
    TemporaryTableInfo& operator=(const TemporaryTableInfo&) = delete;

    // Keeps the long values of the described columns whose type is long data,
    // and the wide text values longer than their split width, in the cache
    // table: each row stores the first bytes of such a value and the bookmark
    // of its cache row, in an extra binary column after the described ones.
    // With one such column the row keeps the value's cache key itself as its
    // bookmark instead (m_keepsCacheKeyInRow). Wide text is split only with
    // in_splitsWideText: the cache table must have been prepared alike.
    void UseLongDataCacheTable(Support::AutoPtr<LongDataCacheTable> in_table, bool in_splitsWideText = false);

    // Sets each column's kept bytes (RowProperties::GetKeptLongBytes), wide
    // text among them with in_splitsWideText; whether any column has some.
    bool MarkLongDataColumns(bool in_splitsWideText);

    // The hidden BINARY column of in_size bytes after the described columns
    // that keeps each row's bookmark, and the holder a bookmark is read into,
    // made by the given factories (the process's when null).
    void UseBookmarkColumn(uint16_t in_size, Support::SqlTypeMetadataFactory* in_typeFactory = nullptr,
                           Support::SqlDataFactory* in_dataFactory = nullptr);

    uint16_t m_bookmarkSize;
    uint16_t m_bookmarkColumnIndex;
    Support::AutoPtr<Support::SqlData> m_bookmarkData;
    Support::AutoPtr<IColumn> m_bookmarkColumn;
    IColumns* m_columns;
    // For each column, the first bytes of a value its row keeps when the
    // rest is kept elsewhere (RowProperties::GetKeptLongBytes); 0 where the
    // row holds every value whole.
    std::vector<uint32_t> m_longDataColumns;
    // The rows split wide text (RowProperties::GetSplitTextWidth): set only
    // where the longer values have somewhere else to go.
    bool m_splitsWideText;
    Support::AutoPtr<LongDataCacheTable> m_longDataCacheTable;
    // The bookmark is the cache key (length and position) of the row's one
    // long value: reading it back, as a sort's tie-break does in any order,
    // goes to the cache file directly, never through a row of the cache
    // table, which would have to be read back from the swap device first.
    bool m_keepsCacheKeyInRow;
    // Read only by derived tables: built over an execution-tree relation.
    bool m_hasRelationSource;
};

// A result whose rows are written by its owner and read back through the
// result interface, stored in the row blocks of one swap manager, so that it
// may outgrow the memory budget. A long value keeps only its first
// GetMaxCachedLOBSize() bytes in the row (a wide text value its split width);
// the rest comes from the long-data source its row's bookmark leads to.
//
// Filling: AppendRow, then WriteData for its columns, repeatedly. Reading:
// Move, then RetrieveData. Appending may resume after reading. Used by one
// thread at a time.
class TemporaryTable : public ITemporaryTable
{
public:
    TemporaryTable(const IMemoryContext& in_memoryContext,
                   Support::AutoPtr<TemporaryTableInfo> in_info,
                   uint32_t in_columnWidthLimit,
                   size_t in_hintBlockSize,
                   size_t in_minBlockCount,
                   Support::AutoPtr<ISwapAssistant> in_swapAssistant,
                   bool in_useCompression);

    ~TemporaryTable() override;

    TemporaryTable(const TemporaryTable&) = delete;
    TemporaryTable& operator=(const TemporaryTable&) = delete;

    // The leading bytes of a long value stored in its row.
    static uint32_t GetMaxCachedLOBSize();

    // "FuncNotSupported".
    uint64_t BulkFetch(uint64_t in_rowsetSize, const std::vector<IBulkProcessor*>& in_bulkProcessors) override;

    // Drops every row; the table can be filled again.
    void CloseCursor() override;

    void SetDataNeeded(uint16_t in_column, bool in_dataNeeded) override;
    bool GetDataNeeded(uint16_t in_column) override;

    // One column of the current row from the byte offset, at most in_maxSize
    // bytes (-1: all); true when the value continues. Past the end of a value
    // it delivers no bytes.
    bool RetrieveData(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset, int64_t in_maxSize) override;

    void MarkCell(uint16_t in_column) override;
    DSIResultType GetResultType() override;
    bool HasRowCount() override;
    uint64_t GetRowCount() override;
    bool GetRowCount(uint64_t& out_rowCount) override;
    IColumns* GetSelectColumns() override;
    bool IsBulkFetchSupported(std::set<uint32_t>& io_columnsNeeded) override;
    void SetCursorType(DSICursorType in_cursorType) override;
    void SetFetchRowsetSize(uint64_t in_rowsetSize) override;

    // True when the cursor is on a row. Every direction but 5 is taken; the
    // first move starts before row 0. On an empty table every move is false.
    bool Move(DSIDirection in_direction, int64_t in_offset) override;

    void AppendRow() override;

    // Writes a column of the row just appended; a long value also goes to
    // the long-data source. Returns false.
    bool WriteData(uint16_t in_column, Support::SqlData* in_sqlData, uint64_t in_offset) override;

    bool LastAppendFilledBlock() override;

    uint64_t GetCurrentRow() const { return m_currentRow; }
    uint64_t Size() const { return m_swapManager->GetRowCount(); }

protected:
    // Hooks of derived tables over a long-data source: the remainder of a long
    // value beyond the cached bytes, and the caching of a value just written.
    virtual bool RetrieveDataFromSource(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset,
                                        int64_t in_maxSize);
    virtual void WriteDataToCacheFromSource(uint16_t in_column, uint16_t in_sourceColumn,
                                            Support::SqlData* in_sqlData, uint64_t in_offset);
    // With m_keepsCacheKeyInRow: the cache copies the whole value of the
    // source column (through io_sqlData) and the row keeps its key as the
    // bookmark.
    void WriteValueAndKeyToCache(uint16_t in_sourceColumn, Support::SqlData* io_sqlData);

    // A piece of the whole long value of the column in the row whose
    // bookmark cell (m_bookmarkSize bytes) is given, wherever the cursor is:
    // as RetrieveData past the row's stored bytes. Moves the long-data
    // source, never this table's cursor.
    bool RetrieveLongPartAt(const unsigned char* in_bookmark, uint16_t in_column, Support::SqlData* io_data,
                            int64_t in_offset, int64_t in_maxSize);

    // Relative steps from the current row; negative steps are refused.
    bool MoveNext(int64_t in_steps);
    bool MovePrior(int64_t in_steps);

    bool IsCachedLongDataColumn(uint16_t in_column) const { return 0 != KeptLongBytes(in_column); }
    uint32_t KeptLongBytes(uint16_t in_column) const
    {
        return in_column < m_info->m_longDataColumns.size() ? m_info->m_longDataColumns[in_column] : 0;
    }

    Support::AutoPtr<TemporaryTableInfo> m_info;
    Support::AutoPtr<SwapManager> m_swapManager;
    RowBlock* m_currentBlock;
    uint64_t m_currentRow;
    int64_t m_lastBookmarkedRow;
    // The row the long-data cache's last row belongs to.
    int64_t m_lastCachedRow;
    bool m_lastAppendFilledBlock;
    bool m_isCursorStarted;

private:
    bool MoveFirst();
    bool MoveLast();
    bool MoveNextRow();
    bool MovePriorRow();
    bool MoveAbsolute(int64_t in_row);
    bool MoveRelative(int64_t in_steps);
    bool StepForward(uint64_t in_steps);
    bool StepBack(uint64_t in_steps);
    // Positions the swap manager on the current row; false (and no current
    // block) when the table has no rows.
    bool Position();
    // The invalid-argument error for a column past the described ones.
    void CheckColumn(uint16_t in_column) const
    {
        if (in_column >= m_columnCount)
        {
            ThrowInvalidColumn();
        }
    }
    [[noreturn]] static void ThrowInvalidColumn();
    bool HoldsCurrentRow() const { return m_currentBlock->HasRow(m_currentRow); }
    bool RetrieveLongData(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset, int64_t in_maxSize);
    void AppendCacheRowOnce();
    bool RetrieveLongPart(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset, int64_t in_maxSize);
    // The same for the bookmark held in the information's bookmark holder.
    bool RetrieveLongPartOfBookmark(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset,
                                    int64_t in_maxSize);

    // Set by AppendRow, cleared by moving: only the row just appended takes values.
    bool m_isAppending;
    // The described columns, fixed with the layout at construction; read
    // on every cell.
    uint16_t m_columnCount;
};

} // namespace DSI
} // namespace Tavro
