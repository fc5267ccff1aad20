// The entry methods of a connection: return codes and records from what the
// state did, the step messages around the connection lock (this program is
// the host of the step hook), disconnecting with a transaction or a task
// pending, the connect calls' own work and the names in the log lines.
#include "DSI/DSIConnPropertyKey.h"
#include "DSI/IConnection.h"
#include "ODBC/CatalogFunctionId.h"
#include "ODBC/ConnectionState.h"
#include "ODBC/IODBCTask.h"
#include "ODBC/ODBCInternalException.h"
#include "Support/CriticalSectionLock.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Variant.h"
#include "TestDSIDriver.h"
#include "Tools/step.h"

#include "connection_testbed.h"
#include "odbc_fixture.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using FerrowTest::AsValue;
using FerrowTest::ConnectionTestBed;
using FerrowTest::TestDriverScript;
using FerrowTest::W;

// The host's step hook: the key is made with the first lookup, so that no
// thread reads a key that does not exist yet.
extern "C" pthread_key_t* Tavro_GetStepKey()
{
    // A function-local static is initialised exactly once, even when several threads make the
    // first call together; the others wait until the key has been created.
    static pthread_key_t key = [] {
        pthread_key_t made;
        pthread_key_create(&made, nullptr);
        return made;
    }();
    // The address stays valid for the life of the program, and all callers share the one key.
    return &key;
}

namespace {

// What the scripted states do when called.
struct Script
{
    // Each value picks a different exception in Play, and with it a different handler in the entry
    // method: the two ODBC exceptions, memory exhaustion, and any other standard exception.
    enum Failure
    {
        NONE,
        ERROR,
        NO_DATA,
        OUT_OF_MEMORY,
        OTHER
    };

    int16_t m_code = SQL_SUCCESS;
    bool m_warns = false;
    Failure m_failure = NONE;
    // Shows whether an entry method reached the state at all; a refusal made beforehand leaves it
    // at 0.
    int m_calls = 0;
};

// Shared by all scripted states, since those are singletons and have no tie to the running test.
// SetUp puts it back to its defaults.
Script s_script;

// Stands in for the work of a state. It counts the call, then posts the warning, then fails or
// returns the code, so a single call can leave both a warning and an exception behind.
int16_t Play(Connection& io_connection)
{
    // Counted first, so that calls which end in an exception are included.
    ++s_script.m_calls;
    if (s_script.m_warns)
    {
        io_connection.GetDiagManager().PostWarning(DIAG_GENERAL_WARNING, ODBC_ERROR, W("StrRightTruncWarn"), -1, -1);
    }
    switch (s_script.m_failure)
    {
    case Script::ERROR:
        // The exception leaves without posting a record here; turning it into one is the job of
        // the entry method under test.
        throw ErrorException(DIAG_FUNC_SQNCE_ERR, ODBC_ERROR, W("FuncSeqErr"));
    case Script::NO_DATA:
        throw NoDataException(W("AttrValNotFound"));
    case Script::OUT_OF_MEMORY:
        throw std::bad_alloc();
    case Script::OTHER:
        throw std::runtime_error("scripted failure");
    case Script::NONE:
        break;
    }
    return s_script.m_code;
}

// A connection state whose operations play the script.
template <class Base>
class Scripted : public Base
{
public:
    // Arguments other than the connection are ignored, so tests may pass null handles and buffers.
    // No handle is created either, which is why fixtures that need a real statement go through
    // WithRealStates.
    int16_t SQLAllocHandle(Connection& c, int16_t, void*, void**) override { return Play(c); }
    int16_t SQLBrowseConnectW(Connection& c, void*, int16_t, void*, int16_t, int16_t*) override { return Play(c); }
    int16_t SQLDriverConnectW(Connection& c, void*, void*, int16_t, void*, int16_t, int16_t*, uint16_t) override
    {
        return Play(c);
    }
    int16_t SQLDisconnect(Connection& c) override { return Play(c); }
    int16_t SQLExecute(Connection& c, Statement&) override { return Play(c); }
    int16_t SQLExecDirectW(Connection& c, Statement&, void*, int32_t) override { return Play(c); }
    // Operations without a return value drop the scripted code. An entry built on one of them can
    // learn of trouble only from an exception or a posted record.
    void SQLFreeHandle(Connection& c, int16_t, void*) override { Play(c); }
    int16_t SQLGetFunctions(Connection& c, uint16_t, uint16_t*) override { return Play(c); }
    void SQLGetInfoW(Connection& c, uint16_t, void*, int16_t, int16_t*) override { Play(c); }
    void SQLNativeSqlW(Connection& c, void*, int32_t, void*, int32_t, int32_t*) override { Play(c); }
    void SQLGetConnectAttr(Connection& c, int32_t, void*, int32_t, int32_t*) override { Play(c); }
    void SQLSetConnectAttr(Connection& c, int32_t, void*, int32_t) override { Play(c); }
    int16_t ExecuteCatalogFunction(Connection& c, Statement&, CatalogFunctionId, const std::vector<Variant>&) override
    {
        return Play(c);
    }
};

// The SQLSTATEs of the connection's records, in order.
std::vector<std::string> States(Connection& in_connection)
{
    std::vector<std::string> states;
    DiagManager& diagnostics = in_connection.GetDiagManager();
    // Record number 0 addresses the diagnostic header, which holds the number of records.
    SQLLEN count = 0;
    EXPECT_EQ(SQL_SUCCESS, diagnostics.SQLGetDiagFieldW(0, SQL_DIAG_NUMBER, &count, 0, nullptr));
    // Diagnostic records are numbered from 1, so the count itself is the last valid index.
    for (int16_t i = 1; i <= count; ++i)
    {
        // A SQLSTATE has five characters, plus one for the terminator.
        FerrowTest::WideBuffer state(6);
        FerrowTest::WideBuffer text(512);
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        EXPECT_EQ(SQL_SUCCESS, diagnostics.SQLGetDiagRecW(i, state.Data(), &native, text.Data(), 512, &length));
        states.push_back(state.Text());
    }
    return states;
}

// The log lines written since the mark.
class LogSince
{
public:
    // Remembers how many records the log holds now. Create it after the set-up and right before
    // the calls of interest, so that lines from the set-up cannot satisfy a check.
    LogSince() : m_mark(FerrowTest::ODBCTestEnvironment::Log().Records().size()) {}

