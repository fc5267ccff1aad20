// The task classes of the statement functions that take or return text:
// describing a column, reading a column attribute, preparing and executing
// direct. Only executing direct may run on the shared pool; its task takes
// its own copy of the statement text when it is made, so that the run never
// reads a buffer the application may reuse or free once the starting call
// has returned. Templates on the wide flag as the connection's text tasks
// are.
#pragma once

#include "ODBC/AsyncConfig.h"
#include "ODBC/ConnectionTextTasks.h"
#include "ODBC/StatementTask.h"
#include "Support/AutoPtr.h"

#include <sql.h>
#include <sqlext.h>

#include <cstdint>

namespace Tavro {
namespace ODBC {

class Statement;

template <uint16_t TFunctionId, int TSlot>
using SynchronousStatementTask = SynchronousTask<Statement, TFunctionId, TSlot>;

template <bool TWide>
struct SQLDescribeColTask : SynchronousStatementTask<SQL_API_SQLDESCRIBECOL, AsyncConfig::SLOT_DESCRIBE_COL>
{
    struct TaskParameters
    {
        uint16_t m_columnNumber;
        ExportChar<TWide>* m_columnName;
        int16_t m_bufferLength;
        int16_t* m_nameLength;
        int16_t* m_dataType;
        uint64_t* m_columnSize;
        int16_t* m_decimalDigits;
        int16_t* m_nullable;
    };

    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters);
};

/// The 8-bit form converts the text fields only; the others pass through.
template <bool TWide>
struct SQLColAttributeTask : SynchronousStatementTask<SQL_API_SQLCOLATTRIBUTE, AsyncConfig::SLOT_COL_ATTRIBUTE>
{
    struct TaskParameters
    {
        uint16_t m_columnNumber;
        uint16_t m_fieldIdentifier;
        void* m_characterAttribute;
        int16_t m_bufferLength;
        int16_t* m_stringLength;
        int64_t* m_numericAttribute;
    };

    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters);
};

template <bool TWide>
struct SQLPrepareTask : SynchronousStatementTask<SQL_API_SQLPREPARE, AsyncConfig::SLOT_PREPARE>
{
    struct TaskParameters
    {
        ExportChar<TWide>* m_statementText;
        int32_t m_textLength;
    };

    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters);
};

/// Executes through the statement's connection, which holds its lock for
/// the whole execution.
template <bool TWide>
class SQLExecDirectTask : public StatementTask<SQLExecDirectTask<TWide>>
{
public:
    struct TaskParameters
    {
        ExportChar<TWide>* m_statementText;
        int32_t m_textLength;
    };

    static constexpr uint16_t FUNCTION_ID = SQL_API_SQLEXECDIRECT;
    static constexpr int ASYNC_SLOT = AsyncConfig::SLOT_EXEC_DIRECT;
    static constexpr const char* TASK_NAME = "SQLExecDirectTask";

    /// The asynchronous start: the text is copied (without terminator, its
    /// length then explicit). A null text raises HY009 "InvalidNullPtr", a
    /// length below 1 other than SQL_NTS HY090 "InvalidStrOrBuffLen", before
    /// anything is read.
    SQLExecDirectTask(Statement& io_statement, const TaskParameters& in_parameters);

    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters);

    int16_t RunWork() { return DoSynchronously(this->m_handleObject, m_parameters); }

private:
    Support::AutoArrayPtr<unsigned char> m_text;
    TaskParameters m_parameters;
};

extern template struct SQLDescribeColTask<true>;
extern template struct SQLDescribeColTask<false>;
extern template struct SQLColAttributeTask<true>;
extern template struct SQLColAttributeTask<false>;
extern template struct SQLPrepareTask<true>;
extern template struct SQLPrepareTask<false>;
extern template class SQLExecDirectTask<true>;
extern template class SQLExecDirectTask<false>;

} // namespace ODBC
} // namespace Tavro
