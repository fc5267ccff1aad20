// The executions of a prepared query. A classic execution collects every
// value sent at execution first and runs the data store's Execute once with
// all of them; a streaming execution starts the data store's Execute first
// and hands it the values it asks for while it runs. The kind is fixed by the
// data store's executor when the execution is made.
#pragma once

#include "ODBC/ExecutionContextFactory.h"
#include "ODBC/NeedDataSearch.h"
#include "ODBC/PushedParamConverter.h"
#include "ODBC/QueryExecutor.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <optional>

namespace Tavro {
namespace DSI {
class IQueryExecutor;
class IResults;
} // namespace DSI

namespace ODBC {

class Statement;

class QueryExecutor::Execution : public INeedDataLocator
{
public:
    /// Starts the application's processed count at 0 and checks that every
    /// parameter sent is described on both sides and that its C and SQL
    /// types convert in its direction (07002, 07006).
    Execution(Statement* in_statement, DSI::IQueryExecutor* in_dsiQueryExecutor);

    ~Execution() override;

    Execution(const Execution&) = delete;
    Execution& operator=(const Execution&) = delete;

    /// in_fromCancel: SQLCancel while a function may run. True when the
    /// executor must discard this execution.
    virtual bool CancelExecute(bool in_fromCancel) = 0;

    /// Whether the data store's cancel state must be cleared before the
    /// next execution.
    virtual bool UseClearCancel() const = 0;

    /// Runs as far as it can: SQL_NEED_DATA while a value sent at execution
    /// is missing, else the completion's code with the results.
    virtual int16_t DoExecute(ExecutionContext& in_context, Support::AutoPtr<DSI::IResults>& out_results) = 0;

    /// After the last value sent at execution: the data store finishes and
    /// the results are made.
    virtual int16_t DoCompleteExecution(ExecutionContext& in_context,
                                        Support::AutoPtr<DSI::IResults>& out_results) = 0;

    /// The context, or null while values the ODBC layer converts ahead of
    /// execution are still expected.
    ExecutionContext* GetExecutionContext();

    /// For SQLParamData: the data pointer of the next parameter that needs
    /// data; out_found false when none is left.
    void* GetNextNeedDataPtr(bool& out_found);

    /// One SQLPutData piece.
    void PutData(void* in_data, int64_t in_length);

    /// After the last value sent at execution; the context must exist.
    int16_t CompleteExecution(Support::AutoPtr<DSI::IResults>& out_results);

    /// Whether a value pushed to the data store is still needed.
    bool FindNextNeedDataParam();

    /// The parameters an execution sends: as many as the query demands,
    /// unless DSI_CONN_ODBC_VALIDATE_PARAMETER_COUNT lets fewer or more bound
    /// ones go (bound on both sides from 1 on without a gap).
    static uint16_t GetNumParamsToSend(Statement& in_statement, DSI::IQueryExecutor& in_dsiQueryExecutor);

    /// Writes the count through SQL_ATTR_PARAMS_PROCESSED_PTR when the
    /// application set it.
    static void SetParamsProcessed(Statement& in_statement, uint64_t in_count);

protected:
    /// Decides the code, writes the processed count and builds the results.
    int16_t FinishExecution(ExecutionContext& in_context, Support::AutoPtr<DSI::IResults>& out_results);

    /// The data store's Execute over the context; a bad default parameter
    /// becomes 07S01. The caller registers the parameter-set mapper.
    void ExecuteInDataStore(ExecutionContext& in_context);

    /// Inside a catch block: logs the exception in flight and writes the
    /// processed count of the statuses reported so far.
    void OnExecutionFailure(const char* in_className, const char* in_function) noexcept;

    Statement* m_statement;
    DSI::IQueryExecutor* m_dsiQueryExecutor;
    PushedParamConverter m_converter;
    ExecutionContextFactory m_factory;
};

/// The data store gets every parameter value before its Execute runs.
class ClassicExecution : public QueryExecutor::Execution
{
public:
    ClassicExecution(Statement* in_statement, DSI::IQueryExecutor* in_dsiQueryExecutor);
    ~ClassicExecution() override;

    /// Passes the cancel to the data store's executor; the execution ends
    /// unless SQLCancel came while a function runs.
    bool CancelExecute(bool in_fromCancel) override;
    bool UseClearCancel() const override { return true; }
    int16_t DoExecute(ExecutionContext& in_context, Support::AutoPtr<DSI::IResults>& out_results) override;
    int16_t DoCompleteExecution(ExecutionContext& in_context, Support::AutoPtr<DSI::IResults>& out_results) override;
    NeedDataOutcome LocateNextNeedDataParam(std::optional<PushedParamCoord>& out_coord) override;

private:
    ClassicNeedDataSearch m_search;
};

/// The data store's Execute runs first and asks for the values sent at
/// execution one at a time.
class StreamingExecution : public QueryExecutor::Execution
{
public:
    StreamingExecution(Statement* in_statement, DSI::IQueryExecutor* in_dsiQueryExecutor);

    /// Stops a data-store execution still running.
    ~StreamingExecution() override;

    /// SQLCancel while a function runs reaches the data store through its
    /// statement; here it changes nothing. Any other cancel stops the
    /// running execution, which then ends.
    bool CancelExecute(bool in_fromCancel) override;
    bool UseClearCancel() const override { return false; }
    int16_t DoExecute(ExecutionContext& in_context, Support::AutoPtr<DSI::IResults>& out_results) override;
    int16_t DoCompleteExecution(ExecutionContext& in_context, Support::AutoPtr<DSI::IResults>& out_results) override;
    /// Begins the data store's execution first when it has not begun; any
    /// failure stops it.
    NeedDataOutcome LocateNextNeedDataParam(std::optional<PushedParamCoord>& out_coord) override;

    bool HasBegun() const { return m_hasBegun; }

private:
    /// Prepares the search for the data store's requests and runs its
    /// Execute, which returns once it needs pushed values or is done.
    void BeginExecution(ExecutionContext& in_context);

    /// Cancels the data store's execution when one runs; the data store may
    /// not raise here, so a failure ends the process.
    void StopExecution() noexcept;

    StreamingNeedDataSearch m_search;
    bool m_hasBegun;
};

} // namespace ODBC
} // namespace Tavro
