#pragma once

#include "DSI/DSIMetadataColumns.h"
#include "DSI/DSIOutputMetadataColumn.h"
#include "DSI/IResult.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace DSI {

class DSICustomMetadataColumn;
class DSIMetadataFilter;
class DSIMetadataSource;

// The result of a catalog function: the rows of a metadata source that pass
// the filters made from the function's arguments, with the function's output
// columns followed by the source's custom columns. Forward only; filtering
// pulls rows from the source only until one passes.
class FilteredMetadataResult : public IResult
{
public:
    // With in_isFiltering the source first takes out the filters it applies
    // itself; the result applies the rest. On success the result owns the
    // source, the output columns and the remaining filters, and both vectors
    // are empty; when construction fails the caller still owns everything it
    // passed. A null source raises "MetadataSourceNotFound". The log is not
    // owned and may be null.
    FilteredMetadataResult(DSIMetadataSource* in_source, std::vector<DSIOutputMetadataColumn*>& io_outputColumns,
                           std::vector<DSIMetadataFilter*>& io_filters, Support::ILogger* in_log, bool in_isFiltering);
    ~FilteredMetadataResult() override;

    // "FuncNotSupported".
    uint64_t BulkFetch(uint64_t in_rowsetSize, const std::vector<IBulkProcessor*>& in_bulkProcessors) override;
    void CloseCursor() override;
    void SetDataNeeded(uint16_t in_column, bool in_dataNeeded) override;
    bool GetDataNeeded(uint16_t in_column) override;
    // An output column from the source by its tag (or derived), a custom
    // column by its custom tag; past them "InvalidColumnNum".
    bool RetrieveData(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset, int64_t in_maxSize) override;
    // "CellmarkingNotSupported".
    void MarkCell(uint16_t in_column) override;
    DSIResultType GetResultType() override;
    bool HasRowCount() override;
    // Unknown while the result drops rows itself; otherwise the source's.
    bool GetRowCount(uint64_t& out_rowCount) override;
    IColumns* GetSelectColumns() override;
    bool IsBulkFetchSupported(std::set<uint32_t>& io_columnsNeeded) override;
    // Only DSI_FORWARD_ONLY; another raises "CursorTypeNotSupported".
    void SetCursorType(DSICursorType in_cursorType) override;
    void SetFetchRowsetSize(uint64_t in_rowsetSize) override;
    bool Move(DSIDirection in_direction, int64_t in_offset) override;

    // The values of columns the source does not supply: NULL for
    // DSI_NULL_DERIVED_COLUMN, "InvalidDerivedColumnID" for any other.
    virtual bool GetDerivedMetadata(DSIDerivedMetadataColumnID in_id, Support::SqlData* io_data, int64_t in_offset,
                                    int64_t in_maxSize);

private:
    bool IsRowAccepted();
    bool IsFilteringRows() const { return m_isFiltering && !m_filters.empty(); }

    Support::AutoPtr<DSIMetadataSource> m_rawData;
    Support::AutoVector<DSIOutputMetadataColumn> m_outputColumns;
    Support::AutoVector<DSICustomMetadataColumn> m_customColumns;
    Support::AutoVector<DSIMetadataFilter> m_filters;
    Support::ILogger* m_log;
    std::vector<uint8_t> m_dataNeeded;
    Support::AutoPtr<DSIMetadataColumns> m_selectColumns;
    bool m_isFiltering;
};

} // namespace DSI
} // namespace Tavro
