// The ODBC layer's side of one prepared SQL text: the data engine prepares it
// into a data-store executor, the implementation descriptors are filled from
// that executor, and each SQLExecute or SQLExecDirect runs one execution over
// the application's parameter rows. The results of the last completed
// execution stay here until the next execution starts.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace DSI {
class IDataEngine;
class IQueryExecutor;
class IResult;
class IResults;
} // namespace DSI

namespace ODBC {

class Statement;

class QueryExecutor
{
public:
    /// How the text is prepared.
    enum Mode
    {
        /// SQLPrepare: the application's parameter descriptions are kept and
        /// updated; the result columns are described at once.
        MODE_PREPARE = 0,
        /// SQLPrepare with automatic IPD population: the query describes its
        /// own parameters.
        MODE_PREPARE_AUTO_IPD = 1,
        /// SQLExecDirect: prepared for immediate execution, result columns
        /// described only by the results.
        MODE_EXECUTE_DIRECT = 2
    };

    /// One run of the prepared query; its kind follows the data store's way
    /// of taking data at execution.
    class Execution;

    /// Prepares the text through the engine and fills the descriptors. A
    /// preparation that yields no executor raises "InvalidExecResults".
    QueryExecutor(Mode in_mode, DSI::IDataEngine& in_engine, const Support::tavro_wstring& in_sqlText,
                  Statement* in_statement);

    ~QueryExecutor();

    QueryExecutor(const QueryExecutor&) = delete;
    QueryExecutor& operator=(const QueryExecutor&) = delete;

    DSI::IQueryExecutor* GetDSIQueryExecutor() const { return m_dsiQueryExecutor.Get(); }

    Mode GetMode() const { return m_mode; }

    /// Before every execution: the previous results go (the IRD is reset
    /// first, since it may describe their columns), a classic execution's
    /// cancel is cleared in the data store, and a fresh execution replaces
    /// the previous one under the statement's cancel lock.
    void ResetAndCheckExecuteErrors();

    /// The current execution, made on first use.
    Execution* GetExecution();

    /// Runs the current execution as far as it can: SQL_NEED_DATA while
    /// values sent at execution are missing; with SQL_SUCCESS,
    /// SQL_SUCCESS_WITH_INFO or SQL_NO_DATA its results replace the previous
    /// ones.
    int16_t Execute();

    /// After the last value sent at execution: the execution completes as
    /// Execute would have.
    int16_t CompleteExecution();

    /// For SQLParamData: the data pointer bound to the next parameter that
    /// needs data; out_found false when none is left.
    void* GetNextNeedDataPtr(bool& out_found);

    /// For SQLPutData: one piece of the current parameter's value.
    void PutData(void* in_data, int64_t in_length);

    /// The current result of the last completed execution; it must exist.
    DSI::IResult* GetCurrentResult();

    /// Moves to the next result of the last completed execution; false when
    /// there is none.
    bool MoveToNextResult();

    /// Whether a completed execution left results.
    bool HasResults() const { return !m_results.IsNull(); }

    /// in_fromCancel: SQLCancel while a function of the statement may run
    /// (the caller holds the statement's cancel lock); the execution stays.
    /// Otherwise the execution may end here and is then discarded.
    void CancelExecute(bool in_fromCancel);

private:
    /// Swaps the execution under the statement's cancel lock, so that
    /// SQLCancel on another thread never reads one being destroyed; the old
    /// one is destroyed after the lock is left.
    Support::AutoPtr<Execution> ReplaceExecution(Support::AutoPtr<Execution> in_execution);

    /// Keeps the results of a completed execution; after a failed one the
    /// IRD describes what the prepared statement describes.
    int16_t KeepResults(int16_t in_code, Support::AutoPtr<DSI::IResults>& io_results);

    /// After an execution that left no results, the IRD describes what the
    /// prepared statement describes (nothing when executed directly).
    void RestorePreparedRowDescription();

    Statement* m_statement;
    Mode m_mode;
    Support::AutoPtr<DSI::IQueryExecutor> m_dsiQueryExecutor;
    Support::AutoPtr<Execution> m_execution;
    Support::AutoPtr<DSI::IResults> m_results;
};

} // namespace ODBC
} // namespace Tavro