    /// A line of that kind, with that text when one is given.
    bool Has(const std::string& in_operation, const char* in_text = nullptr) const
    {
        const auto& records = FerrowTest::ODBCTestEnvironment::Log().Records();
        for (size_t i = m_mark; i < records.size(); ++i)
        {
            // The text must match as a whole, not as a part; a null text accepts any line of that
            // operation.
            if ((records[i].operation == in_operation) && ((nullptr == in_text) || (records[i].text == in_text)))
            {
                return true;
            }
        }
        return false;
    }

private:
    size_t m_mark;
};

// A task that is never run; installing it counts its statement as holding
// one.
class IdleTask : public IODBCTask
{
public:
    void Run() override {}
    uint16_t GetODBCFunctionID() const override { return SQL_API_SQLFETCH; }
    // Reports completion with success at once, so nothing ever has to wait for this task. The
    // tests depend only on its being installed.
    bool IsCompleted(int16_t& out_returnCode) const override
    {
        out_returnCode = SQL_SUCCESS;
        return true;
    }
};

void SetTask(Statement& io_statement, IODBCTask* in_task)
{
    // The statement's condition variable is locked around the change of task. Passing null takes
    // the task away again.
    CriticalSectionLock lock(io_statement.GetConditionVariable());
    io_statement.SetTask(in_task);
}

// A connection whose states C2, C4 and C5 play the script.
class ConnectionEntryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The script is reset before the scripted states go in, so nothing left by the previous
        // test is played.
        s_script = Script();
        InstallStates<Scripted>();
    }

    // The state singletons outlive the test, so the real ones must return or later tests in this
    // program would play the script. This runs before the members are destroyed, which means the
    // bed is taken down under real states.
    void TearDown() override { InstallStates<Real>(); }

    // Names the state class itself, so that InstallStates can be given either Scripted or the
    // plain states through the same template parameter.
    template <class State>
    using Real = State;

    template <template <class> class TStates>
    static void InstallStates()
    {
        // Replaces only these three states. A test that passes through another one, such as the
        // browse test with ConnectionState3, has to swap that one itself and put it back.
        SingletonWrapperT<ConnectionState2>::SetInstance(new TStates<ConnectionState2>());
        SingletonWrapperT<ConnectionState4>::SetInstance(new TStates<ConnectionState4>());
        SingletonWrapperT<ConnectionState5>::SetInstance(new TStates<ConnectionState5>());
    }

    /// Set-up steps run by the real states.
    template <class Steps>
    static void WithRealStates(Steps in_steps)
    {
        InstallStates<Real>();
        // A failed ASSERT inside the steps returns only from the lambda, so the scripted states
        // are still installed afterwards.
        in_steps();
        InstallStates<Scripted>();
    }

    /// Connected with transactions, auto-commit off and a transaction begun
    /// by a statement.
    void BeginManualTransaction()
    {
        WithRealStates([this] {
            // The order matters: the connection must be up with transaction support, and
            // auto-commit off, before a statement begins a transaction that stays open.
            ConnectionTestBed::Connect(m_connection, true);
            ConnectionTestBed::SetConnectAttr(m_connection, SQL_ATTR_AUTOCOMMIT, AsValue(SQL_AUTOCOMMIT_OFF));
            Statement& statement = ConnectionTestBed::AllocStatement(m_connection);
            ASSERT_TRUE(m_connection.BeginTransaction(&statement));
        });
    }

    Connection& Connected()
    {
        // Runs under whichever states are installed at the moment of the call.
        ConnectionTestBed::Connect(m_connection);
        return m_connection;
    }

    /// Connected, with a statement allocated by the real state.
    Statement& WithStatement()
    {
        // The statement has to come from a real state, because the scripted allocation returns a
        // code without creating one. The calls made here do not count in the script.
        Statement* statement = nullptr;
        WithRealStates([&] { statement = &ConnectionTestBed::AllocStatement(Connected()); });
        return *statement;
    }

    ConnectionTestBed m_bed;
    Connection& m_connection = m_bed.AllocConnection();
};

