// The thread-safe client over an inner client that records its calls: the
// calls never overlap, a throwing call leaves the mutex free, and the log
// lines written at each level.
#include "driver/HiveClient/DruneTCLIServiceThreadSafeClient.h"
#include "driver/HiveClient/TETCLIServiceUtils.h"

#include "driver/Core/DruneSettings.h"

#include "ExceptionTesting.h"
#include "FakeLogger.h"

#include "Support/CriticalSection.h"

#include <thrift/transport/TSocket.h>
#include <thrift/transport/TTransportException.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace cli = apache::hive::service::cli::thrift;
using FerrowTest::FakeLogger;
using Tavro::Drune::DruneSettings;
using Tavro::Drune::DruneTCLIServiceThreadSafeClient;
using Tavro::Support::LogLevel;

// Counts calls in flight and remembers the most seen at once; replies with
// canned handles and can be told to throw.
class RecordingClient : public cli::TCLIServiceNull
{
public:
    std::atomic<int> m_inFlight{0};
    std::atomic<int> m_maxInFlight{0};
    std::atomic<int> m_calls{0};
    bool m_throw = false;
    cli::TProtocolVersion::type m_serverProtocol = cli::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V1;
    cli::TOperationHandle m_handle;

    void OpenSession(cli::TOpenSessionResp& out_response, const cli::TOpenSessionReq&) override
    {
        Enter();
        out_response.serverProtocolVersion = m_serverProtocol;
        out_response.sessionHandle.sessionId.guid = std::string("\x01\xab", 2);
        Leave();
    }

    void ExecuteStatement(cli::TExecuteStatementResp& out_response, const cli::TExecuteStatementReq&) override
    {
        Enter();
        out_response.operationHandle = m_handle;
        Leave();
    }

    void GetTypeInfo(cli::TGetTypeInfoResp& out_response, const cli::TGetTypeInfoReq&) override
    {
        Enter();
        out_response.operationHandle = m_handle;
        Leave();
    }

    void GetTableTypes(cli::TGetTableTypesResp& out_response, const cli::TGetTableTypesReq&) override
    {
        Enter();
        out_response.operationHandle = m_handle;
        Leave();
    }

    void GetOperationStatus(cli::TGetOperationStatusResp&, const cli::TGetOperationStatusReq&) override
    {
        Enter();
        Leave();
    }

    void GetLog(cli::TGetLogResp&, const cli::TGetLogReq&) override { ++m_calls; }

private:
    void Enter()
    {
        ++m_calls;
        const int now = ++m_inFlight;
        int seen = m_maxInFlight.load();
        while ((now > seen) && !m_maxInFlight.compare_exchange_weak(seen, now))
        {
        }
        // Give another thread the chance to overlap, were the lock missing.
        std::this_thread::yield();
        if (m_throw)
        {
            --m_inFlight;
            throw apache::thrift::transport::TTransportException("server gone");
        }
    }

    void Leave() { --m_inFlight; }
};

class ThreadSafeClientTest : public ::testing::Test
{
protected:
    void Build(LogLevel in_level, apache::thrift::transport::TSocket* in_socket = nullptr)
    {
        m_client.reset();
        m_log.reset(new FakeLogger(in_level));
        m_inner = new RecordingClient();
        m_client.reset(new DruneTCLIServiceThreadSafeClient(m_inner, m_settings, m_log.get(), in_socket));
    }

    // The texts of the records of one operation (LogDebug, LogTrace ...).
    std::vector<std::string> Texts(const std::string& in_operation) const
    {
        std::vector<std::string> texts;
        for (const FakeLogger::Record& record : m_log->Records())
        {
            if (record.operation == in_operation)
            {
                texts.push_back(record.text);
            }
        }
        return texts;
    }

    bool Logged(const std::string& in_text) const
    {
        const std::vector<std::string> texts = Texts("LogDebug");
        return std::find(texts.begin(), texts.end(), in_text) != texts.end();
    }

    Tavro::Support::CriticalSection m_fetch;
    Tavro::Support::CriticalSection m_emulation;
    Tavro::Support::CriticalSection m_cloudFetch;
    DruneSettings m_settings{&m_fetch, &m_emulation, &m_cloudFetch};
    std::unique_ptr<FakeLogger> m_log;
    RecordingClient* m_inner = nullptr;
    std::unique_ptr<DruneTCLIServiceThreadSafeClient> m_client;
};

