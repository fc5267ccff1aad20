// The task classes of the connection functions routed through the task
// dispatch. Both always run on the calling thread (their slots do not allow
// asynchronous runs), whatever the connection's asynchronous switch says.
#pragma once

#include "ODBC/ArgumentsTask.h"
#include "ODBC/AsyncConfig.h"
#include "ODBC/Connection.h"
#include "ODBC/ConnectionTask.h"

#include <sql.h>
#include <sqlext.h>

#include <cstdint>

namespace Tavro {
namespace ODBC {

struct EndTranArguments
{
    int16_t m_completionType;
};

/// SQLEndTran on a connection handle; on an environment handle the export
/// calls the environment directly.
class SQLEndTranTask : public ArgumentsTask<ConnectionTask<SQLEndTranTask>, SQLEndTranTask, EndTranArguments>
{
public:
    static constexpr uint16_t FUNCTION_ID = SQL_API_SQLENDTRAN;
    static constexpr int ASYNC_SLOT = AsyncConfig::SLOT_END_TRAN;
    static constexpr const char* TASK_NAME = "SQLEndTranTask";

    using ArgumentsTask::ArgumentsTask;

    static SQLRETURN DoSynchronously(Connection& io_connection, const TaskParameters& in_parameters)
    {
        return io_connection.SQLEndTran(SQL_HANDLE_DBC, in_parameters.m_completionType);
    }
};

class SQLDisconnectTask : public ArgumentsTask<ConnectionTask<SQLDisconnectTask>, SQLDisconnectTask, NoArguments>
{
public:
    static constexpr uint16_t FUNCTION_ID = SQL_API_SQLDISCONNECT;
    static constexpr int ASYNC_SLOT = AsyncConfig::SLOT_DISCONNECT;
    static constexpr const char* TASK_NAME = "SQLDisconnectTask";

    using ArgumentsTask::ArgumentsTask;

    static SQLRETURN DoSynchronously(Connection& io_connection, const TaskParameters&)
    {
        return io_connection.SQLDisconnect();
    }
};

} // namespace ODBC
} // namespace Tavro
