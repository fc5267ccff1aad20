// An environment's connections: allocated and freed through its states,
// their transactions ended together, and released when the environment goes.
#include "ODBC/ConnectionState.h"
#include "ODBC/Driver.h"
#include "DSI/DSIConnPropertyKey.h"
#include "TestDSIDriver.h"

#include "connection_testbed.h"
#include "odbc_fixture.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <memory>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using FerrowTest::AsValue;
using FerrowTest::ConnectionTestBed;
using FerrowTest::TestDriverScript;

namespace {

/// Connected, auto-commit off, with a transaction begun by one statement.
void BeginManualTransaction(Connection& in_connection)
{
    ConnectionTestBed::Connect(in_connection, true);
    ConnectionTestBed::SetConnectAttr(in_connection, SQL_ATTR_AUTOCOMMIT, AsValue(SQL_AUTOCOMMIT_OFF));
    Statement& statement = ConnectionTestBed::AllocStatement(in_connection);
    // A fatal assertion in a helper returns from the helper only; the calling test would carry on
    // without a transaction. The begin counts in s_begins, which matters to tests that compare
    // that counter.
    ASSERT_TRUE(in_connection.BeginTransaction(&statement));
}

TEST(EnvironmentConnectionsTest, FreeingEveryConnectionLetsAttributesChangeAgain)
{
    ConnectionTestBed bed;
    Connection& first = bed.AllocConnection();
    Connection& second = bed.AllocConnection();
    Environment& environment = bed.GetEnvironment();

    EXPECT_EQ(SQL_SUCCESS, bed.FreeConnection(first));
    // One connection is still allocated, and that is enough to keep the attributes fixed.
    EXPECT_EQ(SQL_ERROR, environment.SQLSetEnvAttr(SQL_ATTR_CONNECTION_POOLING, AsValue(SQL_CP_OFF), 0));
    EXPECT_TRUE(environment.GetDiagManager().HasRecordWithODBC3xState(SQLState("HY010")));

    EXPECT_EQ(SQL_SUCCESS, bed.FreeConnection(second));
    // The call repeats the refused one with the same value, so the earlier HY010 came from the
    // remaining connection and not from the attribute or its value.
    EXPECT_EQ(SQL_SUCCESS, environment.SQLSetEnvAttr(SQL_ATTR_CONNECTION_POOLING, AsValue(SQL_CP_OFF), 0));
}

TEST(EnvironmentConnectionsTest, AHandleThatIsNoConnectionIsRefused)
{
    ConnectionTestBed bed;
    Connection& connection = bed.AllocConnection();
    ConnectionTestBed::Connect(connection);
    Statement& statement = ConnectionTestBed::AllocStatement(connection);

    // The handle is a live one but belongs to a statement. The environment must look it up as a
    // connection and refuse it, rather than take the handle type at its word.
    EXPECT_EQ(SQL_ERROR, bed.GetEnvironment().SQLFreeHandle(SQL_HANDLE_DBC, statement.GetHandle()));
    EXPECT_TRUE(bed.GetEnvironment().GetDiagManager().HasError());
    // The refused call has not freed the statement whose handle was passed.
    EXPECT_TRUE(connection.HasStatements());
}

TEST(EnvironmentConnectionsTest, EndingTheEnvironmentsTransactionsSkipsConnectionsWithout)
{
    ConnectionTestBed bed;
    Connection& first = bed.AllocConnection();
    Connection& idle = bed.AllocConnection();
    Connection& third = bed.AllocConnection();
    BeginManualTransaction(first);
    // The idle connection is connected but begins no transaction, and it is allocated between the
    // two that do, so the walk has to pass over it and still reach the third.
    ConnectionTestBed::Connect(idle, true);
    BeginManualTransaction(third);

    EXPECT_EQ(SQL_SUCCESS, bed.GetEnvironment().SQLEndTran(SQL_COMMIT));

    // Three connections give two commits: the idle one is not sent to the DSI at all.
    EXPECT_EQ(2, TestDriverScript::s_commits.load());
    EXPECT_FALSE(first.IsTransactionInProgress());
    EXPECT_FALSE(third.IsTransactionInProgress());
}

// The walk ends every connection's transaction whatever the others answer,
// and answers with the worst: an error over a warning over success.
TEST(EnvironmentConnectionsTest, EveryTransactionIsEndedAndTheWorstAnswerReturned)
{
    ConnectionTestBed bed;
    Connection& idle = bed.AllocConnection();
    Connection& failing = bed.AllocConnection();
    Connection& warning = bed.AllocConnection();
    ConnectionTestBed::Connect(idle, true);
    BeginManualTransaction(failing);
    BeginManualTransaction(warning);
    // The first rollback fails, the second warns.
    TestDriverScript::s_onEndTransaction = [](Tavro::DSI::IConnection& in_connection, int in_count) {
        // in_count numbers the calls, so the first transaction ended throws and the second only
        // warns. With the error coming first, the later and milder answer must not overwrite it:
        // SQL_ERROR then SQL_SUCCESS_WITH_INFO still gives SQL_ERROR.
        if (1 == in_count)
        {
            throw ErrorException(DIAG_GENERAL_ERROR, DSI_ERROR, tavro_wstring(L"RollbackRefused"));
        }
        in_connection.GetWarningListener()->PostWarning(DIAG_GENERAL_WARNING, ODBC_ERROR,
                                                        tavro_wstring(L"StrRightTruncWarn"), -1, -1);
    };

    EXPECT_EQ(SQL_ERROR, bed.GetEnvironment().SQLEndTran(SQL_ROLLBACK));

    // Both rollbacks reached the DSI, so the exception from the first did not stop the walk.
    EXPECT_EQ(2, TestDriverScript::s_rollbacks.load());
    // Each connection has its own record; the environment posts none.
    EXPECT_TRUE(failing.GetDiagManager().HasError());
    // A failed rollback leaves the connection's transaction suspended, whereas one that merely
    // warns is over, as the check on the other connection shows.
    EXPECT_TRUE(failing.GetTransactionManager().IsInSuspendedState());
    EXPECT_TRUE(warning.GetDiagManager().HasWarning());
    EXPECT_FALSE(warning.IsTransactionInProgress());
    EXPECT_FALSE(bed.GetEnvironment().GetDiagManager().HasError());

    // Without the failure, the warning is the answer.
    TestDriverScript::s_onEndTransaction = [](Tavro::DSI::IConnection& in_connection, int) {
        in_connection.GetWarningListener()->PostWarning(DIAG_GENERAL_WARNING, ODBC_ERROR,
                                                        tavro_wstring(L"StrRightTruncWarn"), -1, -1);
    };
    // Only this connection gets a new transaction; the failing one stays suspended from the
    // rollback above.
    BeginManualTransaction(warning);
    // The suspended connection adds no error to the walk, so the warning is the worst answer left.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, bed.GetEnvironment().SQLEndTran(SQL_COMMIT));
    EXPECT_FALSE(warning.IsTransactionInProgress());
}

TEST(EnvironmentConnectionsTest, PreservedCursorsGoOnInANewTransaction)
{
    ConnectionTestBed bed;
    Connection& connection = bed.AllocConnection();
    BeginManualTransaction(connection);
    // The property is replaced once the transaction is already running, so the behaviour is looked
    // up when the transaction ends, not when it begins.
    ConnectionTestBed::SetConnectionProperty(connection, Tavro::DSI::DSI_CONN_CURSOR_COMMIT_BEHAVIOR,
                                             AttributeData::MakeNewUInt16AttributeData(SQL_CB_PRESERVE));

    EXPECT_EQ(SQL_SUCCESS, bed.GetEnvironment().SQLEndTran(SQL_COMMIT));

    EXPECT_EQ(1, TestDriverScript::s_commits.load());
    // The helper began the first transaction and the commit began the second, because preserved
    // cursors need one to go on in. That is why the connection still reports a transaction after a
    // successful commit.
    EXPECT_EQ(2, TestDriverScript::s_begins.load());
    EXPECT_TRUE(connection.IsTransactionInProgress());
}

TEST(EnvironmentConnectionsTest, AConnectionWithoutATransactionHasNothingToEnd)
{
    ConnectionTestBed bed;
    Connection& connection = bed.AllocConnection();
    ConnectionTestBed::Connect(connection, true);
    // Ending nothing counts as success on a connection, and the commit counter shows that the DSI
    // was not asked.
    EXPECT_EQ(SQL_SUCCESS, connection.SQLEndTran(SQL_HANDLE_DBC, SQL_COMMIT));
    EXPECT_EQ(0, TestDriverScript::s_commits.load());
}

TEST(EnvironmentConnectionsTest, AFreedEnvironmentLeavesNoHandleOfItsConnections)
{
    // A second environment keeps the driver alive, so that its maps can be
    // asked afterwards.
    ConnectionTestBed keeper;
    // The handles are kept outside the block because the connection and statement objects die with
    // it. They serve as map keys afterwards and are not dereferenced.
    void* connectionHandle = nullptr;
    void* statementHandle = nullptr;
    {
        // Nothing in this block disconnects or frees by hand, so the end of the test bed has to
        // release the statement and the connection along with the environment.
        ConnectionTestBed bed;
        Connection& connection = bed.AllocConnection();
        ConnectionTestBed::Connect(connection);
        connectionHandle = connection.GetHandle();
        statementHandle = ConnectionTestBed::AllocStatement(connection).GetHandle();
    }
    Driver* driver = Driver::GetDriver();
    // The maps answer null for a handle they do not hold; any other answer would be a pointer to
    // an object already gone.
    EXPECT_EQ(nullptr, driver->GetConnectionHandleMap().MapConnectionHandle(connectionHandle));
    EXPECT_EQ(nullptr, driver->GetStatementHandleMap().MapStatementHandle(statementHandle));
}

} // namespace
