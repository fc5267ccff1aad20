// The connection's transactions: when the data store is asked to begin,
// commit and roll back, how the statements learn of the end, the
// environment's count across its connections, and the suspended state.
#include "ODBC/ConnectionTransactionManager.h"
#include "ODBC/ConnectionState.h"
#include "DSI/DSIConnPropertyKey.h"
#include "TestDSIDriver.h"

#include "connection_testbed.h"
#include "statement_testing.h"
#include "odbc_fixture.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <memory>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using FerrowTest::AsValue;
using FerrowTest::ConnectionTestBed;
using FerrowTest::Raises;
using FerrowTest::TestDriverScript;

namespace {

// Returned as a shared pointer so that a test arms a TestDriverScript slot by assigning the result
// and disarms it again with reset(). The key is a message key, which tests can read back from the
// raised error.
std::shared_ptr<ErrorException> ScriptedError(const wchar_t* in_key)
{
    return std::make_shared<ErrorException>(DIAG_GENERAL_ERROR, DSI_ERROR, tavro_wstring(in_key));
}

// Each test starts from a connected m_connection with auto-commit off and no transaction begun.
// The TestDriverScript counters are static and are compared with absolute numbers, so they have to
// stand at zero when a test starts.
class TransactionTest : public ::testing::Test
{
protected:
    TransactionTest() { ConnectManual(m_connection); }

    /// Connected to a source with transactions, auto-commit off.
    static void ConnectManual(Connection& in_connection)
    {
        ConnectionTestBed::Connect(in_connection, true);
        ConnectionTestBed::SetConnectAttr(in_connection, SQL_ATTR_AUTOCOMMIT, AsValue(SQL_AUTOCOMMIT_OFF));
    }

