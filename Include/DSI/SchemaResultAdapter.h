#pragma once

#include "DSI/DSIMetadataTableID.h"
#include "DSI/IColumns.h"
#include "DSI/IResult.h"
#include "Support/AutoPtr.h"
#include "Support/Variant.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {

class IColumn;

// The column list of a reshaped result: the wrapped result's columns, with
// some positions replaced by columns of the adapter's own.
class ColumnsMetadataAdapter : public IColumns
{
public:
    // The wrapped list stays with its result, which outlives the adapter.
    explicit ColumnsMetadataAdapter(IColumns* in_wrappedColumns);
    ~ColumnsMetadataAdapter() override;

    IColumn* GetColumn(uint16_t in_index) override;
    uint16_t GetColumnCount() override;
    // Logs the replacement columns only.
    void LogColumns(Support::ILogger* in_log) override;

    // Takes the column over; a replacement already at the position goes.
    virtual void AddMappedColumn(uint16_t in_position, Support::AutoPtr<IColumn> in_column);

private:
    IColumns* m_wrappedColumns;
    Support::AutoValueMap<uint16_t, IColumn> m_replacements;
};

// A catalog result reshaped into an OLE DB schema rowset: everything is
// forwarded to the wrapped result (which already has the rowset's columns in
// order) except the columns an adapter gives new types and converted values.
class SchemaResultAdapter : public IResult
{
public:
    ~SchemaResultAdapter() override;

    // Takes the catalog result over (a result held before goes) and prepares
    // the adapter's columns. Called once, right after construction.
    virtual void TakeResult(Support::AutoPtr<IResult> in_result) = 0;

    // Not supported: an invalid-operation error.
    uint64_t BulkFetch(uint64_t in_rowsetSize, const std::vector<IBulkProcessor*>& in_bulkProcessors) override;
    bool IsBulkFetchSupported(std::set<uint32_t>& io_columnsNeeded) override;

    void CloseCursor() override;
    bool GetDataNeeded(uint16_t in_column) override;
    void MarkCell(uint16_t in_column) override;
    DSIResultType GetResultType() override;
    bool HasRowCount() override;
    bool GetRowCount(uint64_t& out_rowCount) override;
    void SetCursorType(DSICursorType in_cursorType) override;
    void SetFetchRowsetSize(uint64_t in_rowsetSize) override;
    bool Move(DSIDirection in_direction, int64_t in_offset) override;

protected:
    SchemaResultAdapter();

    void TakeWrappedResult(Support::AutoPtr<IResult> in_result);
    IResult& Wrapped() const;

    Support::AutoPtr<IResult> m_result;
};

// The result handed to an OLE DB client for a catalog function: the schema
// rowset adapter of the function taking the result over, or the result
// itself for functions whose results need no reshaping. The arguments are
// the catalog call's, in ODBC order; missing ones count as null.
Support::AutoPtr<IResult> AdaptSchemaResult(DSIMetadataTableID in_tableId,
                                            const std::vector<Support::Variant>& in_arguments,
                                            Support::AutoPtr<IResult> in_result);

} // namespace DSI
} // namespace Tavro
