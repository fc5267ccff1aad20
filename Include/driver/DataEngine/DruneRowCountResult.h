// The result of a statement that changes data or settings: it ran, and it
// has no rows. The server's count of changed rows is not passed on, so the
// count is reported as unknown.
#pragma once

#include "DSI/IResult.h"

namespace Tavro {
namespace Drune {

class DruneRowCountResult : public DSI::IResult
{
public:
    DruneRowCountResult();
    ~DruneRowCountResult() override;

    uint64_t BulkFetch(uint64_t in_rowsetSize, const std::vector<DSI::IBulkProcessor*>& in_bulkProcessors) override;
    void CloseCursor() override;
    void SetDataNeeded(uint16_t in_column, bool in_dataNeeded) override;
    bool GetDataNeeded(uint16_t in_column) override;
    // Writes nothing.
    bool RetrieveData(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset, int64_t in_maxSize) override;
    void MarkCell(uint16_t in_column) override;
    DSI::DSIResultType GetResultType() override;
    bool HasRowCount() override;
    uint64_t GetRowCount() override;
    using DSI::IResult::GetRowCount;
    // No columns: null.
    DSI::IColumns* GetSelectColumns() override;
    bool IsBulkFetchSupported(std::set<uint32_t>& io_columnsNeeded) override;
    void SetCursorType(DSI::DSICursorType in_cursorType) override;
    void SetFetchRowsetSize(uint64_t in_rowsetSize) override;
    bool Move(DSI::DSIDirection in_direction, int64_t in_offset) override;
};

} // namespace Drune
} // namespace Tavro
