// The task classes of the statement functions routed through the task
// dispatch that take no text. Only executing and fetching may run on the
// shared pool (their slots allow it); the others always run on the calling
// thread. An execution reaches the statement through its connection, which
// holds its lock for the whole execution.
#pragma once

#include "ODBC/ArgumentsTask.h"
#include "ODBC/AsyncConfig.h"
#include "ODBC/Connection.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementTask.h"

#include <sql.h>
#include <sqlext.h>

#include <cstdint>

namespace Tavro {
namespace ODBC {

// A plain aggregate with no default values, so whoever fills it must set each field. The operation
// and the lock type share one type: swapped in a brace list they still compile, so the field order
// must stay in step with the code that fills it.
struct SetPosArguments
{
    // Counted from 1 within the current rowset, with 0 standing for all its rows: in a rowset of
    // 10, 3 names the third row and 0 names all ten.
    uint64_t m_rowNumber;
    uint16_t m_operation;
    uint16_t m_lockType;
};

// The class passes itself to both base templates, so they can reach its constants and static
// functions at compile time, with no virtual call.
class SQLSetPosTask : public ArgumentsTask<StatementTask<SQLSetPosTask>, SQLSetPosTask, SetPosArguments>
{
public:
    static constexpr uint16_t FUNCTION_ID = SQL_API_SQLSETPOS;
    static constexpr int ASYNC_SLOT = AsyncConfig::SLOT_SET_POS;
    // Failure reports put a task's name in their log line, so renaming it changes what the log
    // shows.
    static constexpr const char* TASK_NAME = "SQLSetPosTask";

    using ArgumentsTask::ArgumentsTask;

    // Static, so the call can be made directly on a statement without first making a task object.
    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters)
    {
        return io_statement.SQLSetPos(in_parameters.m_rowNumber, in_parameters.m_operation, in_parameters.m_lockType);
    }
};

struct PutDataArguments
{
    void* m_data;
    // Signed because it carries either a byte count or one of ODBC's negative markers, such as
    // SQL_NULL_DATA. A negative value is therefore not an error in itself.
    int64_t m_length;
};

// One task covers one piece of a value. An application may send 10000 bytes as pieces of 4096,
// 4096 and 1808, which makes three calls with separate arguments; progress between them cannot be
// kept here.
class SQLPutDataTask : public ArgumentsTask<StatementTask<SQLPutDataTask>, SQLPutDataTask, PutDataArguments>
{
public:
    static constexpr uint16_t FUNCTION_ID = SQL_API_SQLPUTDATA;
    static constexpr int ASYNC_SLOT = AsyncConfig::SLOT_PUT_DATA;
    static constexpr const char* TASK_NAME = "SQLPutDataTask";

    using ArgumentsTask::ArgumentsTask;

    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters)
    {
        return io_statement.SQLPutData(in_parameters.m_data, in_parameters.m_length);
    }
};

struct ParamDataArguments
{
    // Points to the application's pointer variable, hence the double indirection: it receives the
    // token the application bound for the parameter whose data is wanted next.
    void** m_value;
};

class SQLParamDataTask : public ArgumentsTask<StatementTask<SQLParamDataTask>, SQLParamDataTask, ParamDataArguments>
{
public:
    static constexpr uint16_t FUNCTION_ID = SQL_API_SQLPARAMDATA;
    static constexpr int ASYNC_SLOT = AsyncConfig::SLOT_PARAM_DATA;
    static constexpr const char* TASK_NAME = "SQLParamDataTask";

    using ArgumentsTask::ArgumentsTask;

    // The statement's code goes back unchanged. SQL_NEED_DATA is an ordinary answer here, asking
    // for data through SQLPutData, and must not be turned into a failure.
    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters)
    {
        return io_statement.SQLParamData(in_parameters.m_value);
    }
};

// Shared by the two tasks that return a single 16-bit count, so a field added for one of them also
// reaches the other.
struct CountArguments
{
    int16_t* m_count;
};

