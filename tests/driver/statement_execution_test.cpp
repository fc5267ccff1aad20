// The road of a statement through the HiveServer2 client, against the test
// server: synchronous and asynchronous runs, direct results, the client's
// time-out, final states other than finished, the fallback to the
// untranslated text, lost connections before and after the operation
// exists with the guard of statements that change data, an invalid
// session, and the bracket of the property managers on every path.
#include "statement_execution_testing.h"

#include "DSI/DSIDriverSingleton.h"
#include "DriverSupport/DSHeartbeatManager.h"
#include "DSI/IColumns.h"
#include "DSI/OperationCanceledException.h"

#include <unistd.h>

#include <chrono>
#include <thread>

using namespace FerrowTest;
using FerrowTestServer::ServerOptions;
using Tavro::Drune::DruneSettings;

namespace {

::testing::Environment* const s_configuration = ::testing::AddGlobalTestEnvironment(new ProductConfiguration());
::testing::Environment* const s_typedData = ::testing::AddGlobalTestEnvironment(new TypedDataEnvironment());

// Executes statements through the client and checks the raised error, the exact sequence of server
// calls and the number of pauses. Most roads are rows of Cases(): a row adjusts the server's
// options and the client's settings through two functions, lists faults to inject and states the
// outcome, which a single parameterized test compares. Calls are counted from a mark set after the
// preparation, and time passes on a stepped clock, so time-outs of seconds cost no real waiting.
// Separate tests cover cancelling, system table queries, empty statements, the request's time-out
// field and heartbeats, where one test does wait in real time.
struct ExecutionCase
{
    // Becomes the suffix of the test's name, so it must be unique among the rows and consist of
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    // Applied to the options before the server starts.
    std::function<void(ServerOptions&)> server;
    std::function<void(DruneSettings&)> settings;
    const char* statement;
    const char* untranslated; // null: none
    // True for statements that return no rows: no GetResultSetMetadata is expected then, and the
    // checks of the result's schema are skipped.
    bool isExecuteOnly;
    std::vector<std::string> faults; // occurrences counted from the case's first call on
    const char* key;                 // "" for success
    const char* state;
    // The complete list in order; a call too many fails as well as one missing. A call dropped by
    // a fault appears as the bare "ExecuteStatement", without its text.
    std::vector<std::string> calls;
    // How often the client slept on its clock. It pauses before each poll, so a run without
    // polling has 0.
    int pauses;
    // The rows are initialized by position, so a row that sets the end time below must also give
    // this value; the time-out rows write "" here, which means unchecked.
    const char* statusMessage = ""; // the final status's message, when not ""
    int64_t endsAtMilliseconds = -1; // on the client's clock, when not -1
};

// Both switches are set explicitly, here and in the two functions below, so the rows do not depend
// on the settings' defaults.
void Synchronous(DruneSettings& io)
{
    io.m_useAsyncExec = false;
    io.m_enableDirectResults = false;
}
void Asynchronous(DruneSettings& io)
{
    io.m_useAsyncExec = true;
    io.m_enableDirectResults = false;
}
void AsynchronousDirect(DruneSettings& io)
{
    io.m_useAsyncExec = true;
    io.m_enableDirectResults = true;
}
// Makes an operation report running for in_polls polls before its final state: Running(1) takes
// two GetOperationStatus calls, Running(0) one. State 2 is the finished state; the rows also use 3
// for canceled, 5 for a failure and 8 for timed out.
std::function<void(ServerOptions&)> Running(int in_polls, int in_finalState = 2)
{
    // Captured by value, because the function is called long after the parameters are gone.
    return [=](ServerOptions& io) {
        io.runningPolls = in_polls;
        io.finalState = in_finalState;
    };
}
const std::function<void(ServerOptions&)> AsIs = [](ServerOptions&) {};

const char INSERT[] = "INSERT INTO t VALUES (1)";
const char UPDATE[] = "UPDATE t SET x = 2";
// A fault text without an occurrence hits the first matching call. Prefixed with "occurrence=2,"
// it hits the second, which is how a row makes the fallback fail too.
const char REFUSED_TRANSLATION[] =
    "call=ExecuteStatement,kind=error,sqlState=HY000,errorCode=10001,message=cannot recognize input";

// The table is built at the first call and lives until the program ends. Rows sit next to those
// they contrast with, often differing in one setting or fault only.
const std::vector<ExecutionCase>& Cases()
{
    static const std::vector<ExecutionCase> cases = {
        {"Synchronous",
         AsIs,
         Synchronous,
         "SELECT 1",
         nullptr,
         false,
         {},
         "",
         "",
         {"ExecuteStatement SELECT 1", "GetResultSetMetadata"},
         0},
        {"AsynchronousPausesBeforeEachPoll",
         Running(1),
         Asynchronous,
         "SELECT 1",
         nullptr,
         false,
         {},
         "",
         "",
         {"ExecuteStatement SELECT 1", "GetOperationStatus", "GetOperationStatus", "GetResultSetMetadata"},
         2},
        {"AsynchronousPollsOnceAFinishedOperation",
         AsIs,
         Asynchronous,
         "SELECT 1",
         nullptr,
         false,
         {},
         "",
         "",
         {"ExecuteStatement SELECT 1", "GetOperationStatus", "GetResultSetMetadata"},
         1},
        {"DirectResultsFinishedNeedOneCall",
         AsIs,
         AsynchronousDirect,
         "SELECT 1",
         nullptr,
         false,
         {},
         "",
         "",
         {"ExecuteStatement SELECT 1"},
         0},
        {"DirectResultsRunningArePolled",
         Running(1),
         AsynchronousDirect,
         "SELECT 1",
         nullptr,
         false,
         {},
         "",
         "",
         {"ExecuteStatement SELECT 1", "GetOperationStatus", "GetOperationStatus", "GetResultSetMetadata"},
         2},
        {"AServerWithoutDirectResultsIsPolled",
         [](ServerOptions& io) { io.directResults = false; },
         AsynchronousDirect,
         "SELECT 1",
         nullptr,
         false,
         {},
         "",
         "",
         {"ExecuteStatement SELECT 1", "GetOperationStatus", "GetResultSetMetadata"},
         1},
        {"TheDirectResultsTestHookRefusesAReplyWithout",
         [](ServerOptions& io) { io.directResults = false; },
         [](DruneSettings& io) {
             AsynchronousDirect(io);
             // With this setting a reply lacking direct results is an error; without it, as in the
             // row above, the client simply goes on to poll.
             io.m_enableDirectResultsTesting = true;
         },
         "SELECT 1",
         nullptr,
         false,
         {},
         "DruneDirectResultRespError",
         "HY000",
         // The refused execution closes the operation it started.
         {"ExecuteStatement SELECT 1", "CloseOperation"},
         0},
        {"TimeOutCancelsAtFiveSecondsOfFive",
         Running(1000000),
         [](DruneSettings& io) {
             Asynchronous(io);
             // The time-out is in seconds, the poll interval in milliseconds. The client pauses
             // until 1000, 2000, 3000 and 4000 and polls after each; the fifth pause ends at 5000,
             // where the limit is reached, so it cancels instead of polling: five pauses, four
             // polls.
             io.m_defaultQueryTimeout = 5;
             io.m_asyncExecPollInterval = 1000;
         },
         "SELECT 1",
         nullptr,
         false,
         {},
         "DruneQueryExecTimeoutError",
         "HYT00",
         {"ExecuteStatement SELECT 1", "GetOperationStatus", "GetOperationStatus", "GetOperationStatus",
          "GetOperationStatus", "CancelOperation", "CloseOperation"},
         5,
         "",
         5000},
        {"APauseLongerThanTheTimeOutLeftEndsWithIt",
         Running(1000000),
         [](DruneSettings& io) {
             Asynchronous(io);
             io.m_defaultQueryTimeout = 5;
             // The first pause lasts 3000 and is followed by a poll. Only 2000 of the 5000 are
             // left, so the second pause is cut to that and the run ends at 5000, not at 6000.
             io.m_asyncExecPollInterval = 3000;
         },
         "SELECT 1",
         nullptr,
         false,
         {},
         "DruneQueryExecTimeoutError",
         "HYT00",
         {"ExecuteStatement SELECT 1", "GetOperationStatus", "CancelOperation", "CloseOperation"},
         2,
         "",
         5000},
        {"CanceledStateIsHY008",
         Running(0, 3),
         Asynchronous,
         "SELECT 1",
         nullptr,
         false,
         {},
         "DruneTCLIServiceClientStatusError",
         "HY008",
         {"ExecuteStatement SELECT 1", "GetOperationStatus", "CloseOperation"},
         1,
         "ExecuteStatement finished with operation state: CANCELED_STATE"},
        {"TimedOutStateIsNamed",
         Running(0, 8),
         Asynchronous,
         "SELECT 1",
         nullptr,
         false,
         {},
         "DruneServerQueryTimeoutError",
         "HYT00",
         {"ExecuteStatement SELECT 1", "GetOperationStatus", "CloseOperation"},
         1,
         ""},
        {"RefusedTranslationFallsBackOnce",
         AsIs,
         Synchronous,
         "SELECT 1",
         "SELECT 2",
         false,
         {REFUSED_TRANSLATION},
         "",
         "",
         {"ExecuteStatement SELECT 1", "ExecuteStatement SELECT 2", "GetResultSetMetadata"},
         0},
        {"TheFallbacksOutcomeStands",
         AsIs,
         Synchronous,
         "SELECT 1",
         "SELECT 2",
         false,
         {REFUSED_TRANSLATION, std::string("occurrence=2,") + REFUSED_TRANSLATION},
         "DruneHQLSyntaxOrSemanticError",
         "HY000",
         {"ExecuteStatement SELECT 1", "ExecuteStatement SELECT 2"},
         0},
        {"NoFallbackWhenSwitchedOff",
         AsIs,
         [](DruneSettings& io) {
             Synchronous(io);
             // The row does supply an untranslated text, so only this switch keeps the client from
             // sending it; the first error is raised unchanged.
             io.m_disableTranslatedToOriginalQueryFallback = true;
         },
         "SELECT 1",
         "SELECT 2",
         false,
         {REFUSED_TRANSLATION},
         "DruneHQLSyntaxOrSemanticError",
         "HY000",
         {"ExecuteStatement SELECT 1"},
         0},
        {"DropBeforeTheHandleSendsAQueryAgain",
         AsIs,
         Synchronous,
         "SELECT 1",
         nullptr,
         false,
         {"call=ExecuteStatement,kind=drop"},
         "",
         "",
         {"ExecuteStatement", "ExecuteStatement SELECT 1", "GetResultSetMetadata"},
         0},
        {"DropBeforeTheHandleKeepsAnInsert",
         AsIs,
         Synchronous,
         INSERT,
         nullptr,
         true,
         {"call=ExecuteStatement,kind=drop"},
         "DruneInsertErrorCausingReconnect",
         "HY000",
         {"ExecuteStatement"},
         0},
        {"DropBeforeTheHandleKeepsAnUpdate",
         AsIs,
         Synchronous,
         UPDATE,
         nullptr,
         true,
         {"call=ExecuteStatement,kind=drop"},
         "DruneInsertErrorCausingReconnect",
         "HY000",
         {"ExecuteStatement"},
         0},
        {"DropBeforeTheHandleResendsAnUpdateWhenAllowed",
         AsIs,
         [](DruneSettings& io) {
             Synchronous(io);
             // The setting's name speaks of inserts, but it governs updates too. After a drop the
             // client cannot know whether the server ran the statement, so resending may change
             // the data twice and has to be allowed explicitly.
             io.m_reexecuteInsertAfterReconnect = true;
         },
         UPDATE,
         nullptr,
         true,
         {"call=ExecuteStatement,kind=drop"},
         "",
         "",
         {"ExecuteStatement", std::string("ExecuteStatement ") + UPDATE},
         0},
        {"DropAfterTheHandleGoesOnPolling",
         Running(1),
         Asynchronous,
         INSERT,
         nullptr,
         true,
         {"call=GetOperationStatus,kind=drop"},
         "",
         "",
         {std::string("ExecuteStatement ") + INSERT, "GetOperationStatus", "GetOperationStatus", "GetOperationStatus"},
         3},
        {"DropAfterTheHandleThenAFailureKeepsAnUpdate",
         Running(1, 5),
         Asynchronous,
         UPDATE,
         nullptr,
         true,
         {"call=GetOperationStatus,kind=drop"},
         "DruneInsertErrorCausingReconnect",
         "HY000",
         {std::string("ExecuteStatement ") + UPDATE, "GetOperationStatus", "GetOperationStatus", "GetOperationStatus",
          "CloseOperation"},
         3},
        {"AnInvalidSessionGetsOneNewSession",
         AsIs,
         Synchronous,
         "SELECT 1",
         nullptr,
         false,
         {"call=ExecuteStatement,kind=invalid-session"},
         "",
         "",
         {"ExecuteStatement SELECT 1", "CloseSession", "OpenSession", "ExecuteStatement SELECT 1",
          "GetResultSetMetadata"},
         0},
    };
    return cases;
}

class StatementExecutionTest : public ServerClientTest, public ::testing::WithParamInterface<ExecutionCase>
{
};

TEST_P(StatementExecutionTest, RunsAsTheCaseSays)
{
    const ExecutionCase& one = GetParam();
    ServerOptions options;
    // A dropped connection is the statement's, which is the session's too
    // when it runs alone: the drops stand for those of another connection.
    options.sessions.tieToConnection = false;
    // Runs after the default above, so a row may override it, and before Start, which takes the
    // finished options.
    one.server(options);
    Start(options, one.settings);
    // Creates the table that the INSERT and UPDATE rows name. It has to come before the faults are
    // added, or its own ExecuteStatement would use up the first one.
    Prepare("CREATE TABLE t (x INT)");
    for (const std::string& fault : one.faults)
    {
        AddFault(fault);
    }
    // A std::string must not be built from a null pointer, hence the test. The string is a local
    // of the test because the context receives its address and has to find it valid during
    // Execute.
    const std::string untranslated = one.untranslated ? one.untranslated : "";
    auto context = Context(one.statement, one.isExecuteOnly, one.untranslated ? &untranslated : nullptr);
    // The error is caught and turned into key and state, so the checks below run for failing rows
    // too; both are empty after a success.
    const RaisedKeyAndState raised = CatchKeyAndState([&] { m_client->Execute(*context); });
    EXPECT_EQ(one.key, raised.m_key);
    EXPECT_EQ(one.state, raised.m_state);
    EXPECT_EQ(one.calls, CallsSinceMark());
    EXPECT_EQ(one.pauses, m_clock.m_pauses);
    if (-1 != one.endsAtMilliseconds)
    {
        EXPECT_EQ(one.endsAtMilliseconds, m_clock.ElapsedMilliseconds());
    }
    // The context counts as executed exactly when nothing was raised, also when success came only
    // after a fallback, a resend or a new session.
    EXPECT_EQ(raised.m_key.empty(), context->m_hasExecuted);
    // Looks at the first character: a row with "" makes no statement about the message, rather
    // than demanding an empty one.
    if (0 != *one.statusMessage)
    {
        EXPECT_EQ(one.statusMessage, context->m_executeResp.status.errorMessage);
    }
    // A schema exists only for a successful statement that returns rows. Each such row selects one
    // value, so one column is expected in the schema and in the current row.
    if (raised.m_key.empty() && !one.isExecuteOnly)
    {
        // Must be an ASSERT, since the next line dereferences the pointer.
        ASSERT_NE(nullptr, context->m_resultSetSchema->m_columns);
        EXPECT_EQ(1, context->m_resultSetSchema->m_columns->GetColumnCount());
        EXPECT_EQ(1u, context->m_currentRowContext->m_columnCount);
        // Fetching has to use the operation of the reply that counted, for instance the second one
        // after a fallback, not that of a refused first try.
        EXPECT_EQ(context->m_executeResp.operationHandle.operationId.guid,
                  context->FetchRequest().operationHandle.operationId.guid);
    }
    // The bracket closes on every path.
    EXPECT_EQ(1, m_counter.m_ends - (m_counter.m_begins - 1));
    EXPECT_EQ(m_counter.m_begins, m_counter.m_ends);
}

INSTANTIATE_TEST_SUITE_P(Roads, StatementExecutionTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ExecutionCase>& in_info) { return in_info.param.name; });

