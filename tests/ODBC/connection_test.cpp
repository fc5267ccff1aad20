// The connection object: its information values, cursor names, child
// counters, the order in which it deletes what it owns, and the release of
// every handle of what it deletes.
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/ImplRowDescriptor.h"
#include "ODBC/ImplicitAppDescriptor.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/ConnectionAttributes.h"
#include "ODBC/ConnectionState.h"
#include "ODBC/Descriptor.h"
#include "ODBC/Driver.h"
#include "DSI/DSIConnPropertyKey.h"
#include "DSI/IConnection.h"
#include "TestDSIDriver.h"

#include "connection_testbed.h"
#include "statement_testing.h"
#include "odbc_fixture.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <memory>
#include <vector>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using FerrowTest::AsValue;
using FerrowTest::ConnectionTestBed;
using FerrowTest::Raised;
using FerrowTest::Raises;
using FerrowTest::ScopedDriverProperty;
using FerrowTest::TestDriverScript;
using FerrowTest::W;

namespace {

// Gives the tests a ConnectionTestBed and one connection allocated from it, still in C2. Tests
// that need more call Connect, then AllocStatement, then OpenCursor, and check the connection
// through its own methods, the driver's handle maps and the counters of TestDriverScript. Driver
// properties and scripted values are set before allocating the connection that is to see them, so
// several tests allocate a second connection.
class ConnectionTest : public ::testing::Test
{
protected:
    // Has to stay above m_connection: members are initialised in the order they are declared, and
    // the reference is taken from this bed.
    ConnectionTestBed m_bed;
    Connection& m_connection = m_bed.AllocConnection();
};

TEST_F(ConnectionTest, AnswersTheInformationTheDataStoreDoesNotKeep)
{
    // The getter has to match the type in which the value is kept, which differs between entries:
    // Int32 here, a wide string for SQL_NEED_LONG_DATA_LEN, UInt16 for SQL_TXN_CAPABLE.
    EXPECT_EQ(SQL_FD_FETCH_NEXT, m_connection.GetInfo(SQL_FETCH_DIRECTION)->GetInt32Value());
    EXPECT_EQ(2, m_connection.GetInfo(SQL_LOCK_TYPES)->GetInt32Value());
    EXPECT_EQ(SQL_SS_ADDITIONS | SQL_SS_DELETIONS, m_connection.GetInfo(SQL_STATIC_SENSITIVITY)->GetInt32Value());
    EXPECT_EQ(W("N"), *m_connection.GetInfo(SQL_NEED_LONG_DATA_LEN)->GetWStringValue());
    // Null and not an empty string: no data source name is recorded until SetDataSourceName runs
    // after a connect. Callers have to check before they dereference.
    EXPECT_EQ(nullptr, m_connection.GetInfo(SQL_DATA_SOURCE_NAME));
    // The data store's own tables answer first.
    EXPECT_EQ(SQL_TC_NONE, m_connection.GetInfo(SQL_TXN_CAPABLE)->GetUInt16Value());
    EXPECT_FALSE(m_connection.IsTransactionsSupported());
}

TEST_F(ConnectionTest, LocalCredentialsAreUsedWhenTheDriverAsksAndHasThem)
{
    // The fixture's connection already exists but was allocated before any credentials were
    // scripted, so it does not count.
    EXPECT_EQ(0, TestDriverScript::s_connectionsWithCredentials.load());

    TestDriverScript::s_localCredentials = TestDriverScript::TEST_CREDENTIALS;
    m_bed.AllocConnection();
    EXPECT_EQ(1, TestDriverScript::s_connectionsWithCredentials.load());

    // The credentials are still scripted; only the property changes. The count staying at 1 shows
    // that the driver's switch decides even when credentials are available.
    ScopedDriverProperty notUsed(Tavro::DSI::DSI_DRIVER_USE_LOCAL_CREDENTIALS,
                                 AttributeData::MakeNewUInt32AttributeData(2));
    m_bed.AllocConnection();
    EXPECT_EQ(1, TestDriverScript::s_connectionsWithCredentials.load());
}

TEST_F(ConnectionTest, GetDataExtensionsFollowTheDriversAnyOrderSwitch)
{
    // Never SQL_GD_BLOCK: without positioned rows SQLGetData reads only the
    // rowset's first row.
    const uint32_t all = SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND;
    EXPECT_EQ(all, m_connection.GetInfo(SQL_GETDATA_EXTENSIONS)->GetUInt32Value());

    ScopedDriverProperty inOrder(Tavro::DSI::DSI_DRIVER_GETDATA_ANY_ORDER, AttributeData::MakeNewInt16AttributeData(0));
    // A connection allocated after the switch is used, so the test does not depend on whether an
    // existing one would notice the change. The result is 0: the column and bound extensions go
    // together with the any-order one.
    Connection& another = m_bed.AllocConnection();
    EXPECT_EQ(0u, another.GetInfo(SQL_GETDATA_EXTENSIONS)->GetUInt32Value());
}

TEST_F(ConnectionTest, EachConnectRecordsItsOwnDataSourceName)
{
    ConnectionTestBed::Connect(m_connection);
    m_connection.SetDataSourceName();
    // A copy, not a reference, because the next SetDataSourceName replaces the recorded name that
    // it is compared with.
    const tavro_wstring first = *m_connection.GetInfo(SQL_DATA_SOURCE_NAME)->GetWStringValue();

    Tavro::DSI::DSIConnSettingRequestMap settings;
    settings.insert({tavro_wstring(L"DSN"), Variant(tavro_wstring(L"Elsewhere"))});
    // Reconnects below the ODBC layer, directly on the DSI connection, so the state manager is not
    // told. The new name becomes visible only through the second SetDataSourceName, which has to
    // replace the first name and not keep it.
    m_connection.GetDSIConnection()->Disconnect();
    m_connection.GetDSIConnection()->Connect(settings);
    m_connection.SetDataSourceName();

    EXPECT_NE(first, *m_connection.GetInfo(SQL_DATA_SOURCE_NAME)->GetWStringValue());
    EXPECT_EQ(W("Elsewhere"), *m_connection.GetInfo(SQL_DATA_SOURCE_NAME)->GetWStringValue());
}

TEST_F(ConnectionTest, CursorNamesAreCheckedAgainstTheMaximumAndTheOtherStatements)
{
    ConnectionTestBed::Connect(m_connection);
    // The maximum is inclusive: with 5, "abcde" is accepted and "abcdef", with 6 characters, is
    // refused.
    ConnectionTestBed::SetConnectionProperty(m_connection, Tavro::DSI::DSI_CONN_MAX_CURSOR_NAME_LEN,
                                             AttributeData::MakeNewUInt16AttributeData(5));
    Statement& first = ConnectionTestBed::AllocStatement(m_connection);
    Statement& second = ConnectionTestBed::AllocStatement(m_connection);
    // Kept to show later that the two refused calls left the second statement's name as it was.
    const Tavro::Support::tavro_wstring secondsDefault = second.GetCursorName();

    m_connection.SetCursorNameForStatement(W("abcde"), &first);
    EXPECT_EQ(W("abcde"), first.GetCursorName());

    const Raised tooLong = Raises([&] { m_connection.SetCursorNameForStatement(W("abcdef"), &second); });
    EXPECT_EQ(DIAG_INVALID_CURSOR_NAME, tooLong.m_state);
    EXPECT_EQ("CursorNameTooLong", tooLong.m_key);

    // The length is fine here, so the refusal comes from the comparison with the first statement,
    // which holds "abcde".
    const Raised taken = Raises([&] { m_connection.SetCursorNameForStatement(W("abcde"), &second); });
    EXPECT_EQ(DIAG_DUPLICATE_CURSOR_NAME, taken.m_state);
    EXPECT_EQ("DuplicateCursorName", taken.m_key);
    EXPECT_EQ(secondsDefault, second.GetCursorName());

    // Its own name, and names differing in case, are no conflict.
    m_connection.SetCursorNameForStatement(W("abcde"), &first);
    m_connection.SetCursorNameForStatement(W("ABCDE"), &second);
    EXPECT_EQ(W("ABCDE"), second.GetCursorName());

    // Another connection's statements have names of their own.
    Connection& other = m_bed.AllocConnection();
    // The name "abcde" is still in use on the first connection, so accepting it here shows that
    // the search covers the statements of one connection only.
    ConnectionTestBed::Connect(other);
    Statement& elsewhere = ConnectionTestBed::AllocStatement(other);
    other.SetCursorNameForStatement(W("abcde"), &elsewhere);

    // No maximum.
    ConnectionTestBed::SetConnectionProperty(m_connection, Tavro::DSI::DSI_CONN_MAX_CURSOR_NAME_LEN,
                                             AttributeData::MakeNewUInt16AttributeData(0));
    // 23 characters, accepted because a maximum of 0 means no limit and not that no name fits. The
    // call is outside Raises, so a refusal would fail the test.
    m_connection.SetCursorNameForStatement(W("a_name_longer_than_five"), &second);
}

TEST_F(ConnectionTest, ChildCountersRefuseToGoBelowZero)
{
    // Both start at 9 so that the 1 read back must have been written by the call.
    uint32_t inAsync = 9;
    uint32_t inNeedData = 9;
    m_connection.OnChildStatementStartAsync();
    m_connection.OnChildStatementEnteringNeedData();
    m_connection.GetChildStatementCounts(inAsync, inNeedData);
    EXPECT_EQ(1u, inAsync);
    EXPECT_EQ(1u, inNeedData);
    EXPECT_TRUE(m_connection.HasStatementWithTask());
    // Both counts have to be taken back before HasStatementWithTask is expected to be false, and
    // the async count has to be at 0 for the death check below.
    m_connection.OnChildStatementFinishAsync();
    m_connection.OnChildStatementExitingNeedData();
    EXPECT_FALSE(m_connection.HasStatementWithTask());

    // Counting down from 0 has to end the process: an unsigned count would wrap to 4294967295 and
    // the connection would look busy for good. The statement runs in a child process, so this
    // test's connection is not affected.
    EXPECT_DEATH(m_connection.OnChildStatementFinishAsync(), "m_numChildStatementsInAsync is 0");
}

TEST_F(ConnectionTest, FreeingAStatementWithACursorCountsBothDown)
{
    ConnectionTestBed::Connect(m_connection);
    Statement& statement = ConnectionTestBed::AllocStatement(m_connection);
    FerrowTest::OpenCursor(statement);
    EXPECT_TRUE(m_connection.HasOpenCursors());
    EXPECT_EQ("C6", ConnectionTestBed::StateOf(m_connection));

    // The cursor is deliberately left open. Freeing has to give back both the cursor and the
    // statement, which takes the connection from C6 straight to C4; a cursor left in the count
    // would keep it in C6.
    ConnectionTestBed::FreeStatement(m_connection, statement);

    EXPECT_FALSE(m_connection.HasOpenCursors());
    EXPECT_FALSE(m_connection.HasStatements());
    EXPECT_EQ("C4", ConnectionTestBed::StateOf(m_connection));
}

TEST_F(ConnectionTest, NoHandleOfADeletedObjectMapsToAnything)
{
    ConnectionTestBed::Connect(m_connection);
    Driver* driver = Driver::GetDriver();
    Statement& freed = ConnectionTestBed::AllocStatement(m_connection);
    // The handles are copied while the statement exists, since it cannot be asked for them
    // afterwards. Index 0 is the statement's own handle and 1 to 4 are its descriptors, which are
    // looked up in a different place.
    const std::vector<void*> freedHandles = {freed.GetHandle(), freed.GetImplicitARD()->GetHandle(),
                                             freed.GetImplicitAPD()->GetHandle(), freed.GetIRD()->GetHandle(),
                                             freed.GetIPD()->GetHandle()};
    ConnectionTestBed::FreeStatement(m_connection, freed);
    EXPECT_EQ(nullptr, driver->GetStatementHandleMap().MapStatementHandle(freedHandles[0]));
    for (size_t i = 1; i < freedHandles.size(); ++i)
    {
        EXPECT_EQ(nullptr, driver->GetDescriptor(freedHandles[i])) << i;
    }

    // A connection freed with its statements and descriptors still there.
    Statement& left = ConnectionTestBed::AllocStatement(m_connection);
    void* descriptor = nullptr;
    // An explicitly allocated descriptor belongs to the connection and not to a statement, so it
    // tests a separate part of the clean-up.
    m_connection.GetCurrentState()->SQLAllocHandle(m_connection, SQL_HANDLE_DESC, nullptr, &descriptor);
    const std::vector<void*> leftHandles = {left.GetImplicitARD()->GetHandle(), left.GetIPD()->GetHandle(), descriptor};
    void* statementHandle = left.GetHandle();
    // Read before the free, because m_connection refers to a deleted object once FreeConnection
    // has succeeded.
    void* connectionHandle = m_connection.GetHandle();

    EXPECT_EQ(SQL_SUCCESS, m_bed.FreeConnection(m_connection));

    EXPECT_EQ(nullptr, driver->GetConnectionHandleMap().MapConnectionHandle(connectionHandle));
    EXPECT_EQ(nullptr, driver->GetStatementHandleMap().MapStatementHandle(statementHandle));
    for (void* handle : leftHandles)
    {
        EXPECT_EQ(nullptr, driver->GetDescriptor(handle));
    }
    // The connection was still connected when it was freed, so freeing has to disconnect from the
    // data source, and to do so exactly once.
    EXPECT_EQ(1, TestDriverScript::s_disconnects.load());
}

TEST_F(ConnectionTest, FreeingUnderARunningTaskIsRefused)
{
    ConnectionTestBed::Connect(m_connection);
    ConnectionTestBed::AllocStatement(m_connection);
    // A statement holding a task is counted by its connection.
    m_connection.OnChildStatementStartAsync();

    const int16_t result = m_bed.FreeConnection(m_connection);

    EXPECT_EQ(SQL_ERROR, result);
    // The error is posted on the environment and not on the connection the call was about. HY010
    // is the SQLSTATE for a function sequence error.
    EXPECT_TRUE(m_bed.GetEnvironment().GetDiagManager().HasRecordWithODBC3xState(SQLState("HY010")));
    // A refused free must leave the connection whole: its handle still maps to the same object.
    EXPECT_EQ(&m_connection,
              Driver::GetDriver()->GetConnectionHandleMap().MapConnectionHandle(m_connection.GetHandle()));
    // Takes the count back to 0; otherwise the connection would go on refusing to be freed.
    m_connection.OnChildStatementFinishAsync();
}

TEST_F(ConnectionTest, DelayedAutoCommitOffIsForgottenWhenTheApplicationTurnsItOn)
{
    // Before the connect the driver cannot tell whether transactions exist:
    // refused for now, remembered for later.
    const Raised refused = Raises(
        [&] { ConnectionTestBed::SetConnectAttr(m_connection, SQL_ATTR_AUTOCOMMIT, AsValue(SQL_AUTOCOMMIT_OFF)); });
    EXPECT_EQ(DIAG_OPTL_FEAT_NOT_IMPLD, refused.m_state);
    EXPECT_EQ("TransNotSupported", refused.m_key);
    EXPECT_TRUE(m_connection.IsDelayedAutocommitOff());

    ConnectionTestBed::Connect(m_connection, true);
    // Has to come after the connect, as only then is it known whether the source has transactions.
    // Here it has, so the remembered request takes effect in both the attribute and the
    // transaction manager.
    m_connection.ApplyDelayedAutocommitSetting();
    EXPECT_EQ(SQL_AUTOCOMMIT_OFF, ConnectionTestBed::GetConnectAttr(m_connection, SQL_ATTR_AUTOCOMMIT));
    EXPECT_FALSE(m_connection.GetTransactionManager().GetAutoCommitEnabled());

    // An explicit request replaces the remembered one. If the mark stayed, the next
    // ApplyDelayedAutocommitSetting would turn auto-commit off again behind the application's
    // back.
    ConnectionTestBed::SetConnectAttr(m_connection, SQL_ATTR_AUTOCOMMIT, AsValue(SQL_AUTOCOMMIT_ON));
    EXPECT_FALSE(m_connection.IsDelayedAutocommitOff());
    // A later connect leaves auto-commit as the application last set it.
    m_connection.ApplyDelayedAutocommitSetting();
    EXPECT_EQ(SQL_AUTOCOMMIT_ON, ConnectionTestBed::GetConnectAttr(m_connection, SQL_ATTR_AUTOCOMMIT));
    EXPECT_TRUE(m_connection.GetTransactionManager().GetAutoCommitEnabled());
}

TEST_F(ConnectionTest, DelayedAutoCommitOffWaitsForASourceWithTransactions)
{
    // Raises is used here only to absorb the expected refusal, which the test above checks.
    Raises([&] { ConnectionTestBed::SetConnectAttr(m_connection, SQL_ATTR_AUTOCOMMIT, AsValue(SQL_AUTOCOMMIT_OFF)); });
    ConnectionTestBed::Connect(m_connection, false);
    // The request is remembered, but this source has no transactions, so auto-commit stays on and
    // nothing is raised.
    m_connection.ApplyDelayedAutocommitSetting();
    EXPECT_TRUE(m_connection.GetTransactionManager().GetAutoCommitEnabled());
    EXPECT_EQ(SQL_AUTOCOMMIT_ON, ConnectionTestBed::GetConnectAttr(m_connection, SQL_ATTR_AUTOCOMMIT));

    // With this property the refusal before a connect is all that happens and nothing is kept for
    // later. It is tried on a new connection because the fixture's one has already connected.
    ScopedDriverProperty noDelay(Tavro::DSI::DSI_DRIVER_NO_DELAYED_AUTOCOMMIT_OFF,
                                 AttributeData::MakeNewUInt32AttributeData(1));
    Connection& other = m_bed.AllocConnection();
    Raises([&] { ConnectionTestBed::SetConnectAttr(other, SQL_ATTR_AUTOCOMMIT, AsValue(SQL_AUTOCOMMIT_OFF)); });
    EXPECT_FALSE(other.IsDelayedAutocommitOff());
}

TEST_F(ConnectionTest, StatementAsyncModeReachesExistingAndLaterStatements)
{
    ConnectionTestBed::Connect(m_connection);
    Statement& existing = ConnectionTestBed::AllocStatement(m_connection);

    // One setting has to work in two ways: it is passed on to the statement that already exists,
    // and it becomes the starting value of the one allocated afterwards.
    ConnectionTestBed::SetConnectAttr(m_connection, SQL_ATTR_ASYNC_ENABLE, AsValue(SQL_ASYNC_ENABLE_ON));
    Statement& later = ConnectionTestBed::AllocStatement(m_connection);

    EXPECT_TRUE(existing.IsAsyncEnabled());
    EXPECT_TRUE(later.IsAsyncEnabled());
    // The connection's own asynchronous mode is a different attribute,
    // SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE, and must not be switched on by the statement one.
    EXPECT_FALSE(m_connection.IsAsyncEnabled());
}

} // namespace
