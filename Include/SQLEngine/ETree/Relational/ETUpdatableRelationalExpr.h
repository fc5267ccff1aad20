#pragma once

#include "DSI/IResult.h"
#include "SQLEngine/DSIExtResultSet.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace Support {
class SqlData;
} // namespace Support

namespace SQLEngine {

// A relation whose rows the data-changing statements write: every change
// goes through these operations to the driver's table, inside a DML batch.
class ETUpdatableRelationalExpr : public ETRelationalExpr
{
public:
    ~ETUpdatableRelationalExpr() override;

    bool IsUpdatableRelationalExpr() const override;
    ETUpdatableRelationalExpr* GetAsUpdatableRelationalExpr() override { return this; }

    virtual void AppendRow() = 0;
    virtual void DeleteRow() = 0;
    // The result of the batch: present exactly when columns were requested.
    virtual Support::AutoPtr<DSI::IResult> OnFinishDMLBatch() = 0;
    // Before the batch is finished after its work failed: the driver may
    // take back the batch's changes. Nothing by default.
    virtual void OnAbandonDMLBatch() {}
    virtual void OnFinishRowUpdate() = 0;
    virtual void OnStartDMLBatch(DSIExtResultSet::DMLType in_type, uint64_t in_rowCount,
                                 const std::vector<uint16_t>& in_requestedColumns) = 0;
    virtual void OnStartRowUpdate() = 0;
    // A default (no data) when in_isDefault is set; true when the value was
    // truncated.
    virtual bool WriteData(uint16_t in_column, Support::SqlData* in_sqlData, int64_t in_offset, bool in_isDefault) = 0;

protected:
    ETUpdatableRelationalExpr() = default;
};

} // namespace SQLEngine
} // namespace Tavro
