// The HiveServer2 client against the test server in this process, from
// several threads: first uses open one session, recording a database while
// sessions open needs no lock order of its own, a cancel goes through over
// binary and HTTP while another thread polls on the client's connection or
// while another executes (before its operation handle is known, too), a
// heartbeat ends at a running or closed operation, and a reconnect is refused when
// AutoReconnect is off.
#include "hive_client_testing.h"

#include "driver/Core/DruneCurrentDatabaseManager.h"
#include "driver/DataEngine/DruneFetchHeartbeatHandler.h"
#include "driver/HiveClient/DruneHS2AutoQueryExecutionContext.h"
#include "driver/HiveClient/DruneSessionManager.h"
#include "driver/HiveClient/DruneTCLIServiceClient.h"

#include "DSI/OperationCanceledException.h"
#include "Support/Exceptions/ErrorException.h"

#include <TestServer/HS2Server.h>

#include <gtest/gtest.h>

#include <thrift/transport/TTransportException.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <thread>
#include <tuple>

using namespace FerrowTest;
using FerrowTestServer::HS2Server;
using FerrowTestServer::ServerOptions;
using Tavro::Drune::DruneHS2AutoQueryExecutionContext;
using Tavro::Drune::DruneTCLIServiceClient;
namespace cli = apache::hive::service::cli::thrift;

namespace {

::testing::Environment* const s_configuration = ::testing::AddGlobalTestEnvironment(new ProductConfiguration());

std::string RaisedKey(const std::function<void()>& in_call)
{
    try
    {
        in_call();
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        return e.GetMessageKeyOrText().GetAsUTF8();
    }
    return std::string();
}

// The connection's own client factory, session manager and current-database
// manager, as statements use them, over the test server.
class HiveClientServerThreadsTest : public ServerConnectionTest
{
protected:
    void Start(ServerOptions in_options = ServerOptions())
    {
        const bool http = FerrowTestServer::TransportKind::Http == in_options.transport;
        const std::string httpPath = in_options.http.path;
        m_server = std::make_unique<HS2Server>(std::move(in_options));
        Tavro::Drune::DruneSettings& settings = Connection().GetSettings();
        settings.m_host = "127.0.0.1";
        settings.m_port = static_cast<uint16_t>(m_server->Start());
        settings.m_serverType = 2;
        settings.m_transportMode =
            http ? Tavro::ThriftExtension::TE_TRANSPORT_HTTP : Tavro::ThriftExtension::TE_TRANSPORT_BINARY;
        settings.m_httpPath = httpPath;
        settings.m_socketTimeout = 30;
        settings.m_autoReconnect = true;
        // Made at connect, before any statement's thread asks for it.
        Connection().GetClientFactory();
    }

    // Statements run until cancelled; every GetOperationStatus meets the
    // fault.
    static ServerOptions RunningWithEveryPoll(FerrowTestServer::FaultKind in_kind, int in_delayMilliseconds = 20)
    {
        ServerOptions options;
        options.runningPolls = 1000000;
        FerrowTestServer::FaultRule rule;
        rule.call = "GetOperationStatus";
        rule.occurrence = 0;
        rule.kind = in_kind;
        rule.delayMilliseconds = in_delayMilliseconds;
        options.faults.push_back(rule);
        return options;
    }

    std::unique_ptr<DruneTCLIServiceClient> NewClient()
    {
        Tavro::Support::AutoPtr<Tavro::Drune::IDruneHiveClient> client =
            Connection().GetClientFactory()->CreateClient(nullptr);
        std::unique_ptr<DruneTCLIServiceClient> typed(dynamic_cast<DruneTCLIServiceClient*>(client.Get()));
        if (typed)
        {
            client.Detach();
        }
        return typed;
    }