class SQLNumResultColsTask
    : public ArgumentsTask<StatementTask<SQLNumResultColsTask>, SQLNumResultColsTask, CountArguments>
{
public:
    static constexpr uint16_t FUNCTION_ID = SQL_API_SQLNUMRESULTCOLS;
    static constexpr int ASYNC_SLOT = AsyncConfig::SLOT_NUM_RESULT_COLS;
    static constexpr const char* TASK_NAME = "SQLNumResultColsTask";

    using ArgumentsTask::ArgumentsTask;

    // A count of 0 is a valid answer, given for a statement that produces no result set.
    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters)
    {
        return io_statement.SQLNumResultCols(in_parameters.m_count);
    }
};

class SQLNumParamsTask : public ArgumentsTask<StatementTask<SQLNumParamsTask>, SQLNumParamsTask, CountArguments>
{
public:
    static constexpr uint16_t FUNCTION_ID = SQL_API_SQLNUMPARAMS;
    static constexpr int ASYNC_SLOT = AsyncConfig::SLOT_NUM_PARAMS;
    static constexpr const char* TASK_NAME = "SQLNumParamsTask";

    using ArgumentsTask::ArgumentsTask;

    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters)
    {
        return io_statement.SQLNumParams(in_parameters.m_count);
    }
};

class SQLMoreResultsTask : public ArgumentsTask<StatementTask<SQLMoreResultsTask>, SQLMoreResultsTask, NoArguments>
{
public:
    static constexpr uint16_t FUNCTION_ID = SQL_API_SQLMORERESULTS;
    static constexpr int ASYNC_SLOT = AsyncConfig::SLOT_MORE_RESULTS;
    static constexpr const char* TASK_NAME = "SQLMoreResultsTask";

    using ArgumentsTask::ArgumentsTask;

    // The parameter stays, unnamed, so that the signature matches that of the tasks with
    // arguments.
    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters&)
    {
        return io_statement.SQLMoreResults();
    }
};

struct GetDataArguments
{
    // Counted from 1 in result set order; 0 is ODBC's bookmark column.
    uint16_t m_column;
    int16_t m_targetType;
    void* m_target;
    int64_t m_bufferLength;
    // Separate from the return code: a NULL value is told through SQL_NULL_DATA here while the
    // call itself succeeds.
    int64_t* m_indicator;
};

class SQLGetDataTask : public ArgumentsTask<StatementTask<SQLGetDataTask>, SQLGetDataTask, GetDataArguments>
{
public:
    static constexpr uint16_t FUNCTION_ID = SQL_API_SQLGETDATA;
    static constexpr int ASYNC_SLOT = AsyncConfig::SLOT_GET_DATA;
    static constexpr const char* TASK_NAME = "SQLGetDataTask";

    using ArgumentsTask::ArgumentsTask;

    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters)
    {
        return io_statement.SQLGetData(in_parameters.m_column, in_parameters.m_targetType, in_parameters.m_target,
                                       in_parameters.m_bufferLength, in_parameters.m_indicator);
    }

    // The short road for an idle statement: true means the call is answered and out_result holds
    // its code. There is no variant that guards as needed, so TaskRoute sets up the floating-point
    // guard before it dispatches this task.
    static bool TryDoIdle(Statement& io_statement, const TaskParameters& in_parameters, SQLRETURN& out_result)
    {
        return io_statement.TrySQLGetDataIdle(in_parameters.m_column, in_parameters.m_targetType,
                                              in_parameters.m_target, in_parameters.m_bufferLength,
                                              in_parameters.m_indicator, out_result);
    }
};

// Both fields are plain values, so a run on the shared pool reads no argument through the caller's
// memory after the starting call has returned.
struct FetchScrollArguments
{
    int16_t m_orientation;
    // Signed, and read according to the orientation: with SQL_FETCH_ABSOLUTE, -1 counts from the
    // end and names the last row.
    int64_t m_offset;
};