TEST_F(ServerClientTest, ACancelledStatementCancelsItsOperationAndRaises)
{
    ServerOptions options;
    // Far more running polls than the test makes, so the operation cannot finish by itself and
    // only the flag ends the run.
    options.runningPolls = 1000000;
    Start(options, Asynchronous);
    auto context = Context("SELECT 1", false);
    // The flag rises while the first poll is on its way.
    int polls = 0;
    // Raises the cancel flag at a fixed point instead of from a second thread, which keeps the
    // order of calls exact. The first sleep comes before the first poll; the second comes after
    // it, and there the flag is set.
    struct CancellingClock : StepClock
    {
        std::atomic<bool>* flag = nullptr;
        // Despite its name this counts sleeps, not answers from the server.
        int* polls = nullptr;
        void SleepMilliseconds(uint32_t in_milliseconds) override
        {
            // The base class still does its part, so the stepped time moves on as in the other
            // tests.
            StepClock::SleepMilliseconds(in_milliseconds);
            if (2 == ++*polls)
            {
                *flag = true;
            }
        }
    } clock;
    // The fixture's own flag, which the execution reads; a separate one would never stop the
    // client.
    clock.flag = &m_cancel;
    clock.polls = &polls;
    m_client->SetExecutionClock(clock);
    bool cancelled = false;
    // Cancelling is reported by an exception type of its own, so it is caught here by that type.
    // Other exceptions escape and fail the test.
    try
    {
        m_client->Execute(*context);
    }
    catch (const Tavro::DSI::OperationCanceledException& e)
    {
        // Stays false when Execute returns normally or raises another key, so the single check
        // below covers both.
        cancelled = "DruneQueryCancelled" == e.GetMessageKeyOrText().GetAsUTF8();
    }
    EXPECT_TRUE(cancelled);
    // Cancelled, then closed: the server keeps no operation for it. The
    // flag, set during the wait after the first poll, is read before the
    // next poll is sent.
    EXPECT_EQ((std::vector<std::string>{"ExecuteStatement SELECT 1", "GetOperationStatus", "CancelOperation",
                                        "CloseOperation"}),
              CallsSinceMark());
    // Cancelling must also leave the property managers' bracket closed.
    EXPECT_EQ(m_counter.m_begins, m_counter.m_ends);
}