    // Must stay declared before m_connection, whose initializer calls into it. Members are
    // initialized in declaration order.
    ConnectionTestBed m_bed;
    Connection& m_connection = m_bed.AllocConnection();
};

TEST_F(TransactionTest, AutoCommitBeginsNothing)
{
    // Takes back the manual mode that the fixture's constructor set.
    ConnectionTestBed::SetConnectAttr(m_connection, SQL_ATTR_AUTOCOMMIT, AsValue(SQL_AUTOCOMMIT_ON));
    Statement& statement = ConnectionTestBed::AllocStatement(m_connection);

    // True here means the statement may go on, not that a transaction exists: the begin count
    // stays 0 and the connection remains in C5, the ODBC state for a connection with an allocated
    // statement and no transaction.
    EXPECT_TRUE(m_connection.BeginTransaction(&statement));
    m_connection.CompleteStatementTransactions();

    EXPECT_EQ(0, TestDriverScript::s_begins.load());
    EXPECT_FALSE(m_connection.IsTransactionInProgress());
    EXPECT_EQ("C5", ConnectionTestBed::StateOf(m_connection));
}

TEST_F(TransactionTest, OneBeginServesEveryStatementOfTheTransaction)
{
    Statement& first = ConnectionTestBed::AllocStatement(m_connection);
    Statement& second = ConnectionTestBed::AllocStatement(m_connection);

    EXPECT_TRUE(m_connection.BeginTransaction(&first));
    // The transaction begun for the first statement is already in progress, so this call succeeds
    // without asking the data store again: the count is 1, not 2.
    EXPECT_TRUE(m_connection.BeginTransaction(&second));

    EXPECT_EQ(1, TestDriverScript::s_begins.load());
    EXPECT_TRUE(m_connection.IsTransactionInProgress());
    // C6 is the ODBC state of a connection with a transaction in progress.
    EXPECT_EQ("C6", ConnectionTestBed::StateOf(m_connection));
}

TEST_F(TransactionTest, CommitThenEveryStatementLearnsTheEnd)
{
    Statement& first = ConnectionTestBed::AllocStatement(m_connection);
    Statement& second = ConnectionTestBed::AllocStatement(m_connection);
    // Only the first statement asks for the transaction. The second one merely has a cursor on the
    // same connection, which shows that the end reaches statements that never called
    // BeginTransaction themselves.
    ASSERT_TRUE(m_connection.BeginTransaction(&first));
    FerrowTest::OpenCursor(first);
    FerrowTest::OpenCursor(second);

    // A refused commit changes nothing: the statements are not told.
    TestDriverScript::s_commitError = ScriptedError(L"CommitRefused");
    // The data store's refusal leaves SQLEndTran as an exception instead of a return code, hence
    // the Raises wrapper.
    EXPECT_TRUE(
        Raises([&] { m_connection.GetCurrentState()->SQLEndTran(m_connection, SQL_HANDLE_DBC, SQL_COMMIT); }).m_raised);
    EXPECT_TRUE(first.HasCursor());
    EXPECT_TRUE(m_connection.IsTransactionInProgress());

    // The transaction survived the refusal, so the same call can simply be repeated once the
    // scripted error is gone.
    TestDriverScript::s_commitError.reset();
    EXPECT_EQ(SQL_SUCCESS, m_connection.GetCurrentState()->SQLEndTran(m_connection, SQL_HANDLE_DBC, SQL_COMMIT));

    // The refused attempt is counted too: 1 refused + 1 successful = 2.
    EXPECT_EQ(2, TestDriverScript::s_commits.load());
    // The data source closes cursors at commit (SQL_CB_CLOSE by default).
    EXPECT_FALSE(first.HasCursor());
    EXPECT_FALSE(second.HasCursor());
    // The connection's own view has to agree with that of its statements once both cursors are
    // closed.
    EXPECT_FALSE(m_connection.HasOpenCursors());
    EXPECT_EQ("C5", ConnectionTestBed::StateOf(m_connection));
}

TEST_F(TransactionTest, CursorsThatSurviveACommitStayOpen)
{
    // Replaces the default close behaviour, under which the commit below would close the cursor.
    ConnectionTestBed::SetConnectionProperty(m_connection, Tavro::DSI::DSI_CONN_CURSOR_COMMIT_BEHAVIOR,
                                             AttributeData::MakeNewUInt16AttributeData(SQL_CB_PRESERVE));
    Statement& statement = ConnectionTestBed::AllocStatement(m_connection);
    ASSERT_TRUE(m_connection.BeginTransaction(&statement));
    FerrowTest::OpenCursor(statement);

    // Calls the connection directly, without going through the state object's SQLEndTran as the
    // commit test does.
    m_connection.CommitAllTransactions(false);

    EXPECT_TRUE(statement.HasCursor());
}

TEST_F(TransactionTest, CommitWithoutATransactionCallsNothing)
{
    // The connection is in manual mode with a statement, but nothing has begun a transaction. Both
    // ends must then return quietly without reaching the data store.
    ConnectionTestBed::AllocStatement(m_connection);
    m_connection.CommitAllTransactions(false);
    m_connection.RollbackAllTransactions(false);
    EXPECT_EQ(0, TestDriverScript::s_commits.load());
    EXPECT_EQ(0, TestDriverScript::s_rollbacks.load());
}

TEST_F(TransactionTest, EndTransactionTypeOtherThanCommitOrRollbackIsRefused)
{
    Statement& statement = ConnectionTestBed::AllocStatement(m_connection);
    // With a transaction open there is something to end, so the refusal below rests on the type
    // alone.
    ASSERT_TRUE(m_connection.BeginTransaction(&statement));
    // SQL_COMMIT is 0 and SQL_ROLLBACK is 1, so 2 is the first value past the valid ones.
    const FerrowTest::Raised raised =
        Raises([&] { m_connection.GetCurrentState()->SQLEndTran(m_connection, SQL_HANDLE_DBC, 2); });
    EXPECT_EQ(DIAG_INVALID_TRANSACTION_OPCODE, raised.m_state);
    EXPECT_EQ("InvalidTransType", raised.m_key);
}

TEST_F(TransactionTest, ASecondConnectionWaitsForTheFirstWhenOnlyOneTransactionIsAllowed)
{
    // With "N" only one connection of the environment may have a transaction at a time. The
    // property belongs to a connection, so the test sets it on both.
    ConnectionTestBed::SetConnectionProperty(m_connection, Tavro::DSI::DSI_CONN_MULTIPLE_ACTIVE_TXN,
                                             AttributeData::MakeNewWStringAttributeData(tavro_wstring(L"N")));
    Connection& other = m_bed.AllocConnection();
    ConnectManual(other);
    ConnectionTestBed::SetConnectionProperty(other, Tavro::DSI::DSI_CONN_MULTIPLE_ACTIVE_TXN,
                                             AttributeData::MakeNewWStringAttributeData(tavro_wstring(L"N")));
    Statement& mine = ConnectionTestBed::AllocStatement(m_connection);
    Statement& theirs = ConnectionTestBed::AllocStatement(other);
    ASSERT_TRUE(m_connection.BeginTransaction(&mine));

    // The refusal comes back as false with an error on the requesting statement, not as an
    // exception. The begin count stays at 1 because the data store is not asked.
    EXPECT_FALSE(other.BeginTransaction(&theirs));
    EXPECT_TRUE(theirs.GetDiagManager().HasError());
    EXPECT_FALSE(other.IsTransactionInProgress());
    EXPECT_EQ(1, TestDriverScript::s_begins.load());

    // Ending the first transaction lowers the environment's count, so the same request from the
    // other connection now succeeds and becomes the second begin.
    m_connection.CommitAllTransactions(false);
    EXPECT_TRUE(other.BeginTransaction(&theirs));
    EXPECT_EQ(2, TestDriverScript::s_begins.load());
}

TEST_F(TransactionTest, ARefusedBeginLeavesNoTransactionCounted)
{
    // The limit of one transaction makes a wrong count visible: if the refused begin below stayed
    // counted, the other connection could not begin afterwards.
    ConnectionTestBed::SetConnectionProperty(m_connection, Tavro::DSI::DSI_CONN_MULTIPLE_ACTIVE_TXN,
                                             AttributeData::MakeNewWStringAttributeData(tavro_wstring(L"N")));
    Connection& other = m_bed.AllocConnection();
    ConnectManual(other);
    ConnectionTestBed::SetConnectionProperty(other, Tavro::DSI::DSI_CONN_MULTIPLE_ACTIVE_TXN,
                                             AttributeData::MakeNewWStringAttributeData(tavro_wstring(L"N")));
    Statement& statement = ConnectionTestBed::AllocStatement(m_connection);

    TestDriverScript::s_beginError = ScriptedError(L"BeginRefused");
    // An error from the data store is caught and posted on the statement; the caller sees only
    // false.
    EXPECT_FALSE(m_connection.BeginTransaction(&statement));
    EXPECT_TRUE(statement.GetDiagManager().HasError());
    EXPECT_FALSE(m_connection.IsTransactionInProgress());

    // The environment counts no transaction, so another connection begins.
    TestDriverScript::s_beginError.reset();
    Statement& otherStatement = ConnectionTestBed::AllocStatement(other);
    EXPECT_TRUE(other.BeginTransaction(&otherStatement));
}

TEST_F(TransactionTest, WithoutTransactionSupportABeginIsPostedNotRaised)
{
    // The fixture's connection supports transactions, so this test needs one of its own, connected
    // with that support switched off.
    Connection& plain = m_bed.AllocConnection();
    ConnectionTestBed::Connect(plain, false);
    Statement& statement = ConnectionTestBed::AllocStatement(plain);
    // Sets the flag on the connection itself instead of through SQL_ATTR_AUTOCOMMIT as
    // ConnectManual does.
    plain.SetAutocommitEnabled(false);

    EXPECT_FALSE(plain.BeginTransaction(&statement));
    // HYC00 is the SQLSTATE for an optional feature that is not implemented. The data store is
    // never asked to begin.
    EXPECT_TRUE(statement.GetDiagManager().HasRecordWithODBC3xState(SQLState("HYC00")));
    EXPECT_EQ(0, TestDriverScript::s_begins.load());
}

TEST_F(TransactionTest, AFailedCommitLeavesTheConnectionSuspended)
{
    Statement& statement = ConnectionTestBed::AllocStatement(m_connection);
    ASSERT_TRUE(m_connection.BeginTransaction(&statement));
    ConnectionTransactionManager& manager = m_connection.GetTransactionManager();

    // The end that fails here is a rollback.
    TestDriverScript::s_rollbackError = ScriptedError(L"RollbackRefused");
    EXPECT_TRUE(Raises([&] { m_connection.RollbackAllTransactions(false); }).m_raised);
    // RollbackAllTransactions is called directly, so the test reports the outcome to the manager
    // itself. This report follows the failed attempt and precedes the check for the suspended
    // state.
    manager.OnSQLEndTranError();

    EXPECT_TRUE(manager.IsInSuspendedState());
    // The transaction was not ended, so the connection stays in C6 while suspended.
    EXPECT_EQ("C6", ConnectionTestBed::StateOf(m_connection));

    TestDriverScript::s_rollbackError.reset();
    // A suspended connection can still be rolled back. After the retry succeeds, the success
    // report takes the manager out of the suspended state and the connection returns to C5.
    m_connection.RollbackAllTransactions(false);
    manager.OnSQLEndTranSuccess();
    EXPECT_FALSE(manager.IsInSuspendedState());
    EXPECT_EQ("C5", ConnectionTestBed::StateOf(m_connection));
}

TEST_F(TransactionTest, TurningAutoCommitOnInATransactionCommitsFirst)
{
    Statement& statement = ConnectionTestBed::AllocStatement(m_connection);
    ASSERT_TRUE(m_connection.BeginTransaction(&statement));

    // Changing the mode ends the open transaction with exactly one commit, so the work done under
    // manual mode is not left pending.
    ConnectionTestBed::SetConnectAttr(m_connection, SQL_ATTR_AUTOCOMMIT, AsValue(SQL_AUTOCOMMIT_ON));

    EXPECT_EQ(1, TestDriverScript::s_commits.load());
    EXPECT_FALSE(m_connection.IsTransactionInProgress());
    EXPECT_TRUE(m_connection.GetTransactionManager().GetAutoCommitEnabled());
    EXPECT_EQ("C5", ConnectionTestBed::StateOf(m_connection));
}

TEST_F(TransactionTest, ExecutionInAManualTransactionBeginsOnceAndRefusesWithoutIt)
{
    Statement& statement = ConnectionTestBed::AllocStatement(m_connection);
    // The statement cannot execute yet (no data engine): the transaction is
    // begun first all the same.
    EXPECT_EQ(SQL_ERROR, m_connection.GetCurrentState()->SQLExecute(m_connection, statement));
    EXPECT_EQ(1, TestDriverScript::s_begins.load());
    EXPECT_EQ("C6", ConnectionTestBed::StateOf(m_connection));

    // Armed before the second connection executes, so that its first begin is the one refused.
    TestDriverScript::s_beginError = ScriptedError(L"BeginRefused");
    Connection& other = m_bed.AllocConnection();
    ConnectManual(other);
    Statement& otherStatement = ConnectionTestBed::AllocStatement(other);
    // Both executions return SQL_ERROR, so the return code cannot tell them apart. The connection
    // state does: C6 where the transaction was begun and only the execution failed, C5 where the
    // begin itself was refused.
    EXPECT_EQ(SQL_ERROR, other.GetCurrentState()->SQLExecute(other, otherStatement));
    EXPECT_EQ("C5", ConnectionTestBed::StateOf(other));
}

} // namespace
