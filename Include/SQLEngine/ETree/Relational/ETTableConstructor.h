#pragma once

#include "DSI/IColumns.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/ETUnaryExprT.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "Support/AutoPtr.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

class AEValueList;
class ETMaterializer;

// The rows of a VALUES list. All cells sit in one flat list, row after row:
// the cell of row r and column c is item r * column count + c. Every move,
// whatever its direction, steps to the next row.
class ETTableConstructor
    : public ETUnaryExprT<ETRelationalExpr, ETValueList, Support::AutoPtr<ETValueList>>
{
public:
    // Takes the output columns (names and types of the target); none is an
    // internal assertion.
    explicit ETTableConstructor(Support::AutoPtr<DSI::IColumns> in_columns);
    ~ETTableConstructor() override;

    ET_DECLARE_NODE_OPERATIONS();

    // Appends one row before the node is opened: each expression is
    // materialized and, unless it is a DEFAULT or a NULL, converted to its
    // column's type. The row must have a cell per column (an internal
    // assertion).
    void AddRow(AEValueList& in_row, ETMaterializer& in_materializer);

    void Open(const Context& in_context) override;
    void Close() override;
    void Reset() override;
    bool IsOpen() override;
    bool DoMove(const ETMoveRequest& in_request) override;
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override;
    bool MarkCell(uint16_t in_column) override;
    bool GetRowCount(uint64_t& out_rowCount) override;
    DSI::IColumn* GetColumn(uint16_t in_column) override;
    DSI::IColumns* GetColumns() override;
    uint16_t GetColumnCount() override { return m_numColumns; }
    bool GetDataNeeded(uint16_t) override { return true; }
    bool IsOffsetSupported() override { return false; }

    // The bookmark is the 1-based row number, 8 bytes in host order.
    uint32_t GetBookmarkSize() override { return sizeof(uint64_t); }
    void GetBookmark(unsigned char* out_bookmark) override;
    bool GotoBookmark(const unsigned char* in_bookmark) override;

private:
    uint64_t RowCount() const;
    size_t CurrentCell(uint16_t in_column) const;

    Support::AutoPtr<DSI::IColumns> m_columns;
    uint16_t m_numColumns;
    // 0 before the first row, else the 1-based number of the current row.
    uint64_t m_currentRow;
};

} // namespace SQLEngine
} // namespace Tavro