TEST_F(ThreadSafeClientTest, CallsFromManyThreadsNeverOverlap)
{
    Build(Tavro::Support::LOG_INFO);
    const int threadCount = 8;
    const int callsPerThread = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
    {
        threads.emplace_back([this, t]() {
            for (int i = 0; i < callsPerThread; ++i)
            {
                if (0 == (t % 2))
                {
                    cli::TGetOperationStatusResp response;
                    m_client->GetOperationStatus(response, cli::TGetOperationStatusReq());
                }
                else
                {
                    cli::TExecuteStatementResp response;
                    m_client->ExecuteStatement(response, cli::TExecuteStatementReq());
                }
            }
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(threadCount * callsPerThread, m_inner->m_calls.load());
    EXPECT_EQ(1, m_inner->m_maxInFlight.load());
}

TEST_F(ThreadSafeClientTest, ThrowingCallWritesLeaveLineAndFreesTheMutex)
{
    Build(Tavro::Support::LOG_TRACE);
    m_inner->m_throw = true;
    cli::TExecuteStatementResp response;
    EXPECT_THROW(m_client->ExecuteStatement(response, cli::TExecuteStatementReq()),
                 apache::thrift::transport::TTransportException);
    const std::vector<std::string> traces = Texts("LogTrace");
    ASSERT_EQ(2u, traces.size());
    EXPECT_EQ("+++++ profile enter +++++", traces[0]);
    EXPECT_EQ("+++++ profile leave +++++", traces[1]);
    // No handle is logged for a call that failed.
    EXPECT_FALSE(Logged("hasResultSet=false"));

    // Another thread gets the lock, and the connection, out of step after
    // the failed call, refuses the call without sending it.
    m_inner->m_throw = false;
    EXPECT_TRUE(m_client->IsOutOfStep());
    bool isRefused = false;
    std::thread other([this, &isRefused]() {
        cli::TGetOperationStatusResp status;
        try
        {
            m_client->GetOperationStatus(status, cli::TGetOperationStatusReq());
        }
        catch (const apache::thrift::transport::TTransportException&)
        {
            isRefused = true;
        }
    });
    other.join();
    EXPECT_TRUE(isRefused);
    EXPECT_EQ(1, m_inner->m_calls.load());
}

TEST_F(ThreadSafeClientTest, BelowDebugNoRequestResponseOrHandleLines)
{
    Build(Tavro::Support::LOG_INFO);
    cli::TOpenSessionResp session;
    m_client->OpenSession(session, cli::TOpenSessionReq());
    cli::TExecuteStatementReq request;
    request.statement = "SELECT 1";
    cli::TExecuteStatementResp response;
    m_client->ExecuteStatement(response, request);
    EXPECT_TRUE(Texts("LogDebug").empty());
    EXPECT_TRUE(Texts("LogFunctionEntrance").empty());
    // The profile lines are the logger's to drop.
    EXPECT_EQ(4u, Texts("LogTrace").size());
}

TEST_F(ThreadSafeClientTest, DebugLinesOfAStatement)
{
    Build(Tavro::Support::LOG_DEBUG);
    m_inner->m_handle.operationId.guid = std::string("\x00\xff\x10", 3);
    m_inner->m_handle.operationType = cli::TOperationType::EXECUTE_STATEMENT;
    m_inner->m_handle.hasResultSet = true;
    m_inner->m_handle.__set_modifiedRowCount(42.0);
    cli::TExecuteStatementReq request;
    request.sessionHandle.sessionId.guid = std::string("\x0a\x0b", 2);
    request.statement = "SELECT secretless FROM t";
    request.runAsync = true;
    cli::TExecuteStatementResp response;
    m_client->ExecuteStatement(response, request);

    const std::vector<std::string> expected = {
        "TExecuteStatementReq\n    sessionHandle.sessionId.guid = 0a0b\n    statement = SELECT secretless FROM t\n"
        "    runAsync = true",
        "__isset.modifiedRowCount=true", "hasResultSet=true", "modifiedRowCount=42", "guid=00ff10",
        "operationType=EXECUTE_STATEMENT"};
    EXPECT_EQ(expected, Texts("LogDebug"));
}

TEST_F(ThreadSafeClientTest, OpenSessionLinesAndCookieReload)
{
    Build(Tavro::Support::LOG_DEBUG);
    m_settings.m_httpAuthCookies = "kept";
    m_settings.m_httpSettings.m_httpCookies["stale"];
    m_inner->m_serverProtocol = static_cast<cli::TProtocolVersion::type>(42241);
    cli::TOpenSessionReq request;
    request.client_protocol = cli::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V1;
    cli::TOpenSessionResp response;
    m_client->OpenSession(response, request);

    EXPECT_EQ(1u, m_settings.m_httpSettings.m_httpCookies.size());
    EXPECT_EQ(1u, m_settings.m_httpSettings.m_httpCookies.count("kept"));
    const std::vector<std::string> expected = {
        "TOpenSessionReq\n    client_protocol = HIVE_CLI_SERVICE_PROTOCOL_V1",
        "Reinitialized cookies cache in connection settings.",
        "TOpenSessionResp\n    serverProtocolVersion = HIVE_CLI_SERVICE_PROTOCOL_V42242\n"
        "    sessionHandle.sessionId.guid = 01ab"};
    EXPECT_EQ(expected, Texts("LogDebug"));
}

TEST_F(ThreadSafeClientTest, HandleLinesOnlyForCallsThatReturnAnOperation)
{
    Build(Tavro::Support::LOG_DEBUG);
    m_inner->m_handle.operationType = static_cast<cli::TOperationType::type>(977);
    cli::TGetTypeInfoResp typeInfo;
    m_client->GetTypeInfo(typeInfo, cli::TGetTypeInfoReq());
    EXPECT_TRUE(Texts("LogDebug").empty());

    cli::TGetTableTypesResp tableTypes;
    m_client->GetTableTypes(tableTypes, cli::TGetTableTypesReq());
    const std::vector<std::string> expected = {"__isset.modifiedRowCount=false", "hasResultSet=false", "guid=",
                                               "operationType=Unknown Type"};
    EXPECT_EQ(expected, Texts("LogDebug"));
}

TEST_F(ThreadSafeClientTest, UnofferedCallsRaiseAndSendNothing)
{
    Build(Tavro::Support::LOG_INFO);
    cli::TGetLogResp log;
    EXPECT_EQ("100|DruneUnsupportedThriftAPICall|GetLog",
              FerrowTest::RaisedErrorText([&]() { m_client->GetLog(log, cli::TGetLogReq()); }));
    cli::TCloseImpalaOperationResp impala;
    EXPECT_EQ("100|DruneUnsupportedThriftAPICall|CloseImpalaOperation",
              FerrowTest::RaisedErrorText(
                  [&]() { m_client->CloseImpalaOperation(impala, cli::TCloseImpalaOperationReq()); }));
    EXPECT_EQ(0, m_inner->m_calls.load());
    EXPECT_TRUE(Texts("LogTrace").empty());
}

TEST_F(ThreadSafeClientTest, SocketSlotHoldsTheGivenSocket)
{
    apache::thrift::transport::TSocket socket("127.0.0.1", 1);
    Build(Tavro::Support::LOG_INFO, &socket);
    EXPECT_EQ(&socket, m_client->GetTSocketPtrRef());
    Build(Tavro::Support::LOG_INFO);
    EXPECT_EQ(nullptr, m_client->GetTSocketPtrRef());
}

TEST(ThreadSafeClientLifetime, NullInnerClientIsHarmless)
{
    Tavro::Support::CriticalSection fetch;
    Tavro::Support::CriticalSection emulation;
    Tavro::Support::CriticalSection cloudFetch;
    DruneSettings settings(&fetch, &emulation, &cloudFetch);
    FakeLogger log(Tavro::Support::LOG_TRACE);
    {
        DruneTCLIServiceThreadSafeClient client(nullptr, settings, &log, nullptr);
    }
    std::vector<std::string> entries;
    for (const FakeLogger::Record& record : log.Records())
    {
        entries.push_back(record.where);
    }
    const std::vector<std::string> expected = {
        "Tavro::FerrowODBC|FOTCLIServiceThreadSafeClient|FOTCLIServiceThreadSafeClient",
        "Tavro::FerrowODBC|FOTCLIServiceThreadSafeClient|~FOTCLIServiceThreadSafeClient",
        "Tavro::FerrowODBC|DruneTCLIServiceIf|~DruneTCLIServiceIf"};
    EXPECT_EQ(expected, entries);
}

TEST(LogTOperationHandle, NothingBelowDebug)
{
    FakeLogger log(Tavro::Support::LOG_INFO);
    cli::TOperationHandle handle;
    handle.__set_modifiedRowCount(3.0);
    Tavro::ThriftExtension::LogTOperationHandle(handle, log);
    EXPECT_TRUE(log.Records().empty());
}

} // namespace
