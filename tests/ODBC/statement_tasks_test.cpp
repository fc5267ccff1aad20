// The tasks of the task-routed statement and connection functions that take
// no text: which of them run on the shared pool when the handle is in
// asynchronous mode, and what their runs hand on.
#include "ODBC/ConnectionState.h"
#include "ODBC/ConnectionTasks.h"
#include "ODBC/DoTask.h"
#include "ODBC/StatementTasks.h"
#include "Support/SingletonWrapperT.h"
#include "TestDSIDriver.h"

#include "connection_testbed.h"
#include "odbc_fixture.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <atomic>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using FerrowTest::AsValue;
using FerrowTest::ConnectionTestBed;
using FerrowTest::TestDriverScript;

namespace {

std::atomic<int16_t> s_executeResult{SQL_SUCCESS};
std::atomic<int> s_executions{0};

// Executions answer as scripted; a failing one posts its record on the
// statement, as a real execution does.
class ExecutingState5 : public ConnectionState5
{
public:
    int16_t SQLExecute(Connection&, Statement& io_statement) override
    {
        ++s_executions;
        if (SQL_ERROR == s_executeResult)
        {
            io_statement.GetDiagManager().PostError(DIAG_GENERAL_ERROR, ODBC_ERROR, tavro_wstring(L"GenErr"), -1, -1);
        }
        return s_executeResult;
    }
};

/// A call through the dispatch of task-routed exports.
template <class TTask>
SQLRETURN Call(typename TTask::HandleObject& io_object, typename TTask::TaskParameters in_parameters)
{
    return DoTaskImpl::Dispatch<TTask>(io_object, in_parameters);
}

/// Calls of the function until it is no longer still executing.
template <class TTask>
SQLRETURN Collect(typename TTask::HandleObject& io_object, typename TTask::TaskParameters in_parameters)
{
    SQLRETURN result = SQL_STILL_EXECUTING;
    while (SQL_STILL_EXECUTING == result)
    {
        result = Call<TTask>(io_object, in_parameters);
    }
    return result;
}

class StatementTasksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_executeResult = SQL_SUCCESS;
        s_executions = 0;
        ConnectionTestBed::Connect(m_connection, true);
        m_statement = &ConnectionTestBed::AllocStatement(m_connection);
        m_statement->SetAsyncExecution(true);
        m_connection.SetAsyncExecution(true);
    }

    void TearDown() override { SingletonWrapperT<ConnectionState5>::SetInstance(new ConnectionState5()); }

    ConnectionTestBed m_bed;
    Connection& m_connection = m_bed.AllocConnection();
    Statement* m_statement = nullptr;
};

// An asynchronous execution answers at once, then, collected, with its own
// code and the records it posted.
TEST_F(StatementTasksTest, AnExecutionRunsOnThePoolAndIsCollectedWithItsRecords)
{
    SingletonWrapperT<ConnectionState5>::SetInstance(new ExecutingState5());
    SQLExecuteTask::TaskParameters none;
    EXPECT_EQ(SQL_STILL_EXECUTING, Call<SQLExecuteTask>(*m_statement, none));
    EXPECT_EQ(SQL_SUCCESS, Collect<SQLExecuteTask>(*m_statement, none));
    EXPECT_EQ(nullptr, m_statement->GetTask());

    s_executeResult = SQL_ERROR;
    EXPECT_EQ(SQL_STILL_EXECUTING, Call<SQLExecuteTask>(*m_statement, none));
    EXPECT_EQ(SQL_ERROR, Collect<SQLExecuteTask>(*m_statement, none));
    EXPECT_TRUE(m_statement->GetDiagManager().HasError());
    EXPECT_EQ(2, s_executions.load());
}

// Functions that may not run asynchronously answer on the calling thread,
// asynchronous mode or not, and leave no task behind.
TEST_F(StatementTasksTest, OtherFunctionsRunOnTheCallingThread)
{
    int16_t count = -1;
    SQLNumResultColsTask::TaskParameters columns{&count};
    EXPECT_NE(SQL_STILL_EXECUTING, Call<SQLNumResultColsTask>(*m_statement, columns));
    EXPECT_EQ(nullptr, m_statement->GetTask());

    // The connection's end of transaction is the application's: a preserved
    // cursor does not begin a new transaction as it does for the
    // environment's.
    ConnectionTestBed::SetConnectAttr(m_connection, SQL_ATTR_AUTOCOMMIT, AsValue(SQL_AUTOCOMMIT_OFF));
    ConnectionTestBed::SetConnectionProperty(m_connection, Tavro::DSI::DSI_CONN_CURSOR_COMMIT_BEHAVIOR,
                                             AttributeData::MakeNewUInt16AttributeData(SQL_CB_PRESERVE));
    ASSERT_TRUE(m_connection.BeginTransaction(m_statement));
    SQLEndTranTask::TaskParameters commit{SQL_COMMIT};
    EXPECT_EQ(SQL_SUCCESS, Call<SQLEndTranTask>(m_connection, commit));
    EXPECT_EQ(1, TestDriverScript::s_commits.load());
    EXPECT_EQ(1, TestDriverScript::s_begins.load());
    EXPECT_FALSE(m_connection.IsTransactionInProgress());
    EXPECT_EQ(nullptr, m_connection.GetTask());

    SQLDisconnectTask::TaskParameters none;
    EXPECT_NE(SQL_STILL_EXECUTING, Call<SQLDisconnectTask>(m_connection, none));
    EXPECT_EQ(nullptr, m_connection.GetTask());
}

} // namespace
