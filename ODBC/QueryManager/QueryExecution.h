// The executions of a prepared query. A classic execution collects every
// value sent at execution first and runs the data store's Execute once with
// all of them; a streaming execution starts the data store's Execute first
// and hands it the values it asks for while it runs. The kind is fixed by the
// data store's executor when the execution is made.
#pragma once

#include "ODBC/QueryExecutor.h"

#include <cstdint>

namespace Tavro {
namespace DSI {
class IQueryExecutor;
} // namespace DSI

namespace ODBC {

class Statement;

class QueryExecutor::Execution
{
public:
    /// Checks that every parameter of the query is described on both sides
    /// and that its C and SQL types convert in its direction (07002, 07006),
    /// and starts the application's processed count at 0.
    Execution(Statement* in_statement, DSI::IQueryExecutor* in_dsiQueryExecutor, uint16_t in_numParams);

    virtual ~Execution();

    Execution(const Execution&) = delete;
    Execution& operator=(const Execution&) = delete;

    /// in_fromCancel: SQLCancel while a function may run. True when the
    /// executor must discard this execution.
    virtual bool CancelExecute(bool in_fromCancel) = 0;

    /// Whether the data store's cancel state must be cleared before the
    /// next execution.
    virtual bool UseClearCancel() const = 0;

    /// The parameters the execution sends: as many as the query demands,
    /// unless DSI_CONN_ODBC_VALIDATE_PARAMETER_COUNT lets fewer or more bound
    /// ones go (bound on both sides from 1 on without a gap).
    static uint16_t GetNumParamsToSend(Statement& in_statement, DSI::IQueryExecutor& in_dsiQueryExecutor);

    /// Writes the count through SQL_ATTR_PARAMS_PROCESSED_PTR when the
    /// application set it.
    static void SetParamsProcessed(Statement& in_statement, uint64_t in_count);

protected:
    Statement* m_statement;
    DSI::IQueryExecutor* m_dsiQueryExecutor;
};

/// The data store gets every parameter value before its Execute runs.
class ClassicExecution : public QueryExecutor::Execution
{
public:
    ClassicExecution(Statement* in_statement, DSI::IQueryExecutor* in_dsiQueryExecutor, uint16_t in_numParams);
    ~ClassicExecution() override;

    /// Passes the cancel to the data store's executor; the execution ends
    /// unless SQLCancel came while a function runs.
    bool CancelExecute(bool in_fromCancel) override;
    bool UseClearCancel() const override { return true; }
};

/// The data store's Execute runs first and asks for the values sent at
/// execution one at a time.
class StreamingExecution : public QueryExecutor::Execution
{
public:
    StreamingExecution(Statement* in_statement, DSI::IQueryExecutor* in_dsiQueryExecutor, uint16_t in_numParams);

    /// Stops a data-store execution still running.
    ~StreamingExecution() override;

    /// SQLCancel while a function runs reaches the data store through its
    /// statement; here it changes nothing. Any other cancel stops the
    /// running execution, which then ends.
    bool CancelExecute(bool in_fromCancel) override;
    bool UseClearCancel() const override { return false; }

    bool HasBegun() const { return m_hasBegun; }

protected:
    /// Cancels the data store's execution when one runs; the data store may
    /// not raise here, so a failure ends the process.
    void StopExecution() noexcept;

    bool m_hasBegun;
};

} // namespace ODBC
} // namespace Tavro
