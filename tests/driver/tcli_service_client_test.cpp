// The HiveServer2 client over scripted connections: the requests its
// contexts build, which contexts close their operation, the row layout by
// protocol, cancellation over a connection of its own, the fetch heartbeat
// and its handler, and the reconnect of a broken connection.
#include "scripted_tcli_testing.h"

#include "driver/DataEngine/DruneFetchHeartbeatHandler.h"
#include "driver/HiveClient/DruneHS2AutoQueryExecutionContext.h"
#include "driver/HiveClient/DruneSessionManager.h"
#include "driver/HiveClient/DruneTCLIServiceClient.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/SQLState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

using namespace FerrowTest;
using Tavro::Drune::DruneHS2AutoQueryExecutionContext;
using Tavro::Drune::DruneTCLIServiceClient;
using Tavro::Support::AutoPtr;

namespace {

::testing::Environment* const s_configuration = ::testing::AddGlobalTestEnvironment(new ProductConfiguration());

// Fixture whose pool gets its connections from a scripted factory, so a test sets the server's
// answers on a connection and then reads the calls that connection recorded. Two clients made in
// one test share the pool and the session manager: a session one of them opened is there for the
// next.
class TCLIServiceClientTest : public ServerConnectionTest
{
protected:
    TCLIServiceClientTest()
    {
        // The factory's ownership moves into the pool with the std::move below. The plain pointer
        // is taken first, because the AutoPtr is empty after the move and the cancel test still
        // needs to count the connections made.
        Tavro::Support::AutoPtr<Tavro::Drune::DruneHiveCxnFactory> factory(
            m_factory = new ScriptedCxnFactory(m_settings, m_log, m_credentials, CurrentDatabase(), m_ledger));
        m_pool.reset(new Tavro::Drune::DruneHiveCxnPool(m_settings, m_log, m_credentials, CurrentDatabase(),
                                                        std::move(factory)));
        m_sessions.reset(new Tavro::Drune::DruneSessionManager(m_log, m_settings, *m_pool, CurrentDatabase(),
                                                               nullptr, m_managers));
        // Set for each new fixture, so the reconnect case that switches it off cannot affect
        // another test.
        m_settings.m_autoReconnect = true;
    }

    std::unique_ptr<DruneTCLIServiceClient> NewClient()
    {
        return std::make_unique<DruneTCLIServiceClient>(m_log, m_settings, m_listener, nullptr, *m_pool, *m_sessions,
                                                        m_managers);
    }

    // The connection a call on a connection of its own takes next: the
    // pool's last idle one, opened now when none is idle.
    ScriptedCxn& NextOwnCxn()
    {
        // The reference stays good after the wrapper is gone, because the pool keeps the
        // connection. Whatever is scripted on it applies to the next call that borrows from the
        // pool, provided no other borrower comes between.
        AutoPtr<Tavro::Drune::DruneHiveCxnPool::HS2CxnWrapper> idle = m_pool->GetIdleHS2Cxn();
        if (idle.IsNull())
        {
            idle = m_pool->GetHS2Cxn();
        }
        // The holder puts it back on the idle list.
        return dynamic_cast<ScriptedCxn&>(*idle->GetCxn());
    }

    // The connection the client holds, opened for it.
    ScriptedCxn& HeldCxn(DruneTCLIServiceClient& in_client)
    {
        // A reference cast throws std::bad_cast if the client ever holds something other than a
        // scripted connection, so a wrong setup fails here and not later on a null pointer.
        return dynamic_cast<ScriptedCxn&>(in_client.GetBackendCxn());
    }

    // The caller owns the context and must let it go before the client, since its end may close an
    // operation over the client's connection. Declaring the context after the client, as the tests
    // do, gives that order.
    std::unique_ptr<DruneHS2AutoQueryExecutionContext> Context(DruneTCLIServiceClient& in_client,
                                                               const std::string& in_query, bool in_isExecuteOnly)
    {
        return std::unique_ptr<DruneHS2AutoQueryExecutionContext>(dynamic_cast<DruneHS2AutoQueryExecutionContext*>(
            in_client.CreateQueryExecutionContext(in_query, m_cancel, in_isExecuteOnly, nullptr, nullptr, nullptr)));
    }