TEST_F(ServerClientTest, AFailingSystemTableQueryIsOnlyLogged)
{
    Start(ServerOptions(), Synchronous);
    auto context = Context("SELECT * FROM no_such_system_table", false);
    // The flag alone makes the difference: the missing table still fails on the server, but
    // Execute returns without raising. Callers can tell from m_hasExecuted, which stays false.
    context->m_isSysEnvTableQuery = true;
    // Records written while starting are left out of the count below.
    const size_t before = m_log.Records().size();
    EXPECT_EQ("", CatchKeyAndState([&] { m_client->Execute(*context); }).m_key);
    EXPECT_FALSE(context->m_hasExecuted);
    // The search text has to match the logged line letter for letter, and exactly one warning is
    // expected.
    EXPECT_EQ(1u, CountLogLines(m_log, before, "LogWarning", "Error occured while executing query for system table"));
    // Its schema is the system table's own: no metadata is asked for.
    EXPECT_EQ((std::vector<std::string>{"ExecuteStatement SELECT * FROM no_such_system_table"}), CallsSinceMark());
}

TEST_F(ServerClientTest, AnEmptyStatementIsRefusedBeforeTheServer)
{
    Start(ServerOptions(), Synchronous);
    auto context = Context("", false);
    // The error comes from the client itself; the empty list of calls below proves that nothing
    // was sent.
    EXPECT_EQ("DruneExecuteNullQueryError", CatchKeyAndState([&] { m_client->Execute(*context); }).m_key);
    EXPECT_TRUE(CallsSinceMark().empty());
}