// The three result forms: the state's code (A), success or a warning (B),
// success whatever was posted (C); every failure one record and SQL_ERROR.
TEST_F(ConnectionEntryTest, ResultFormsAndFailuresGiveTheirCodesAndRecords)
{
    // One entry method represents each form: SQLGetFunctions, SQLGetConnectAttr, SQLNativeSqlW and
    // SQLFreeHandle. The third behaves like the second except that a no-data exception is an error
    // to it.
    enum Entry
    {
        FORM_A,
        FORM_B,
        FORM_B_NO_NO_DATA,
        FORM_C
    };
    struct Case
    {
        Entry m_entry;
        int16_t m_code;
        bool m_warns;
        Script::Failure m_failure;
        int16_t m_expected;
        std::vector<std::string> m_states;
    };
    // A few rows show the differences. A warning turns SQL_SUCCESS into SQL_SUCCESS_WITH_INFO in
    // form A but leaves SQL_NEED_DATA alone. A scripted SQL_ERROR comes out as SQL_SUCCESS in form
    // B, whose state method returns nothing. When a warning is followed by an exception, the error
    // record is listed first although it was posted second: HY010, then 01000.
    const std::vector<Case> cases = {
        {FORM_A, SQL_SUCCESS, false, Script::NONE, SQL_SUCCESS, {}},
        {FORM_A, SQL_SUCCESS, true, Script::NONE, SQL_SUCCESS_WITH_INFO, {"01000"}},
        {FORM_A, SQL_NEED_DATA, true, Script::NONE, SQL_NEED_DATA, {"01000"}},
        {FORM_A, SQL_NO_DATA, false, Script::NONE, SQL_NO_DATA, {}},
        {FORM_A, SQL_ERROR, false, Script::NONE, SQL_ERROR, {}},
        {FORM_A, SQL_SUCCESS, false, Script::ERROR, SQL_ERROR, {"HY010"}},
        {FORM_A, SQL_SUCCESS, true, Script::ERROR, SQL_ERROR, {"HY010", "01000"}},
        {FORM_A, SQL_SUCCESS, false, Script::OUT_OF_MEMORY, SQL_ERROR, {"HY001"}},
        {FORM_A, SQL_SUCCESS, false, Script::OTHER, SQL_ERROR, {"HY000"}},
        {FORM_B, SQL_ERROR, false, Script::NONE, SQL_SUCCESS, {}},
        {FORM_B, SQL_SUCCESS, true, Script::NONE, SQL_SUCCESS_WITH_INFO, {"01000"}},
        {FORM_B, SQL_SUCCESS, false, Script::NO_DATA, SQL_NO_DATA, {}},
        {FORM_B, SQL_SUCCESS, false, Script::OTHER, SQL_ERROR, {"HY000"}},
        {FORM_B_NO_NO_DATA, SQL_SUCCESS, false, Script::NO_DATA, SQL_ERROR, {"HY000"}},
        {FORM_C, SQL_SUCCESS, true, Script::NONE, SQL_SUCCESS, {"01000"}},
        {FORM_C, SQL_SUCCESS, false, Script::ERROR, SQL_ERROR, {"HY010"}},
    };
    Connection& connection = Connected();
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        // All three fields are assigned for each case, so nothing carries over from the case
        // before.
        s_script.m_code = c.m_code;
        s_script.m_warns = c.m_warns;
        s_script.m_failure = c.m_failure;
        // A record of an earlier call is gone.
        connection.GetDiagManager().PostError(DIAG_GENERAL_ERROR, ODBC_ERROR, W("GenErr"), -1, -1);
        int16_t result = 0;
        uint16_t supported = 0;
        switch (c.m_entry)
        {
        case FORM_A:
            result = connection.SQLGetFunctions(SQL_API_SQLFETCH, &supported);
            break;
        case FORM_B:
            result = connection.SQLGetConnectAttr(SQL_ATTR_AUTOCOMMIT, &supported, 0, nullptr);
            break;
        case FORM_B_NO_NO_DATA:
            result = connection.SQLNativeSqlW(nullptr, 0, nullptr, 0, nullptr);
            break;
        case FORM_C:
            result = connection.SQLFreeHandle(SQL_HANDLE_DESC, nullptr);
            break;
        }
        EXPECT_EQ(c.m_expected, result) << "case " << i;
        // Cases with an empty list also prove the clean-up: the record posted above would show
        // here if the entry method did not clear the diagnostics first.
        EXPECT_EQ(c.m_states, States(connection)) << "case " << i;
    }
}