    // Stays empty: no property manager takes part in these tests.
    std::vector<Tavro::Drune::DruneSSPropertyManager*> m_managers;
    // Not owned; valid as long as m_pool lives.
    ScriptedCxnFactory* m_factory = nullptr;
    // Declared before m_sessions, which is built on a reference to it: members are destroyed in
    // reverse order, so the session manager goes first.
    std::unique_ptr<Tavro::Drune::DruneHiveCxnPool> m_pool;
    std::unique_ptr<Tavro::Drune::DruneSessionManager> m_sessions;
    // The flag handed to each context. No test here raises it; cancels are made by calling the
    // client directly.
    std::atomic<bool> m_cancel{false};
};

// The settings change after the client was made and before each context is, so this also shows
// that a context takes the values of the moment it is created, not those of the client's
// construction.
TEST_F(TCLIServiceClientTest, AContextsRequestsFollowTheSettingsAndItsText)
{
    struct Case
    {
        const char* query;
        bool isExecuteOnly;
        bool directResults;
        bool arrow;
        bool isInsert;
    };
    // The first two rows differ in isExecuteOnly: the same text counts as an insert just when it
    // is run for its effect. The third row has every kind of leading white space and upper case.
    // "INSER" is one letter shorter than the keyword, and "UPSERT" merely resembles it.
    const Case cases[] = {{"  insert into t values (1)", true, false, true, true},
                          {"  insert into t values (1)", false, true, true, false},
                          {"\t\n\v\f\rINSERT INTO t SELECT 1", true, true, false, true},
                          {"INSER", true, false, false, false},
                          {"UPSERT INTO t", true, false, true, false}};
    auto client = NewClient();
    for (const Case& one : cases)
    {
        m_settings.m_isDirectResultsRequested = one.directResults;
        m_settings.m_enableArrow = one.arrow;
        m_settings.m_rowsFetchedPerBlock = 500;
        m_settings.m_maxBytesPerFetchReq = 4096;
        auto context = Context(*client, one.query, one.isExecuteOnly);
        // The statement is kept as given, leading white space included; skipping it serves the
        // insert check alone.
        EXPECT_EQ(one.query, context->GetStatement());
        EXPECT_EQ(one.isInsert, context->m_isInsertStatement) << one.query << one.isExecuteOnly;
        const auto& execute = context->m_executeReq;
        // These optional fields are marked as set whatever the settings are. A timeout of 0 is
        // therefore sent explicitly, not left out.
        EXPECT_TRUE(execute.__isset.runAsync && execute.__isset.queryTimeout && execute.__isset.confOverlay);
        EXPECT_EQ(0, execute.queryTimeout);
        EXPECT_EQ(one.directResults, execute.__isset.getDirectResults);
        const auto& fetch = context->m_fetchReq;
        EXPECT_EQ(cli::TFetchOrientation::FETCH_NEXT, fetch.orientation);
        EXPECT_EQ(500, fetch.maxRows);
        // The byte limit goes with Arrow results: 4096 is sent when Arrow is on, and when it is
        // off the field is unset and keeps its default of 0. The row limit of 500 is sent in both
        // cases.
        EXPECT_EQ(one.arrow, fetch.__isset.maxBytes);
        EXPECT_EQ(one.arrow ? 4096 : 0, fetch.maxBytes);
        EXPECT_TRUE(fetch.__isset.fetchType && !fetch.__isset.startRowOffset);
        EXPECT_EQ(m_settings.m_isEnableQueryResultLZ4Compression, context->m_isLZ4ResultRequested);
    }
    // The loop's last row leaves Arrow off, so both flags are put back by hand.
    m_settings.m_isDirectResultsRequested = false;
    m_settings.m_enableArrow = true;
}

// The context's end sends the close, and it has two questions to answer: did the statement
// execute, and did the server already close the operation in its direct results?
TEST_F(TCLIServiceClientTest, OnlyAnExecutedOperationTheServerKeptIsClosedAtTheContextsEnd)
{
    struct Case
    {
        bool execute;
        bool serverClosed;
        size_t closes;
    };
    // Not executed: there is nothing to close. Executed and kept: one close. Executed, with a
    // close reply in the direct results: none.
    const Case cases[] = {{false, false, 0}, {true, false, 1}, {true, true, 0}};
    for (const Case& one : cases)
    {
        auto client = NewClient();
        ScriptedCxn& cxn = HeldCxn(*client);
        // The connection may have served an earlier case, so the count starts again from zero.
        cxn.m_closedOperations.clear();
        auto context = Context(*client, "CREATE TABLE t (x INT)", true);
        if (one.execute)
        {
            client->Execute(*context);
            EXPECT_TRUE(context->m_hasExecuted);
            if (one.serverClosed)
            {
                // The close reply is planted after the execution, which isolates the decision made
                // at the context's end. m_directResults has to point into the context's own
                // response, as that is where the reply is kept and it lives as long as the
                // context.
                context->m_executeResp.__set_directResults(cli::TSparkDirectResults());
                context->m_executeResp.directResults.__set_closeOperation(cli::TCloseOperationResp());
                context->m_directResults = &context->m_executeResp.directResults;
            }
        }
        // Destroying the context is the step under test, so the closes are counted after it.
        context.reset();
        EXPECT_EQ(one.closes, cxn.m_closedOperations.size()) << one.execute << one.serverClosed;
    }
}

// A direct-results reply that closed the operation is taken at its word: the
// operation is not closed again, and a failed close is only a warning.
TEST_F(TCLIServiceClientTest, AnOperationTheDirectResultsClosedIsNotClosedAgain)
{
    // Here the close reply arrives within the execute reply itself, so Execute handles it before
    // the context's end does.
    m_settings.m_isDirectResultsRequested = true;
    for (const bool closeFailed : {false, true})
    {
        auto client = NewClient();
        ScriptedCxn& cxn = HeldCxn(*client);
        cxn.m_closedOperations.clear();
        cxn.m_shapeExecuteReply = [closeFailed](cli::TExecuteStatementResp& io_reply) {
            io_reply.__set_directResults(cli::TSparkDirectResults());
            cli::TGetOperationStatusResp status;
            // The statement itself succeeded and finished, which leaves the close as the one part
            // of the reply that can have failed.
            status.status.statusCode = cli::TStatusCode::SUCCESS_STATUS;
            status.__set_operationState(cli::TOperationState::FINISHED_STATE);
            io_reply.directResults.__set_operationStatus(status);
            cli::TCloseOperationResp closed;
            closed.status.statusCode =
                closeFailed ? cli::TStatusCode::ERROR_STATUS : cli::TStatusCode::SUCCESS_STATUS;
            // The message is present in both rounds. With a success code it must not be logged, so
            // the warning depends on the status code and not on there being a message.
            closed.status.__set_errorMessage("close went wrong");
            io_reply.directResults.__set_closeOperation(closed);
        };
        // Taken before the execution, so that lines logged by the round before are not counted.
        const size_t from = m_log.Records().size();
        auto context = Context(*client, "CREATE TABLE t (x INT)", true);
        client->Execute(*context);
        EXPECT_EQ(closeFailed ? 1u : 0u, CountLogLines(m_log, from, "LogWarning", "close went wrong")) << closeFailed;
        context.reset();
        // Holds for the failed close too: the client does not try again with a call of its own.
        EXPECT_TRUE(cxn.m_closedOperations.empty()) << closeFailed;
    }
    m_settings.m_isDirectResultsRequested = false;
}

// A refused execution throws and leaves m_hasExecuted false, so the context's end has no reason to
// close anything. The one close counted must come from the failing Execute.
TEST_F(TCLIServiceClientTest, ARefusedStatementIsClosedAtOnceAndNotAgain)
{
    auto client = NewClient();
    ScriptedCxn& cxn = HeldCxn(*client);
    cxn.m_refusedStatements["DROP TABLE nope"] = FailedStatus("Table or view not found", "42S02");
    auto context = Context(*client, "DROP TABLE nope", true);
    EXPECT_EQ("DruneTCLIServiceClientStatusError", CatchKeyAndState([&] { client->Execute(*context); }).m_key);
    EXPECT_FALSE(context->m_hasExecuted);
    context.reset();
    // Counted after the context is gone: 0 would mean the operation was left open, 2 that it was
    // closed both at the failure and at the end.
    EXPECT_EQ(1u, cxn.m_closedOperations.size());
}

// The columns and fetch requests name the operation of the last successful
// execution, also when the statement ran again between two of them; a run
// again that fails leaves them naming the operation they named before.
TEST_F(TCLIServiceClientTest, TheRequestsNameTheOperationOfTheLastSuccessfulExecution)
{
    // One round lets the second run succeed and the other refuses it; in both, the first run's
    // operation is lost when its columns are asked for.
    for (const bool runAgainFails : {false, true})
    {
        SCOPED_TRACE(runAgainFails);
        auto client = NewClient();
        ScriptedCxn& cxn = HeldCxn(*client);
        // The hook below tells the runs apart by the number of statements recorded, so the list
        // must start empty in each round.
        cxn.m_statements.clear();
        cxn.m_metadataOperations.clear();
        // The server lost the first operation: the columns are asked again
        // after the statement runs again.
        cxn.m_metadataStatuses.push_back(FailedStatus("Invalid OperationHandle: OperationHandle [op1]"));
        cxn.m_shapeExecuteReply = [&cxn, runAgainFails](cli::TExecuteStatementResp& io_reply) {
            // The running statement is already in the list when its reply is shaped, so a size of
            // 2 means the second run. The first run is left to succeed.
            if (runAgainFails && 2 == cxn.m_statements.size())
            {
                io_reply.status = FailedStatus("Table or view not found", "42S02");
            }
        };
        auto context = Context(*client, "SELECT 1", false);
        const std::string raised = CatchKeyAndState([&] { client->Execute(*context); }).m_key;
        // The statement was sent twice in either round; the difference lies in what the requests
        // name afterwards.
        EXPECT_EQ(2u, cxn.m_statements.size());
        if (runAgainFails)
        {
            EXPECT_EQ("DruneTCLIServiceClientStatusError", raised);
            // The columns were asked for once, for op1. The second run brought no new operation,
            // so there was nothing to ask about and both requests still name op1.
            EXPECT_EQ((std::vector<std::string>{"op1"}), cxn.m_metadataOperations);
            EXPECT_EQ("op1", context->MetadataRequest().operationHandle.operationId.guid);
            EXPECT_EQ("op1", context->FetchRequest().operationHandle.operationId.guid);
        }
        else
        {
            EXPECT_EQ("", raised);
            // First the question that found op1 lost, then the same question for op2. The fetch
            // request has moved on as well; had it kept op1, the rows would be asked of an
            // operation the server no longer knows.
            EXPECT_EQ((std::vector<std::string>{"op1", "op2"}), cxn.m_metadataOperations);
            EXPECT_EQ("op2", context->FetchRequest().operationHandle.operationId.guid);
        }
    }
}

// The protocol belongs to the session, not to the client that opened it: one client opens the
// session and a second one, made later, reads the version and the layout from it.
TEST_F(TCLIServiceClientTest, TheSessionsProtocolDecidesTheRowLayout)
{
    for (const int32_t protocol : {4, 5, 42241, 42246})
    {
        // A session that is already open would keep the protocol of the round before, so each
        // round starts with a new manager. No client refers to the old one here: those of the
        // round before ended with it.
        m_sessions.reset(new Tavro::Drune::DruneSessionManager(m_log, m_settings, *m_pool, CurrentDatabase(),
                                                               nullptr, m_managers));
        {
            auto opener = NewClient();
            // Must come before TestConnection, which opens the session and takes over the protocol
            // the connection reports.
            HeldCxn(*opener).m_protocol = protocol;
            opener->TestConnection();
        }
        auto client = NewClient();
        EXPECT_EQ(protocol, client->GetProtocolVersion());
        // Of the four values, 4 gives rows; 5, 42241 and 42246 give columns.
        EXPECT_EQ(protocol > 4, client->IsColumnarResult()) << protocol;
    }
}

TEST_F(TCLIServiceClientTest, ACancelGoesOverAConnectionOfItsOwnThatReturnsToThePoolUnlessItsCallFailed)
{
    struct Case
    {
        bool transportFails;
        const char* key;
        const char* state;
    };
    const Case cases[] = {{false, "", ""}, {true, "DruneConnFailedWithError", "08S01"}};
    for (const Case& one : cases)
    {
        auto client = NewClient();
        ScriptedCxn& held = HeldCxn(*client);
        // It may have served the case before as the cancel's own.
        held.m_cancelledOperations.clear();
        auto context = Context(*client, "SELECT 1", false);
        client->Execute(*context);
        // Taken after the statement has its connection, so the difference at the end counts just
        // those made for the cancel.
        const size_t before = m_factory->m_made.size();
        // The next connection the pool opens is the cancel's.
        m_ledger.m_failures = 0;
        // Decides how the cancel's connection is found. With none idle, one is opened and its
        // temporary wrapper returns it to the idle list at the end of the statement; otherwise the
        // idle one is borrowed for a moment and put back. Either way AsyncCancelQuery then finds
        // it idle.
        const size_t idleBefore = m_pool->GetIdleHS2CxnCount();
        ScriptedCxn* own = nullptr;
        if (0 == idleBefore)
        {
            own = dynamic_cast<ScriptedCxn*>(m_pool->GetHS2Cxn()->GetCxn());
        }
        else
        {
            AutoPtr<Tavro::Drune::DruneHiveCxnPool::HS2CxnWrapper> idle = m_pool->GetIdleHS2Cxn();
            own = dynamic_cast<ScriptedCxn*>(idle->GetCxn());
        }
        ASSERT_NE(nullptr, own);
        // If both were the same connection, the check that the statement's connection saw no
        // cancel would mean nothing.
        ASSERT_NE(&held, own);
        own->m_transportFailures.clear();
        if (one.transportFails)
        {
            own->m_transportFailures.insert("CancelOperation");
        }
        own->m_cancelledOperations.clear();
        // This form of cancel reports a lost connection to its caller, unlike CancelOperation in
        // the next test.
        const RaisedKeyAndState raised = CatchKeyAndState([&] { client->AsyncCancelQuery(*context); });
        EXPECT_EQ(one.key, raised.m_key);
        EXPECT_EQ(one.state, raised.m_state);
        EXPECT_TRUE(held.m_cancelledOperations.empty());
        // A connection whose call failed is destroyed at once: only the one
        // that answered can be asked.
        if (!one.transportFails)
        {
            EXPECT_EQ(1u, own->m_cancelledOperations.size());
        }
        // One more at most, and that is the one opened above when the pool had none idle. The
        // cancel itself made no further connection.
        EXPECT_EQ(before + (0 == idleBefore ? 1u : 0u), m_factory->m_made.size());
        // Back when its reply came; given up when the call failed, since
        // the reply may still come on it.
        EXPECT_EQ(one.transportFails ? 0u : 1u, m_pool->GetIdleHS2CxnCount()) << "the cancel's connection";
        if (!one.transportFails)
        {
            own->m_transportFailures.clear();
        }
    }
}

// This cancel goes over the connection the client holds, and a transport failure on it is
// swallowed.
TEST_F(TCLIServiceClientTest, ASynchronousCancelNeverThrows)
{
    auto client = NewClient();
    HeldCxn(*client).m_transportFailures.insert("CancelOperation");
    EXPECT_NO_THROW(client->CancelOperation(cli::TOperationHandle()));
    // The held connection is asked for anew at each step, so the test does not depend on the
    // failed call leaving the same one in place.
    HeldCxn(*client).m_transportFailures.clear();
    client->CancelOperation(cli::TOperationHandle());
    EXPECT_EQ(1u, HeldCxn(*client).m_cancelledOperations.size());
}

// An alive answer needs a call that came back, a success status and the finished state, all three.
// Each failing row breaks at least one of them and expects the warning that belongs to it.
TEST_F(TCLIServiceClientTest, AHeartbeatIsAliveOnlyForAFinishedOperation)
{
    struct Case
    {
        cli::TStatusCode::type code;
        cli::TOperationState::type state;
        bool transportFails;
        bool alive;
        const char* warning;
    };
    // A success with info counts as success. The fourth row has both a failed status and a state
    // other than finished, and expects the warning about the status.
    const Case cases[] = {
        {cli::TStatusCode::SUCCESS_STATUS, cli::TOperationState::FINISHED_STATE, false, true, nullptr},
        {cli::TStatusCode::SUCCESS_WITH_INFO_STATUS, cli::TOperationState::FINISHED_STATE, false, true, nullptr},
        {cli::TStatusCode::SUCCESS_STATUS, cli::TOperationState::RUNNING_STATE, false, false, "did not return FINISHED_STATE"},
        {cli::TStatusCode::ERROR_STATUS, cli::TOperationState::CLOSED_STATE, false, false, "did not return a success status"},
        {cli::TStatusCode::SUCCESS_STATUS, cli::TOperationState::FINISHED_STATE, true, false,
         "An error occurred while attempting to send a fetch heartbeat. Error detail: lost GetOperationStatus"},
    };
    auto client = NewClient();
    for (const Case& one : cases)
    {
        ScriptedCxn& cxn = NextOwnCxn();
        cxn.m_operationStatus.statusCode = one.code;
        cxn.m_operationState = one.state;
        cxn.m_transportFailures.clear();
        if (one.transportFails)
        {
            cxn.m_transportFailures.insert("GetOperationStatus");
        }
        const size_t from = m_log.Records().size();
        cli::TOperationHandle handle;
        EXPECT_EQ(one.alive, client->SendFetchHeartbeat(handle)) << one.state;
        // Without an expected warning, the search is for the word "heartbeat" and must find
        // nothing; otherwise the given text must appear exactly once since this case began.
        EXPECT_EQ(nullptr == one.warning ? 0u : 1u,
                  CountLogLines(m_log, from, "LogWarning", nullptr == one.warning ? "heartbeat" : one.warning))
            << one.state;
    }
}

// Traced by status calls: the first heartbeat finds the operation finished (1 call), the second
// finds it running and switches the handler off (2 calls), and the last two send nothing, so the
// count stays at 2.
TEST_F(TCLIServiceClientTest, TheHeartbeatHandlerStopsAfterTheFirstFailedHeartbeat)
{
    auto client = NewClient();
    ScriptedCxn& cxn = NextOwnCxn();
    cli::TOperationHandle handle;
    handle.operationId.guid = "op";
    Tavro::Drune::DruneFetchHeartbeatHandler handler(*client, 30, handle, m_log);
    EXPECT_EQ(30u, handler.GetHeartbeatInterval());
    EXPECT_EQ(36u, handler.GetUniqueId().size());
    EXPECT_TRUE(handler.SendHeartbeat());
    EXPECT_TRUE(handler.IsActive());
    cxn.m_operationState = cli::TOperationState::RUNNING_STATE;
    handler.SendHeartbeat();
    EXPECT_FALSE(handler.IsActive());
    // The operation looks finished again, yet the handler does not come back to life: one failure
    // is final for it.
    cxn.m_operationState = cli::TOperationState::FINISHED_STATE;
    handler.SendHeartbeat();
    handler.SendHeartbeat();
    EXPECT_EQ(2, cxn.m_statusCalls.load());
    EXPECT_FALSE(handler.IsActive());
    handler.Stop();
}

// The heartbeat runs on the driver's one heartbeat thread. While its
// GetOperationStatus waits for the server, the client's own thread goes on:
// the heartbeat never uses the connection a statement may be using, and
// holds no lock of the client across its call.
TEST_F(TCLIServiceClientTest, AHeartbeatWaitingForTheServerHoldsUpNothingOfItsClient)
{
    // Limits each timed wait, so that a heartbeat or client call stuck behind the other shows up
    // as a failed check.
    constexpr std::chrono::seconds guard{10};
    auto client = NewClient();
    ScriptedCxn& held = HeldCxn(*client);
    ScriptedCxn& own = NextOwnCxn();
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Runs inside the heartbeat's call: it reports that the call has begun, then keeps it waiting.
    // A promise takes a value once, so this hook is good for a single call on this connection.
    own.m_duringCall = [&](const std::string&) {
        entered.set_value();
        released.wait_for(guard);
    };
    cli::TOperationHandle handle;
    handle.operationId.guid = "op";
    // launch::async is needed: a deferred call would not start until get(), and the two threads
    // would never overlap.
    std::future<bool> heartbeat =
        std::async(std::launch::async, [&] { return client->SendFetchHeartbeat(handle); });
    const bool isInCall = std::future_status::ready == entered.get_future().wait_for(guard);
    EXPECT_TRUE(isInCall) << "the heartbeat did not go over a connection of its own";
    // The reconnect destroys the statement's connection: what the heartbeat
    // did on it is read before.
    int heldStatusCalls = -1;
    std::future<void> statementThread = std::async(std::launch::async, [&] {
        auto context = Context(*client, "SELECT 1", false);
        client->Execute(*context);
        // Read before Reconnect, since that call destroys the connection held refers to.
        heldStatusCalls = held.m_statusCalls.load();
        apache::thrift::transport::TTransportException lost(
            apache::thrift::transport::TTransportException::END_OF_FILE, "lost");
        // As the driver's own client leaves a connection it lost.
        held.PutOutOfStep();
        client->Reconnect(lost, false);
    });
    EXPECT_EQ(std::future_status::ready, statementThread.wait_for(guard))
        << "the client's calls waited for the heartbeat";
    // Comes after the wait for the statement's thread. Released earlier, the heartbeat could
    // finish first and the check would show nothing about the two overlapping.
    release.set_value();
    // Besides passing on an exception, get() makes the other thread's write to heldStatusCalls
    // visible here. The variable starts at -1, so a 0 proves that the count was really read.
    statementThread.get();
    EXPECT_EQ(isInCall, heartbeat.get());
    EXPECT_EQ(0, heldStatusCalls) << "the heartbeat used the statement's connection";
    EXPECT_EQ(1u, m_pool->GetIdleHS2CxnCount()) << "the heartbeat's connection is back";
}

// Random version-4 UUIDs in the 36-character text form.
TEST_F(TCLIServiceClientTest, TwoHeartbeatHandlersOfOneOperationHaveDifferentIds)
{
    // Both handlers share one client, one operation and one interval, so nothing but the generated
    // id can tell them apart.
    auto client = NewClient();
    cli::TOperationHandle handle;
    handle.operationId.guid = "op";
    Tavro::Drune::DruneFetchHeartbeatHandler first(*client, 30, handle, m_log);
    Tavro::Drune::DruneFetchHeartbeatHandler second(*client, 30, handle, m_log);
    EXPECT_NE(first.GetUniqueId(), second.GetUniqueId());
    for (const std::string& id : {first.GetUniqueId(), second.GetUniqueId()})
    {
        ASSERT_EQ(36u, id.size()) << id;
        // The text form has groups of 8, 4, 4, 4 and 12 digits joined by hyphens. The third group
        // starts at index 8+1+4+1 = 14 with the version digit, and the fourth at 14+4+1 = 19 with
        // the variant, which is 8, 9, a or b.
        EXPECT_EQ('4', id[14]) << id;
        EXPECT_NE(std::string::npos, std::string("89ab").find(id[19])) << id;
        EXPECT_EQ(1u, CountLogLines(m_log, 0, "LogDebug", ("Creating heartbeat handler " + id + ".").c_str()));
    }
    first.Stop();
    second.Stop();
}

// The manager deletes a stopped handler at its next due time, when the
// owner's logger may be gone: from the stop on, nothing reaches it.
TEST_F(TCLIServiceClientTest, AStoppedHeartbeatHandlerLogsOnlyToTheManagersLogger)
{
    auto client = NewClient();
    // Both loggers take the lowest level, so a line written to the wrong one is not lost to
    // filtering.
    FakeLogger owner(Tavro::Support::LOG_TRACE);
    FakeLogger manager(Tavro::Support::LOG_TRACE);
    AutoPtr<Tavro::Drune::DruneFetchHeartbeatHandler> handler(
        new Tavro::Drune::DruneFetchHeartbeatHandler(*client, 30, cli::TOperationHandle(), owner));
    // Given before the stop: from then on it is the one logger the handler may write to.
    handler->SetHeartbeatManagerLogger(manager);
    // Copied now, because the handler is gone by the time its last log line is looked for.
    const std::string id = handler->GetUniqueId();
    handler->Stop();
    // Counted after Stop, which may itself still write to the owner's logger. What follows must
    // add nothing.
    const size_t ownerLines = owner.Snapshot().size();
    handler->SendHeartbeat();
    handler->GetNextHeartbeatSendTime();
    // Attaching null deletes the handler, and its destructor writes the line expected in the
    // manager's log.
    handler.Attach(nullptr);
    EXPECT_EQ(ownerLines, owner.Snapshot().size());
    EXPECT_EQ(1u, CountLogLines(manager, 0, "LogDebug", ("Destroying heartbeat handler " + id + ".").c_str()));
    EXPECT_EQ(0, HeldCxn(*client).m_statusCalls.load());
}

// Four outcomes: a new connection, an error because reconnecting is switched off, a silent return
// because it is suppressed, and an error because the new connection could not be opened.
TEST_F(TCLIServiceClientTest, AReconnectReplacesTheConnectionUnlessSwitchedOff)
{
    struct Case
    {
        bool autoReconnect;
        bool suppress;
        // How many of the next attempts to open a connection are to fail.
        int failures;
        const char* key;
        const char* state;
        bool replaced;
    };
    const Case cases[] = {{true, false, 0, "", "", true},
                          {false, false, 0, "DruneAutoReconnectNotAllowedError", "08S01", false},
                          {true, true, 0, "", "", false},
                          {true, false, 1, "DruneReconnectFailed", "08S01", false}};
    for (const Case& one : cases)
    {
        m_settings.m_autoReconnect = one.autoReconnect;
        m_settings.m_errorEmulationSettings.m_enableErrorEmulation = one.suppress;
        m_settings.m_errorEmulationSettings.m_suppressReconnect = one.suppress;
        auto client = NewClient();
        // Ids are compared and not addresses, since a new connection may be given the memory of
        // the one just destroyed.
        const int before = HeldCxn(*client).Id();
        const size_t destroyed = m_ledger.DestroyedIds().size();
        // Set after the client has its connection; set earlier, the failure would hit that first
        // opening and not the reconnect.
        m_ledger.m_failures = one.failures;
        apache::thrift::transport::TTransportException cause(
            apache::thrift::transport::TTransportException::END_OF_FILE, "peer reset");
        const RaisedKeyAndState raised = CatchKeyAndState([&] { client->Reconnect(cause, false); });
        EXPECT_EQ(one.key, raised.m_key) << one.autoReconnect << one.suppress << one.failures;
        EXPECT_EQ(one.state, raised.m_state);
        if (one.replaced)
        {
            EXPECT_NE(before, HeldCxn(*client).Id());
        }
        if (0 == one.failures)
        {
            // The broken connection is destroyed, never pooled.
            EXPECT_EQ(destroyed + (one.replaced ? 1u : 0u), m_ledger.DestroyedIds().size());
        }
        // After a failed opening the held connection is not looked at; the raised error is what
        // that case checks.
        if (!one.replaced && 0 == one.failures)
        {
            EXPECT_EQ(before, HeldCxn(*client).Id());
        }
        // A failure left unused would otherwise hit the first connection opened in the next case.
        m_ledger.m_failures = 0;
    }
    m_settings.m_errorEmulationSettings.m_enableErrorEmulation = false;
    m_settings.m_errorEmulationSettings.m_suppressReconnect = false;
}

} // namespace