class SQLFetchScrollTask
    : public ArgumentsTask<StatementTask<SQLFetchScrollTask>, SQLFetchScrollTask, FetchScrollArguments>
{
public:
    static constexpr uint16_t FUNCTION_ID = SQL_API_SQLFETCHSCROLL;
    static constexpr int ASYNC_SLOT = AsyncConfig::SLOT_FETCH_SCROLL;
    static constexpr const char* TASK_NAME = "SQLFetchScrollTask";

    using ArgumentsTask::ArgumentsTask;

    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters)
    {
        return io_statement.SQLFetchScroll(in_parameters.m_orientation, in_parameters.m_offset);
    }

    static bool TryDoIdle(Statement& io_statement, const TaskParameters& in_parameters, SQLRETURN& out_result)
    {
        return io_statement.TrySQLFetchScrollIdle(in_parameters.m_orientation, in_parameters.m_offset, out_result);
    }

    // TaskRoute tries this road before it creates its own floating-point guard, so the statement
    // must set one up itself when the fetch needs it. On true the route returns out_result at
    // once; on false it creates the guard and goes through DoTask.
    static bool TryDoIdleGuardingAsNeeded(Statement& io_statement, const TaskParameters& in_parameters,
                                          SQLRETURN& out_result)
    {
        return io_statement.TrySQLFetchScrollIdleGuardingAsNeeded(in_parameters.m_orientation,
                                                                  in_parameters.m_offset, out_result);
    }
};

class SQLFetchTask : public ArgumentsTask<StatementTask<SQLFetchTask>, SQLFetchTask, NoArguments>
{
public:
    static constexpr uint16_t FUNCTION_ID = SQL_API_SQLFETCH;
    static constexpr int ASYNC_SLOT = AsyncConfig::SLOT_FETCH;
    static constexpr const char* TASK_NAME = "SQLFetchTask";

    using ArgumentsTask::ArgumentsTask;

    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters&) { return io_statement.SQLFetch(); }

    static bool TryDoIdle(Statement& io_statement, const TaskParameters&, SQLRETURN& out_result)
    {
        return io_statement.TrySQLFetchIdle(out_result);
    }

    // Having this function besides TryDoIdle is what lets a fetch skip the guard's cost on each
    // row when no floating-point arithmetic is involved.
    static bool TryDoIdleGuardingAsNeeded(Statement& io_statement, const TaskParameters&, SQLRETURN& out_result)
    {
        return io_statement.TrySQLFetchIdleGuardingAsNeeded(out_result);
    }
};

// The data type, decimal digits and nullability pointers have the same type, so the compiler
// cannot catch a mix-up among them.
struct DescribeParamArguments
{
    uint16_t m_number;
    int16_t* m_dataType;
    // The size is written as 64 bits, so the variable behind the pointer must be 8 bytes wide.
    uint64_t* m_parameterSize;
    int16_t* m_decimalDigits;
    int16_t* m_nullable;
};

class SQLDescribeParamTask
    : public ArgumentsTask<StatementTask<SQLDescribeParamTask>, SQLDescribeParamTask, DescribeParamArguments>
{
public:
    static constexpr uint16_t FUNCTION_ID = SQL_API_SQLDESCRIBEPARAM;
    static constexpr int ASYNC_SLOT = AsyncConfig::SLOT_DESCRIBE_PARAM;
    static constexpr const char* TASK_NAME = "SQLDescribeParamTask";

    using ArgumentsTask::ArgumentsTask;

    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters)
    {
        return io_statement.SQLDescribeParam(in_parameters.m_number, in_parameters.m_dataType,
                                             in_parameters.m_parameterSize, in_parameters.m_decimalDigits,
                                             in_parameters.m_nullable);
    }
};

class SQLExecuteTask : public ArgumentsTask<StatementTask<SQLExecuteTask>, SQLExecuteTask, NoArguments>
{
public:
    static constexpr uint16_t FUNCTION_ID = SQL_API_SQLEXECUTE;
    static constexpr int ASYNC_SLOT = AsyncConfig::SLOT_EXECUTE;
    static constexpr const char* TASK_NAME = "SQLExecuteTask";

    using ArgumentsTask::ArgumentsTask;

    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters&)
    {
        // Calling the statement directly would run the execution without the connection's lock.
        return io_statement.GetParentConnection()->SQLExecute(&io_statement);
    }
};

} // namespace ODBC
} // namespace Tavro