// Information requests handle only errors: anything else reaches the caller.
TEST_F(ConnectionEntryTest, InformationRequestsPassOnWhatIsNoError)
{
    Connection& connection = Connected();
    s_script.m_failure = Script::ERROR;
    EXPECT_EQ(SQL_ERROR, connection.SQLGetInfoW(SQL_DBMS_NAME, nullptr, 0, nullptr));
    EXPECT_EQ(std::vector<std::string>{"HY010"}, States(connection));

    s_script.m_failure = Script::OTHER;
    // The same runtime_error gives SQL_ERROR and HY000 in the other entry methods; here it must
    // come through unchanged.
    EXPECT_THROW(connection.SQLGetInfoW(SQL_DBMS_NAME, nullptr, 0, nullptr), std::runtime_error);
    // The HY010 of the first call was cleared on entry, and the exception that passed through left
    // no record of its own.
    EXPECT_TRUE(States(connection).empty());
    // The locks were given back on the way out.
    s_script.m_failure = Script::NONE;
    s_script.m_warns = true;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, connection.SQLGetInfoW(SQL_DBMS_NAME, nullptr, 0, nullptr));
}

// The host's view of the step channel on this thread: a record pointing at
// one end of a socket pair, answers queued in advance.
class StepHost
{
public:
    StepHost()
    {
        // The library's side gets the first socket and the test keeps the second, from which it
        // reads messages and into which it writes answers.
        EXPECT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_sockets));
        m_record.skt = m_sockets[0];
        // With an empty prefix the messages arrive exactly as the step names them.
        snprintf(m_record.prefix, sizeof(m_record.prefix), "%s", "");
        const char answers[32] = {};
        // Written before any step is sent, so a sender that waits for its answer finds one at
        // once; the test runs on the same thread and could not reply in the meantime.
        EXPECT_EQ(static_cast<ssize_t>(sizeof(answers)), write(m_sockets[1], answers, sizeof(answers)));
        // Done last, when the record is complete. The key is thread-specific, so steps on other
        // threads do not see this record.
        EXPECT_EQ(0, pthread_setspecific(*Tavro_GetStepKey(), &m_record));
    }

    ~StepHost()
    {
        // The record is withdrawn before its sockets are closed, so that no later step on this
        // thread finds a dead channel or a destroyed record.
        pthread_setspecific(*Tavro_GetStepKey(), nullptr);
        close(m_sockets[0]);
        close(m_sockets[1]);
    }

    /// The messages sent so far.
    std::vector<std::string> Messages()
    {
        std::vector<std::string> messages;
        std::string message;
        char byte = 0;
        // MSG_DONTWAIT ends the loop once the socket is empty instead of blocking. What is read is
        // consumed, so each call returns just the messages sent since the previous one.
        while (1 == recv(m_sockets[1], &byte, 1, MSG_DONTWAIT))
        {
            // A zero byte ends a message: the bytes "ab\0cd\0" give "ab" and "cd". A tail without
            // its zero byte is not returned.
            if ('\0' == byte)
            {
                messages.push_back(message);
                message.clear();
            }
            else
            {
                message += byte;
            }
        }
        return messages;
    }

