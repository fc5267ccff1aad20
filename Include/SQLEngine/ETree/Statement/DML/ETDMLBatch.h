#pragma once

#include "DSI/IResult.h"
#include "SQLEngine/DSIExtResultSet.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/Relational/ETUpdatableRelationalExpr.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

// The announced size of a batch whose rows are not known beforehand.
constexpr uint64_t ET_UNKNOWN_ROW_COUNT = UINT64_MAX;

// in_perSet times in_numParamSets, or unknown when either is unknown or the
// product does not fit.
uint64_t GetBatchRowCount(bool in_isKnown, uint64_t in_perSet, uint64_t in_numParamSets);

// Runs in_work; when it fails, runs in_undo and passes the first error on
// (one raised by the undo is dropped).
template <class Work, class Undo>
void RunOrUndo(Work&& in_work, Undo&& in_undo)
{
    try
    {
        in_work();
    }
    catch (...)
    {
        try
        {
            in_undo();
        }
        catch (...)
        {
        }
        throw;
    }
}

// Runs in_work, then in_cleanup also when the work fails.
template <class Work, class Cleanup>
void RunThenCleanUp(Work&& in_work, Cleanup&& in_cleanup)
{
    RunOrUndo(in_work, in_cleanup);
    in_cleanup();
}

// The DML batches of one row-modifying operation on its target: one batch
// for a whole execution when coalesced, otherwise one per parameter set. The
// batch's result carries the requested columns of the changed rows, and is
// present exactly when columns are requested.
class ETDMLBatch
{
public:
    // Requested columns at or beyond in_columnCount raise the
    // invalid-argument error.
    ETDMLBatch(bool in_isCoalesced, std::vector<uint16_t> in_requestedColumns, uint16_t in_columnCount);

    bool IsCoalesced() const { return m_isCoalesced; }
    const std::vector<uint16_t>& GetRequestedColumns() const { return m_requestedColumns; }

    // Opens the target and, when coalesced, starts the execution's batch;
    // the target is closed again when that fails.
    void BeginExecution(ETUpdatableRelationalExpr& io_target, DSIExtResultSet::DMLType in_type, uint64_t in_rowCount);
    // The target must be open. Finishes a coalesced batch when the execution
    // is under way (which it no longer is after) and returns its result; then
    // in_closeOthers runs and the target is closed, also when finishing
    // fails.
    template <class CloseOthers>
    Support::AutoPtr<DSI::IResult> EndExecution(ETUpdatableRelationalExpr& io_target, bool& io_isExecuting,
                                                CloseOthers&& in_closeOthers)
    {
        Support::AutoPtr<DSI::IResult> result;
        RunThenCleanUp(
            [&] {
                const bool wasExecuting = io_isExecuting;
                io_isExecuting = false;
                result = FinishExecution(io_target, wasExecuting);
            },
            [&] {
                in_closeOthers();
                io_target.Close();
            });
        return result;
    }
    Support::AutoPtr<DSI::IResult> EndExecution(ETUpdatableRelationalExpr& io_target, bool& io_isExecuting)
    {
        return EndExecution(io_target, io_isExecuting, [] {});
    }

    // Runs one parameter set's work, inside a batch of its own when not
    // coalesced, and returns that batch's result. When the work fails, the
    // batch is abandoned, so that the driver takes back the rows it wrote;
    // a batch of its own is then finished all the same (so that the
    // driver's start is matched and the rows it kept for the set go with
    // it) and the result dropped. A coalesced batch is finished at the end
    // of the execution.
    template <class Work>
    Support::AutoPtr<DSI::IResult> RunParamSet(ETUpdatableRelationalExpr& io_target, DSIExtResultSet::DMLType in_type,
                                               uint64_t in_rowCount, Work&& in_work)
    {
        if (m_isCoalesced)
        {
            RunOrUndo(in_work, [&] { io_target.OnAbandonDMLBatch(); });
            return Support::AutoPtr<DSI::IResult>();
        }
        Start(io_target, in_type, in_rowCount);
        RunOrUndo(in_work, [&] {
            RunThenCleanUp([&] { io_target.OnAbandonDMLBatch(); },
                           [&] { Support::AutoPtr<DSI::IResult> dropped = Finish(io_target); });
        });
        return Finish(io_target);
    }

    // RunParamSet under the memory budget's blocks, allocated for the set and
    // freed after it, also when it fails.
    template <class Work>
    Support::AutoPtr<DSI::IResult> RunBudgetedParamSet(ETMemoryManager& io_budget, ETUpdatableRelationalExpr& io_target,
                                                       DSIExtResultSet::DMLType in_type, uint64_t in_rowCount,
                                                       Work&& in_work)
    {
        Support::AutoPtr<DSI::IResult> result;
        io_budget.Allocate();
        RunThenCleanUp([&] { result = RunParamSet(io_target, in_type, in_rowCount, in_work); },
                       [&] { io_budget.Free(); });
        return result;
    }

private:
    Support::AutoPtr<DSI::IResult> FinishExecution(ETUpdatableRelationalExpr& io_target, bool in_isExecuting);
    void Start(ETUpdatableRelationalExpr& io_target, DSIExtResultSet::DMLType in_type, uint64_t in_rowCount);
    Support::AutoPtr<DSI::IResult> Finish(ETUpdatableRelationalExpr& io_target);

    bool m_isCoalesced;
    std::vector<uint16_t> m_requestedColumns;
};

} // namespace SQLEngine
} // namespace Tavro
