#pragma once

#include "DSI/IResult.h"

namespace Tavro {
namespace SQLEngine {

class ETProcedureResult;
class ETResultSet;
class ETRowCountResult;

// The base of the results of statements the engine runs itself: the
// defaults of the result interface and the casts to the result kinds. Each
// cast raises the invalid-operation error naming itself unless the result
// is of that kind.
class ETResult : public DSI::IResult
{
public:
    ~ETResult() override;

    // Raises the invalid-operation error ("BulkFetch").
    uint64_t BulkFetch(uint64_t in_rowsetSize, const std::vector<DSI::IBulkProcessor*>& in_bulkProcessors) override;
    // The engine reads every column: asking is answered true, telling is
    // ignored.
    void SetDataNeeded(uint16_t in_column, bool in_dataNeeded) override;
    bool GetDataNeeded(uint16_t in_column) override;
    bool IsBulkFetchSupported(std::set<uint32_t>& io_columnsNeeded) override;
    void SetFetchRowsetSize(uint64_t in_rowsetSize) override;

    virtual ETProcedureResult* GetAsProcedureResult();
    virtual ETResultSet* GetAsResultSet();
    virtual ETRowCountResult* GetAsRowCountResult();

protected:
    ETResult() = default;
};

} // namespace SQLEngine
} // namespace Tavro