    // A statement the server keeps running until it is cancelled.
    std::unique_ptr<DruneHS2AutoQueryExecutionContext> RunningContext(DruneTCLIServiceClient& in_client)
    {
        std::unique_ptr<DruneHS2AutoQueryExecutionContext> context(dynamic_cast<DruneHS2AutoQueryExecutionContext*>(
            in_client.CreateQueryExecutionContext("SELECT 1", m_cancel, false, nullptr, nullptr, nullptr)));
        // Sent as it stands: Execute would wait for the operation's end.
        context->m_executeReq.__set_runAsync(true);
        context->m_executeReq.sessionHandle =
            Connection().GetClientFactory()->GetSessionManager()->GetSession(in_client.GetBackendCxn());
        in_client.GetBackendCxn().ExecuteStatement(context->m_executeResp, context->m_executeReq);
        context->m_publishedHandle.Publish(context->m_executeResp.operationHandle);
        context->m_hasExecuted = true;
        return context;
    }

    cli::TOperationState::type PollOnce(DruneTCLIServiceClient& in_client, DruneHS2AutoQueryExecutionContext& in_context)
    {
        cli::TGetOperationStatusReq request;
        request.operationHandle = in_context.m_executeResp.operationHandle;
        cli::TGetOperationStatusResp reply;
        in_client.GetBackendCxn().GetOperationStatus(reply, request);
        return reply.operationState;
    }