// The driver's heartbeat manager keeps a polled, finished operation alive;
// a synchronous run registers none.
class HeartbeatTest : public ServerClientTest, public ::testing::WithParamInterface<bool>
{
protected:
    // The singleton must point to the fixture's driver before a test executes anything, because
    // the heartbeat manager belongs to the driver.
    HeartbeatTest() { Tavro::DSI::DSIDriverSingleton::SetInstance(&m_driver, static_cast<uint64_t>(getpid())); }
    // Runs before the members of the base class are destroyed, so the singleton does not keep
    // pointing to a driver that is gone.
    ~HeartbeatTest() override { Tavro::DSI::DSIDriverSingleton::SetInstance(nullptr, 0); }
};

TEST_P(HeartbeatTest, OnlyAFinishedPolledOperationGetsOne)
{
    const bool async = GetParam();
    Start(ServerOptions(), async ? Asynchronous : Synchronous);
    // Switched on after Start, so the client has to read the setting when it executes, not when it
    // connects. It is on in both runs, which leaves polling as the only difference.
    Settings().m_enableFetchHeartbeat = true;
    auto context = Context("SELECT 1", false);
    m_client->Execute(*context);
    EXPECT_EQ(async, nullptr != context->m_fetchHeartbeatHandler);
}

INSTANTIATE_TEST_SUITE_P(Runs, HeartbeatTest, ::testing::Bool());

