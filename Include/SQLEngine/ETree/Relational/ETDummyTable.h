#pragma once

#include "SQLEngine/ETree/ETRelationalExpr.h"

namespace Tavro {
namespace SQLEngine {

// The relation of a query without a FROM clause: one row without columns
// per pass.
class ETDummyTable : public ETRelationalExpr
{
public:
    ETDummyTable();
    ~ETDummyTable() override;

    ET_DECLARE_NODE_OPERATIONS();
    size_t GetChildCount() const override { return 0; }
    // The invalid-operation error: the table has no children.
    ETNode* GetChild(size_t in_index) override;

    void Open(const Context& in_context) override;
    // Always: there is nothing to open.
    bool IsOpen() override { return true; }
    void Close() override;
    void Reset() override;
    // True the first time after construction, Close or Reset, whatever the
    // request.
    bool DoMove(const ETMoveRequest& in_request) override;
    bool GetRowCount(uint64_t& out_rowCount) override;
    uint16_t GetColumnCount() override { return 0; }
    DSI::IColumn* GetColumn(uint16_t in_column) override;
    DSI::IColumns* GetColumns() override { return nullptr; }
    bool GetDataNeeded(uint16_t in_column) override;
    bool IsOffsetSupported() override { return false; }
    uint32_t GetBookmarkSize() override { return 0; }
    // The row has no cells and no bookmark: these raise the invalid-operation
    // error.
    void GetBookmark(unsigned char* out_bookmark) override;
    bool GotoBookmark(const unsigned char* in_bookmark) override;
    bool MarkCell(uint16_t in_column) override;
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override;

private:
    bool m_hasMoved;
};

} // namespace SQLEngine
} // namespace Tavro