    std::unique_ptr<HS2Server> m_server;
    std::atomic<bool> m_cancel{false};
};

TEST_F(HiveClientServerThreadsTest, ConcurrentFirstUsesOpenOneSession)
{
    Start();
    const int threadCount = 8;
    std::atomic<int> ready{0};
    std::vector<std::string> raised(threadCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i)
    {
        threads.emplace_back([&, i] {
            std::unique_ptr<DruneTCLIServiceClient> client = NewClient();
            ++ready;
            while (ready < threadCount)
            {
                std::this_thread::yield();
            }
            raised[i] = RaisedKey([&] { client->TestConnection(); });
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(std::vector<std::string>(threadCount), raised);
    EXPECT_EQ(1u, m_server->CallCount("OpenSession"));
    EXPECT_EQ(1u, m_server->OpenSessions().size());
    Connection().GetSessionManager()->CloseSession(*Connection().GetClientFactory()->GetBackendCxnPool()->GetHS2Cxn()->GetCxn());
    EXPECT_TRUE(m_server->OpenSessions().empty());
}

TEST_F(HiveClientServerThreadsTest, RecordingADatabaseWhileAnotherThreadOpensTheSessionNeedsNoWait)
{
    Start();
    {
        std::unique_ptr<DruneTCLIServiceClient> client = NewClient();
        std::unique_ptr<Tavro::Drune::DruneQueryExecutionContext> create(
            client->CreateQueryExecutionContext("CREATE DATABASE sales", m_cancel, true, nullptr, nullptr, nullptr));
        client->Execute(*create);
    }
    Tavro::Drune::DruneSessionManager& sessions = *Connection().GetSessionManager();
    Tavro::Drune::DruneCurrentDatabaseManager& current = CurrentDatabase();
    const int rounds = 20;
    std::atomic<bool> opening{true};
    // The session lock is held while the set-up reads and records the
    // database; the recorder takes the current-database lock and tells the
    // session manager the name for its next session.
    std::thread recorder([&] {
        while (opening)
        {
            current.SetCurrentDatabase("sales");
        }
    });
    std::vector<std::string> raised;
    {
        std::unique_ptr<DruneTCLIServiceClient> client = NewClient();
        for (int i = 0; i < rounds; ++i)
        {
            sessions.CloseSession(client->GetBackendCxn());
            raised.push_back(RaisedKey([&] { client->TestConnection(); }));
        }
    }
    opening = false;
    recorder.join();
    EXPECT_EQ(std::vector<std::string>(rounds), raised);
    EXPECT_EQ(static_cast<size_t>(rounds) + 1, m_server->CallCount("OpenSession"));

    // The next session asks for the database recorded last.
    current.SetCurrentDatabase("sales");
    {
        std::unique_ptr<DruneTCLIServiceClient> client = NewClient();
        sessions.CloseSession(client->GetBackendCxn());
        client->TestConnection();
    }
    ASSERT_EQ(1u, m_server->OpenSessions().size());
    EXPECT_EQ("sales", m_server->OpenSessions().front().currentSchema);
}

// The cancel takes a pooled connection of its own over either transport.
class HiveClientServerCancelTest
    : public HiveClientServerThreadsTest,
      public ::testing::WithParamInterface<FerrowTestServer::TransportKind>
{
};

TEST_P(HiveClientServerCancelTest, ACancelGoesThroughWhileAnotherThreadPollsOnTheClientsConnection)
{
    // Every poll takes a while: the polling thread is mostly inside a call.
    ServerOptions options = RunningWithEveryPoll(FerrowTestServer::FaultKind::Delay);
    options.transport = GetParam();
    Start(std::move(options));
    std::unique_ptr<DruneTCLIServiceClient> client = NewClient();
    std::unique_ptr<DruneHS2AutoQueryExecutionContext> context = RunningContext(*client);
    std::atomic<int> polls{0};
    cli::TOperationState::type last = cli::TOperationState::RUNNING_STATE;
    std::thread poller([&] {
        while (cli::TOperationState::RUNNING_STATE == last || cli::TOperationState::PENDING_STATE == last)
        {
            last = PollOnce(*client, *context);
            ++polls;
        }
    });
    while (0 == polls)
    {
        std::this_thread::yield();
    }
    EXPECT_EQ("", RaisedKey([&] { client->AsyncCancelQuery(*context); }));
    poller.join();
    EXPECT_EQ(cli::TOperationState::CANCELED_STATE, last);
    EXPECT_EQ(1u, m_server->CallCount("CancelOperation"));
}

INSTANTIATE_TEST_SUITE_P(Transports, HiveClientServerCancelTest,
                         ::testing::Values(FerrowTestServer::TransportKind::Binary,
                                           FerrowTestServer::TransportKind::Http),
                         [](const ::testing::TestParamInfo<FerrowTestServer::TransportKind>& in_info) {
                             return FerrowTestServer::TransportKind::Http == in_info.param ? "Http" : "Binary";
                         });

// Whether the statement's ExecuteStatement reply is awaited, or its first
// poll, before another thread cancels.
enum class CancelAt
{
    WhileExecuteStatementIsAnswered,
    WhilePolling
};

class HiveClientServerExecuteCancelTest
    : public HiveClientServerThreadsTest,
      public ::testing::WithParamInterface<std::tuple<FerrowTestServer::TransportKind, CancelAt>>
{
protected:
    // Waits until the server took the call (a hang guard of a minute).
    bool ServerTook(const std::string& in_call)
    {
        const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (0 == m_server->CallCount(in_call) && std::chrono::steady_clock::now() < guard)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return 0 != m_server->CallCount(in_call);
    }
};

// The cancelling thread reads the operation handle while the executing
// thread may be writing its reply: it reads only what was published, keeps
// a cancel that comes first, and the execution closes the operation it
// gives up.
TEST_P(HiveClientServerExecuteCancelTest, ACancelFromAnotherThreadEndsTheExecutionAndItsOperation)
{
    const char* const longCount = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                  "WHERE x < 1000000000) SELECT count(*) FROM c";
    ServerOptions options;
    options.transport = std::get<0>(GetParam());
    Start(std::move(options));
    Connection().GetSettings().m_useAsyncExec = true;
    std::unique_ptr<DruneTCLIServiceClient> client = NewClient();
    std::unique_ptr<DruneHS2AutoQueryExecutionContext> context(dynamic_cast<DruneHS2AutoQueryExecutionContext*>(
        client->CreateQueryExecutionContext(longCount, m_cancel, false, nullptr, nullptr, nullptr)));
    std::string raised = "nothing";
    std::thread executing([&] {
        try
        {
            client->Execute(*context);
        }
        catch (const Tavro::DSI::OperationCanceledException&)
        {
            raised = "cancelled";
        }
        catch (const Tavro::Support::ErrorException& e)
        {
            // A poll that meets the operation cancelled: the server's state
            // as the error, under the cancel's SQLSTATE.
            raised = e.HasCustomState() && std::string("HY008") == e.GetCustomState().c_str()
                         ? "cancelled"
                         : e.GetMessageKeyOrText().GetAsUTF8();
        }
    });
    const bool isStarted = ServerTook(
        CancelAt::WhilePolling == std::get<1>(GetParam()) ? "GetOperationStatus" : "ExecuteStatement");
    // As the query executor cancels: the flag first, then the server.
    m_cancel = true;
    EXPECT_EQ("", RaisedKey([&] { client->AsyncCancelQuery(*context); }));
    executing.join();
    ASSERT_TRUE(isStarted);
    EXPECT_EQ("cancelled", raised);
    const std::vector<FerrowTestServer::OperationRecord> operations = m_server->Operations();
    ASSERT_EQ(1u, operations.size());
    EXPECT_EQ(cli::TOperationState::CANCELED_STATE, operations[0].state);
    EXPECT_LE(1u, m_server->CallCount("CancelOperation"));
    EXPECT_EQ(1u, m_server->CallCount("CloseOperation"));
    EXPECT_TRUE(m_server->OpenOperations().empty());
    for (const FerrowTestServer::CallRecord& call : m_server->Calls())
    {
        EXPECT_FALSE("CancelOperation" == call.call && call.session.empty()) << "a cancel named no operation";
    }
}

INSTANTIATE_TEST_SUITE_P(
    TransportsAndMoments, HiveClientServerExecuteCancelTest,
    ::testing::Combine(::testing::Values(FerrowTestServer::TransportKind::Binary, FerrowTestServer::TransportKind::Http),
                       ::testing::Values(CancelAt::WhileExecuteStatementIsAnswered, CancelAt::WhilePolling)),
    [](const ::testing::TestParamInfo<std::tuple<FerrowTestServer::TransportKind, CancelAt>>& in_info) {
        return std::string(FerrowTestServer::TransportKind::Http == std::get<0>(in_info.param) ? "Http" : "Binary") +
               (CancelAt::WhilePolling == std::get<1>(in_info.param) ? "WhilePolling" : "BeforeTheHandle");
    });

// A cancelling thread that asks again and again while short statements are
// executed and their replies read: it only ever reads a published handle,
// so ThreadSanitizer sees no access of the reply while it is written, and
// every cancel that reaches the server names an operation it knows.
TEST_P(HiveClientServerCancelTest, CancelsBesideExecutionsReadOnlyThePublishedHandle)
{
    ServerOptions options;
    options.transport = GetParam();
    Start(std::move(options));
    Connection().GetSettings().m_useAsyncExec = true;
    std::unique_ptr<DruneTCLIServiceClient> client = NewClient();
    for (int round = 0; round < 40; ++round)
    {
        std::unique_ptr<DruneHS2AutoQueryExecutionContext> context(dynamic_cast<DruneHS2AutoQueryExecutionContext*>(
            client->CreateQueryExecutionContext("SELECT " + std::to_string(round), m_cancel, true, nullptr, nullptr,
                                                nullptr)));
        std::atomic<bool> isDone{false};
        std::string cancelRaised;
        std::thread cancelling([&] {
            while (!isDone)
            {
                const std::string raised = RaisedKey([&] { client->AsyncCancelQuery(*context); });
                cancelRaised = cancelRaised.empty() ? raised : cancelRaised;
            }
        });
        // Finished, or cancelled by a cancel the server took while it ran.
        const std::string executeRaised = RaisedKey([&] { client->Execute(*context); });
        isDone = true;
        cancelling.join();
        EXPECT_EQ("", cancelRaised) << round;
        EXPECT_TRUE(executeRaised.empty() || "DruneTCLIServiceClientStatusError" == executeRaised)
            << round << ": " << executeRaised;
    }
    for (const FerrowTestServer::CallRecord& call : m_server->Calls())
    {
        EXPECT_FALSE("CancelOperation" == call.call && call.session.empty()) << "a cancel named no operation";
    }
}

TEST_F(HiveClientServerThreadsTest, TheHeartbeatEndsAtARunningOperation)
{
    Start(RunningWithEveryPoll(FerrowTestServer::FaultKind::Delay, 0));
    std::unique_ptr<DruneTCLIServiceClient> client = NewClient();
    std::unique_ptr<DruneHS2AutoQueryExecutionContext> context = RunningContext(*client);
    const size_t before = m_server->CallCount("GetOperationStatus");
    Tavro::Drune::DruneFetchHeartbeatHandler handler(*client, 1, context->m_executeResp.operationHandle, m_log);
    handler.SendHeartbeat();
    EXPECT_FALSE(handler.IsActive());
    handler.SendHeartbeat();
    handler.SendHeartbeat();
    EXPECT_EQ(before + 1, m_server->CallCount("GetOperationStatus"));
    handler.Stop();
}

TEST_F(HiveClientServerThreadsTest, AClosedOperationGetsOneHeartbeatAndNoMore)
{
    Start();
    std::unique_ptr<DruneTCLIServiceClient> client = NewClient();
    std::unique_ptr<DruneHS2AutoQueryExecutionContext> context = RunningContext(*client);
    const cli::TOperationHandle handle = context->m_executeResp.operationHandle;
    Tavro::Drune::DruneFetchHeartbeatHandler handler(*client, 1, handle, m_log);
    const size_t before = m_server->CallCount("GetOperationStatus");
    handler.SendHeartbeat();
    EXPECT_TRUE(handler.IsActive()) << "the finished operation is alive";
    cli::TCloseOperationReq request;
    request.operationHandle = handle;
    cli::TCloseOperationResp reply;
    client->GetBackendCxn().CloseOperation(reply, request);
    ASSERT_EQ(cli::TStatusCode::SUCCESS_STATUS, reply.status.statusCode);
    // Closed here: the context must not close it again.
    context->m_hasExecuted = false;
    for (int send = 0; send < 3; ++send)
    {
        handler.SendHeartbeat();
    }
    EXPECT_FALSE(handler.IsActive());
    EXPECT_EQ(before + 2, m_server->CallCount("GetOperationStatus"));
    handler.Stop();
}

TEST_F(HiveClientServerThreadsTest, ALostConnectionIsReplacedUnlessAutoReconnectIsOff)
{
    Start(RunningWithEveryPoll(FerrowTestServer::FaultKind::DropConnection));
    // Refused last: the client then gives its broken connection back.
    for (const bool autoReconnect : {true, false})
    {
        Connection().GetSettings().m_autoReconnect = autoReconnect;
        std::unique_ptr<DruneTCLIServiceClient> client = NewClient();
        std::unique_ptr<DruneHS2AutoQueryExecutionContext> context = RunningContext(*client);
        try
        {
            PollOnce(*client, *context);
            ADD_FAILURE() << "the server dropped no connection";
        }
        catch (apache::thrift::transport::TTransportException& e)
        {
            EXPECT_EQ(autoReconnect ? "" : "DruneAutoReconnectNotAllowedError",
                      RaisedKey([&] { client->Reconnect(e, false); }));
        }
        // The operation goes on and is closed over the new connection.
        context.reset();
    }
    EXPECT_EQ(1u, m_server->CallCount("CloseOperation"));
}

} // namespace