private:
    int m_sockets[2];
    // The thread's key points here, so the host object must stay in place while it is registered.
    STEP m_record;
};

// Pair("SQLExecute") gives GetConnectionLock_SQLExecute followed by FreeConnectionLock_SQLExecute,
// in the order in which they must be sent.
std::vector<std::string> Pair(const std::string& in_step)
{
    return {"GetConnectionLock_" + in_step, "FreeConnectionLock_" + in_step};
}

TEST_F(ConnectionEntryTest, StepMessagesBracketTheConnectionLock)
{
    // The statement is made before the host exists, so the steps of the set-up do not appear among
    // the messages.
    Statement& statement = WithStatement();
    void* handle = nullptr;
    StepHost host;

    m_connection.SQLAllocHandle(SQL_HANDLE_STMT, nullptr, &handle);
    EXPECT_EQ(Pair("SQLAllocHandle"), host.Messages());
    m_connection.SQLFreeHandle(SQL_HANDLE_STMT, nullptr);
    EXPECT_EQ(Pair("SQLFreeHandle"), host.Messages());
    m_connection.SQLExecute(&statement);
    EXPECT_EQ(Pair("SQLExecute"), host.Messages());
    // The step name drops the W of the method name.
    m_connection.SQLExecDirectW(&statement, nullptr, 0);
    EXPECT_EQ(Pair("SQLExecDirect"), host.Messages());
    m_connection.ExecuteCatalogFunction(&statement, CATALOG_FUNCTION_COLUMNS, std::vector<Variant>());
    EXPECT_EQ(Pair("ExecuteCatalogFunction"), host.Messages());

    // After a failure the release is told only by executions and catalog
    // functions.
    s_script.m_failure = Script::ERROR;
    // With the state failing, only the message for taking the lock is expected here, while the
    // execution below still sends both.
    m_connection.SQLAllocHandle(SQL_HANDLE_STMT, nullptr, &handle);
    EXPECT_EQ(std::vector<std::string>{"GetConnectionLock_SQLAllocHandle"}, host.Messages());
    m_connection.SQLFreeHandle(SQL_HANDLE_STMT, nullptr);
    EXPECT_EQ(std::vector<std::string>{"GetConnectionLock_SQLFreeHandle"}, host.Messages());
    m_connection.SQLExecute(&statement);
    EXPECT_EQ(Pair("SQLExecute"), host.Messages());
    m_connection.ExecuteCatalogFunction(&statement, CATALOG_FUNCTION_COLUMNS, std::vector<Variant>());
    EXPECT_EQ(Pair("ExecuteCatalogFunction"), host.Messages());

    // Other entries send none.
    m_connection.SQLGetConnectAttr(SQL_ATTR_AUTOCOMMIT, nullptr, 0, nullptr);
    m_connection.SQLDisconnect();
    EXPECT_TRUE(host.Messages().empty());
}

TEST_F(ConnectionEntryTest, AnOpenManualTransactionKeepsTheConnection)
{
    BeginManualTransaction();
    const LogSince log;

    EXPECT_EQ(SQL_ERROR, m_connection.SQLDisconnect());

    EXPECT_EQ(std::vector<std::string>{"25000"}, States(m_connection));
    // Posted without a log line.
    EXPECT_FALSE(log.Has("LogErrorException"));
    EXPECT_TRUE(m_connection.IsConnected());
    EXPECT_TRUE(m_connection.IsTransactionInProgress());
    // The refusal is decided before the state is asked. The set-up ran on real states and left the
    // counter at 0.
    EXPECT_EQ(0, s_script.m_calls);
}

