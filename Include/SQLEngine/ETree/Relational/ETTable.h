#pragma once

#include "SQLEngine/DSIExtResultSet.h"
#include "SQLEngine/ETree/Relational/ETUpdatableRelationalExpr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

// The scan of a driver's table: every move, read, bookmark and change passes
// to the table unbuffered. On the nullable side of an outer join, a table
// whose last move found no row reads as NULL in every column.
class ETTable : public ETUpdatableRelationalExpr
{
public:
    // A null table raises the invalid-argument error.
    ETTable(Support::SharedPtr<DSIExtResultSet> in_table, bool in_isOuterJoinExpr);
    ~ETTable() override;

    ET_DECLARE_NODE_OPERATIONS();
    size_t GetChildCount() const override { return 0; }
    // The invalid-operation error: a table has no children.
    ETNode* GetChild(size_t in_index) override;

    ETTable* GetAsTable() override { return this; }
    void Open(const Context& in_context) override;
    void Close() override;
    bool IsOpen() override { return m_isOpen; }
    void Reset() override;
    bool DoMove(const ETMoveRequest& in_request) override;
    DSI::IColumn* GetColumn(uint16_t in_column) override;
    DSI::IColumns* GetColumns() override;
    uint16_t GetColumnCount() override;
    bool GetDataNeeded(uint16_t in_column) override;
    bool GetRowCount(uint64_t& out_rowCount) override;
    bool IsOffsetSupported() override;
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override;
    bool MarkCell(uint16_t in_column) override;
    // Whatever the table answers; its bulk fetch moves it as its moves do.
    bool IsBulkFetchSupported(std::set<uint32_t>& io_columns) override;
    uint64_t DoBulkFetch(uint64_t in_rowCount, const std::vector<DSI::IBulkProcessor*>& in_processors) override;

    uint32_t GetBookmarkSize() override;
    void GetBookmark(unsigned char* out_bookmark) override;
    bool GotoBookmark(const unsigned char* in_bookmark) override;

    void AppendRow() override;
    void DeleteRow() override;
    Support::AutoPtr<DSI::IResult> OnFinishDMLBatch() override;
    void OnAbandonDMLBatch() override;
    // Whether the driver's table declares the column's length (see
    // DSIExtResultSet::IsColumnLengthDeclared).
    bool IsColumnLengthDeclared(uint16_t in_column) const;
    void OnFinishRowUpdate() override;
    void OnStartDMLBatch(DSIExtResultSet::DMLType in_type, uint64_t in_rowCount,
                         const std::vector<uint16_t>& in_requestedColumns) override;
    void OnStartRowUpdate() override;
    bool WriteData(uint16_t in_column, Support::SqlData* in_sqlData, int64_t in_offset, bool in_isDefault) override;

protected:
    // The scans over a driver table that keep or steer its rows (the cached
    // and the indexed table) reach the table and the row state.
    DSIExtResultSet& Table() const;
    const Support::SharedPtr<DSIExtResultSet>& SharedTable() const { return m_deiTable; }

    Support::SharedPtr<DSIExtResultSet> m_deiTable;
    bool m_isOuterJoinExpr;
    // Whether the last move found a row.
    bool m_hasRow;
    bool m_isOpen;
};

} // namespace SQLEngine
} // namespace Tavro
