#pragma once

#include "SQLEngine/ETree/Results/ETResult.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEProcedureCall;
class ETProcedure;
class ETProcedureCall;

// The result set of one parameter set of a procedure call: the procedure's
// current result, read through the execution tree that ran it. It keeps the
// algebraic copy the tree was built from and the tree itself alive.
class ETProcedureResult : public ETResult
{
public:
    // Both must be present, the call's procedure open and its current result
    // a result set (internal assertions); without a current result the
    // logic error. What was taken is released when construction fails.
    ETProcedureResult(Support::AutoPtr<AEProcedureCall> in_procedureCall,
                      Support::SharedPtr<ETProcedureCall> in_materializedProcedureCall);
    ~ETProcedureResult() override;

    ETProcedureResult(const ETProcedureResult&) = delete;
    ETProcedureResult& operator=(const ETProcedureResult&) = delete;

    // Closes the current result's cursor, then the procedure.
    void CloseCursor() override;
    // Reopens a closed procedure with the cursor type (executing it again),
    // takes its current result and passes the cursor type to it.
    void SetCursorType(DSI::DSICursorType in_cursorType) override;

    // Passed to the procedure's current result.
    bool RetrieveData(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset, int64_t in_maxSize) override;
    void MarkCell(uint16_t in_column) override;
    bool HasRowCount() override;
    using ETResult::GetRowCount;
    bool GetRowCount(uint64_t& out_rowCount) override;
    DSI::IColumns* GetSelectColumns() override;
    bool Move(DSI::DSIDirection in_direction, int64_t in_offset) override;
    bool GetDataNeeded(uint16_t in_column) override;
    void SetDataNeeded(uint16_t in_column, bool in_dataNeeded) override;

    DSI::DSIResultType GetResultType() override;
    // The CALL statement kind.
    const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override;
    ETProcedureResult* GetAsProcedureResult() override { return this; }

private:
    ETProcedure& Procedure() const;

    // Declared first, destroyed last: the tree's procedure refers to the
    // copy's parameter types.
    Support::AutoPtr<AEProcedureCall> m_procedureCall;
    Support::SharedPtr<ETProcedureCall> m_materializedProcedureCall;
    DSI::IResult* m_procedureResult;
};

} // namespace SQLEngine
} // namespace Tavro