TEST_F(ConnectionEntryTest, ASuspendedTransactionLetsTheConnectionGo)
{
    BeginManualTransaction();
    // A commit that the data store refuses is what brings the transaction into the suspended state
    // needed here.
    TestDriverScript::s_commitError =
        std::make_shared<ErrorException>(DIAG_GENERAL_ERROR, DSI_ERROR, tavro_wstring(L"CommitRefused"));
    EXPECT_EQ(SQL_ERROR, m_connection.SQLEndTran(SQL_HANDLE_DBC, SQL_COMMIT));
    // An ASSERT, because the rest of the test means nothing without this state.
    ASSERT_TRUE(m_connection.GetTransactionManager().IsInSuspendedState());
    // The mark is set after the failed commit, so its log lines are left out.
    const LogSince log;

    EXPECT_EQ(SQL_SUCCESS, m_connection.SQLDisconnect());

    EXPECT_TRUE(log.Has("LogWarning", "Allowing disconnect because connection is in suspended state"));
    // The one call is the disconnect; SQLEndTran is not among the scripted operations.
    EXPECT_EQ(1, s_script.m_calls);
    EXPECT_FALSE(m_connection.IsTransactionInProgress());
    // Auto-commit was switched off in the set-up, so this shows that disconnecting restores the
    // default along with ending the transaction.
    EXPECT_TRUE(m_connection.GetTransactionManager().GetAutoCommitEnabled());
    EXPECT_FALSE(m_connection.IsConnected());
}

// A statement holding a task refuses what would take the statement or the
// connection's settings from under it.
TEST_F(ConnectionEntryTest, AStatementWithATaskRefusesDisconnectAndAttributes)
{
    Statement& statement = WithStatement();
    // Installing the task is enough to make the statement count as running asynchronously; Run is
    // not called by the test.
    SetTask(statement, new IdleTask());
    const LogSince log;

    EXPECT_EQ(SQL_ERROR, m_connection.SQLDisconnect());
    EXPECT_EQ(std::vector<std::string>{"HY010"}, States(m_connection));
    EXPECT_EQ(SQL_ERROR, m_connection.SQLSetConnectAttr(SQL_ATTR_AUTOCOMMIT, AsValue(SQL_AUTOCOMMIT_ON), 0));
    EXPECT_EQ(std::vector<std::string>{"HY010"}, States(m_connection));
    EXPECT_TRUE(log.Has("LogError", "Cannot set an attribute, since 1 child statements are running asynchronously, "
                                    "and 0 child statements are in a NEED DATA state."));
    // Both calls were turned down before reaching the state, and the statement is still there.
    EXPECT_EQ(0, s_script.m_calls);
    EXPECT_TRUE(m_connection.HasStatements());

    SetTask(statement, nullptr);
    EXPECT_EQ(SQL_SUCCESS, m_connection.SQLSetConnectAttr(SQL_ATTR_AUTOCOMMIT, AsValue(SQL_AUTOCOMMIT_ON), 0));
    EXPECT_EQ(SQL_SUCCESS, m_connection.SQLDisconnect());
    // Once the task is gone the same two calls go through, one count for the attribute and one for
    // the disconnect.
    EXPECT_EQ(2, s_script.m_calls);
}

// A browse connect that needs more settings waits for them; a connect call
// that does not connect still refreshes what it reads afterwards.
TEST_F(ConnectionEntryTest, ConnectCallsTellTheStateWhatHappened)
{
    s_script.m_code = SQL_NEED_DATA;
    EXPECT_EQ(SQL_NEED_DATA, m_connection.SQLBrowseConnectW(nullptr, 0, nullptr, 0, nullptr));
    // The entry method passes SQL_NEED_DATA on to the state manager, which leaves the connection
    // waiting in a state that is not connected.
    EXPECT_TRUE(m_connection.GetStateManager().GetNeedsData());
    EXPECT_FALSE(m_connection.IsConnected());

    // The second browse call is handled by ConnectionState3, which SetUp does not replace.
    SingletonWrapperT<ConnectionState3>::SetInstance(new Scripted<ConnectionState3>());
    s_script.m_code = SQL_SUCCESS;
    EXPECT_EQ(SQL_SUCCESS, m_connection.SQLBrowseConnectW(nullptr, 0, nullptr, 0, nullptr));
    // Put back here, since TearDown does not cover this state.
    SingletonWrapperT<ConnectionState3>::SetInstance(new ConnectionState3());
    EXPECT_TRUE(m_connection.IsConnected());
}

