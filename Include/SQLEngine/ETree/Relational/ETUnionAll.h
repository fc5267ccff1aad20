#pragma once

#include "DSI/IColumns.h"
#include "SQLEngine/ETree/Relational/ETBinaryRelationalExpr.h"
#include "Support/AutoPtr.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// UNION ALL: every row of the left operand, then every row of the right,
// duplicates kept. A bookmark is the current operand's, padded to the larger
// operand size, then one byte: 1 for a row of the left operand, 0 for the
// right.
class ETUnionAll : public ETBinaryRelationalExpr
{
public:
    // Null operands or columns, a column count that differs from either
    // operand's, or an operand bookmark size of 65535 raise the
    // invalid-argument error.
    ETUnionAll(Support::AutoPtr<ETRelationalExpr> in_left, Support::AutoPtr<ETRelationalExpr> in_right,
               Support::AutoPtr<DSI::IColumns> in_columns);
    ~ETUnionAll() override;

    ET_DECLARE_NODE_OPERATIONS();

    // Both operands with the caller's context; the left one becomes current.
    void Open(const Context& in_context) override;
    void Reset() override;
    void Close() override;
    bool IsOpen() override;
    // The current operand's next row; at the left operand's end, the right
    // operand's first in the same call.
    bool DoMove(const ETMoveRequest& in_request) override;
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override;
    bool MarkCell(uint16_t in_column) override;
    DSI::IColumn* GetColumn(uint16_t in_column) override;
    DSI::IColumns* GetColumns() override;
    uint16_t GetColumnCount() override;
    bool GetDataNeeded(uint16_t in_column) override;
    // The sum, unknown when either count is or when it leaves 64 bits.
    bool GetRowCount(uint64_t& out_rowCount) override;
    bool IsOffsetSupported() override;
    // The operands may lose their bookmarks: the size is computed again.
    void DisableCacheSelectivelyInSubtree() override;

    uint32_t GetBookmarkSize() override;
    void GetBookmark(unsigned char* out_bookmark) override;
    bool GotoBookmark(const unsigned char* in_bookmark) override;

private:
    static uint16_t ComputeBookmarkSize(uint32_t in_leftSize, uint32_t in_rightSize);

    Support::AutoPtr<DSI::IColumns> m_columns;
    ETRelationalExpr* m_currentOperand;
    uint16_t m_bookmarkSize;
};

} // namespace SQLEngine
} // namespace Tavro