// While the application is slow to read, the driver's heartbeat manager asks
// the server about the operation every interval; once the result closes,
// the handler is gone from the manager at once, not at its next due time.
TEST_F(HeartbeatTest, KeepsAnOpenResultAliveAndLeavesWithIt)
{
    // This is a TEST_F on a fixture with a parameter interface: it runs once and has no parameter,
    // so GetParam must not be called here.
    Start(ServerOptions(), Asynchronous);
    Settings().m_enableFetchHeartbeat = true;
    // In seconds, and in real time: the heartbeats do not follow the stepped clock.
    Settings().m_fetchHeartbeatInterval = 1;
    Tavro::DriverSupport::DSHeartbeatManager& manager = *m_driver.GetHeartbeatManager();
    // Compared as a difference, so handlers already registered do not matter.
    const size_t handlersBefore = manager.GetHandlerCount();
    auto context = Context("SELECT 1", false);
    m_client->Execute(*context);
    ASSERT_NE(nullptr, context->m_fetchHeartbeatHandler);
    EXPECT_EQ(handlersBefore + 1, manager.GetHandlerCount());
    // Two heartbeats, a second apart; the bound only turns a hang into a
    // failure.
    const size_t polls = m_server->CallCount("GetOperationStatus");
    // Uses the steady clock, since a change of the system time must not shorten or stretch the
    // limit.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The count includes the polls made by Execute itself, which is why the starting value is
    // taken after it and only two further calls are awaited.
    while (m_server->CallCount("GetOperationStatus") < polls + 2 && std::chrono::steady_clock::now() < limit)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Fails if the loop ended by the limit instead of by the second heartbeat.
    EXPECT_LE(polls + 2, m_server->CallCount("GetOperationStatus"));
    // Destroying the context is what closes the result here; the handler count is read directly
    // afterwards, without any wait.
    context.reset();
    EXPECT_EQ(handlersBefore, manager.GetHandlerCount());
}

TEST_F(ServerClientTest, EveryRequestAsksForNoServerTimeOut)
{
    Start(ServerOptions(), [](DruneSettings& io) {
        Asynchronous(io);
        io.m_defaultQueryTimeout = 30;
    });
    auto context = Context("SELECT 1", false);
    m_client->Execute(*context);
    // A Thrift optional field is sent only when marked as set, so the zero below really reaches
    // the server.
    EXPECT_TRUE(context->m_executeReq.__isset.queryTimeout);
    // The request carries 0 although 30 seconds are configured: the limit stays in the context,
    // and the client enforces it while polling.
    EXPECT_EQ(0, context->m_executeReq.queryTimeout);
    EXPECT_TRUE(context->m_isQueryTimeoutEnabled);
    EXPECT_EQ(30u, context->m_queryTimeout);
}

} // namespace