TEST_F(ConnectionEntryTest, ADriverConnectThatDidNotConnectStillReadsTheEncoding)
{
    // Set before the call, so that the encoding can only have been picked up during the connect
    // attempt.
    ConnectionTestBed::SetConnectionProperty(m_connection, Tavro::DSI::DSI_CONN_APP_CHAR_ENCODING,
                                             AttributeData::MakeNewInt16AttributeData(ENC_UTF_16LE));
    s_script.m_code = SQL_NO_DATA;
    // SQL_NO_DATA is how a driver connect tells that the user cancelled the dialog: no error, but
    // no connection either.
    EXPECT_EQ(SQL_NO_DATA, m_connection.SQLDriverConnectW(nullptr, nullptr, 0, nullptr, 0, nullptr, SQL_DRIVER_PROMPT));
    EXPECT_FALSE(m_connection.IsConnected());
    EXPECT_EQ(ENC_UTF_16LE, m_connection.GetAppCharEncoding());
    EXPECT_TRUE(m_connection.GetTransactionManager().GetAutoCommitEnabled());
}

TEST_F(ConnectionEntryTest, LogLinesNameInformationTypesAttributesAndArguments)
{
    Connection& connection = Connected();
    const LogSince log;
    // The scripted state ignores the null buffers; the names logged come from the entry method's
    // own lookup.
    connection.SQLGetInfoW(32, nullptr, 0, nullptr);
    connection.SQLGetInfoW(9999, nullptr, 0, nullptr);
    connection.SQLGetConnectAttr(150, nullptr, 0, nullptr);
    connection.SQLSetConnectAttr(SQL_ATTR_AUTOCOMMIT, AsValue(SQL_AUTOCOMMIT_ON), 0);

    EXPECT_TRUE(log.Has("LogInfo", "InfoType: SQL_MAX_SCHEMA_NAME_LEN (32)"));
    EXPECT_TRUE(log.Has("LogInfo", "InfoType: Unknown InfoType (9999)"));
    EXPECT_TRUE(log.Has("LogInfo", "Attribute: Unknown Attribute (150)"));
    EXPECT_TRUE(log.Has("LogInfo", "Attribute: SQL_ATTR_AUTOCOMMIT (102)"));

    Statement& statement = WithStatement();
    // The explicit length of 3 keeps the embedded zero character; without it the string would end
    // after the "a". In the log line the empty Variant appears as NULL, the text in quotes with
    // the zero written as a backslash and 0, and the number bare.
    const std::vector<Variant> arguments = {Variant(), Variant(tavro_wstring(std::wstring(L"a\0b", 3))),
                                            Variant(static_cast<uint16_t>(3))};
    connection.ExecuteCatalogFunction(&statement, CATALOG_FUNCTION_COLUMNS, arguments);
    EXPECT_TRUE(log.Has("LogInfo", "SQLColumns(NULL, \"a\\0b\", 3)"));
}

// Every information type has its name; the first of two names stays.
TEST(ConnectionEntryNamesTest, InformationTypesAndAttributesHaveTheirNames)
{
    // Walks the whole range to find gaps as well as names: 0 to 173, 10000 to 10005 and 10021 to
    // 10025 are known, while 174 to 9999 and 10006 to 10020 must give the fallback text.
    for (uint32_t type = 0; type <= 10025; ++type)
    {
        const bool isKnown = (type <= 173) || ((10000 <= type) && (type <= 10005)) || (10021 <= type);
        EXPECT_EQ(isKnown, std::string("Unknown InfoType") != Connection::GetInfoTypeName(static_cast<uint16_t>(type)))
            << type;
    }
    EXPECT_STREQ("SQL_ACTIVE_CONNECTIONS", Connection::GetInfoTypeName(0));
    // The ODBC headers also call 39 SQL_SCHEMA_TERM, so a change of the name table that lets the
    // later name win would fail here.
    EXPECT_STREQ("SQL_OWNER_TERM", Connection::GetInfoTypeName(39));
    EXPECT_STREQ("SQL_CATALOG_LOCATION", Connection::GetInfoTypeName(114));
    EXPECT_STREQ("SQL_ASYNC_NOTIFICATION", Connection::GetInfoTypeName(10025));
    EXPECT_STREQ("SQL_ATTR_METADATA_ID", Connection::GetConnAttrName(10014));
    // An id without a name gets the fallback text, never a null pointer.
    EXPECT_STREQ("Unknown Attribute", Connection::GetConnAttrName(105));
}

} // namespace
