#pragma once

#include "DSI/DSIResultTypes.h"
#include "SQLEngine/ETree/ETCacheInvalidationListener.h"
#include "SQLEngine/ETree/Relational/ETUnaryRelationalExpr.h"
#include "SQLEngine/SESortKeys.h"
#include "Support/AutoPtr.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {
class IColumns;
class IMemoryContext;
} // namespace DSI

namespace SQLEngine {

class DSIExtDataEngineContext;
class SortedTemporaryTableWrapper;

// ORDER BY: Open reads the whole operand into a temporary table and sorts
// it; the rows are then served from the table in sort order, any way the
// cursor moves. A heap of the first rows serves TOP n over ORDER BY when
// they fit. The rows are sorted again at the Reset after a relation the
// operand depends on moved (the listener's flag); every Reset rewinds.
class ETSort : public ETUnaryRelationalExpr, public ETCacheInvalidationListener
{
public:
    // Null columns raise the invalid-argument error. A restricted column
    // count other than 0 shows only that many leading operand columns; the
    // others serve as sort keys only. A null context, a restricted count
    // above the operand's and a column named twice among the sort
    // specifications are internal assertions.
    ETSort(const DSI::IMemoryContext& in_memoryContext, Support::AutoPtr<ETRelationalExpr> in_operand,
           Support::AutoPtr<DSI::IColumns> in_columns, const std::vector<SESortSpec>& in_sortSpecs,
           uint16_t in_restrictedColCount, const std::atomic<bool>& in_isCanceled, DSIExtDataEngineContext* in_context);
    ~ETSort() override;

    ET_DECLARE_NODE_OPERATIONS();

    // Opens the operand without a row limit and reads it to its end; the
    // caller's row limit only chooses the table.
    void Open(const Context& in_context) override;
    void Reset() override;
    void Close() override;
    bool IsOpen() override;
    bool DoMove(const ETMoveRequest& in_request) override;
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override;
    bool MarkCell(uint16_t) override { return false; }
    uint16_t GetColumnCount() override;
    DSI::IColumn* GetColumn(uint16_t in_column) override;
    DSI::IColumns* GetColumns() override;
    // The sorted rows, once open.
    bool GetRowCount(uint64_t& out_rowCount) override;
    bool IsOffsetSupported() override { return true; }

    // The row's index in the sorted table, 8 bytes in host order.
    uint32_t GetBookmarkSize() override { return sizeof(uint64_t); }
    void GetBookmark(unsigned char* out_bookmark) override;
    bool GotoBookmark(const unsigned char* in_bookmark) override;

    const SortedTemporaryTableWrapper& GetTable() const { return *m_tempTable; }

    // Before the first Open: rows repeated byte for byte are sorted once,
    // with one more column after the operand's that counts them (the
    // repeated-row fold). Only a sort that shows every operand column can.
    bool CanFoldRepeatedRows() const { return 0 == m_restrictedColCount; }
    void FoldRepeatedRows();
    // The column counting a row's repeats, once they are folded.
    bool IsFoldingRepeatedRows() const { return m_isFolding; }
    uint16_t GetRepeatColumn() const;

private:
    void SortRows();
    void MakeTable();

    const DSI::IMemoryContext& m_memoryContext;
    const std::vector<SESortSpec> m_sortSpecs;
    DSIExtDataEngineContext* m_context;
    Support::AutoPtr<DSI::IColumns> m_columns;
    // The columns the table keeps: the operand's, and a folded row's count.
    DSI::IColumns* m_sortedColumns;
    bool m_isFolding;
    Support::AutoPtr<SortedTemporaryTableWrapper> m_tempTable;
    const uint16_t m_restrictedColCount;
    const std::atomic<bool>& m_isCanceled;
    DSI::DSICursorType m_cursorType;
};

} // namespace SQLEngine
} // namespace Tavro
