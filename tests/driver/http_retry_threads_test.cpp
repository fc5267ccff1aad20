// Two HTTP connections of one ODBC connection, each on its own thread, both
// told to come back later at once: each waits as its own answer said and
// succeeds, since each keeps its own record of the last answer (run under
// ThreadSanitizer too).
#include "hive_client_testing.h"

#include "driver/HiveClient/DruneTCLIServiceHTTPClient.h"

#include "ThriftExtension/TETCLIServiceWebBasedAuthClient.h"

#include <TestServer/HS2Server.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace FerrowTest;
using FerrowTestServer::HS2Server;
using FerrowTestServer::HttpReply;
using Tavro::Drune::DruneTCLIServiceHTTPClient;

namespace cli = apache::hive::service::cli::thrift;

namespace {

::testing::Environment* const s_configuration = ::testing::AddGlobalTestEnvironment(new ProductConfiguration());

// Both connections' waits meet here: neither repeats its call before the
// other's first answer arrived, so that both first requests are throttled.
class Meeting
{
public:
    void Arrive()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_arrived;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_arrived >= 2; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_arrived = 0;
};

class CountingClock : public Tavro::ThriftExtension::ITESignInClock
{
public:
    explicit CountingClock(Meeting& io_meeting) : m_meeting(io_meeting) {}
    int64_t NowSeconds() override { return 1000; }
    void SleepSeconds(int64_t in_seconds) override
    {
        m_slept += in_seconds;
        m_meeting.Arrive();
    }
    int64_t m_slept = 0;

private:
    Meeting& m_meeting;
};

class HttpRetryThreadsTest : public ServerConnectionTest
{
};

TEST_F(HttpRetryThreadsTest, TwoStatementsThrottledAtOnceEachWaitAndSucceed)
{
    // Opening the connections sends nothing: requests 1 and 2 are the first
    // calls of the two threads, in whichever order they arrive, and both
    // are throttled.
    FerrowTestServer::ServerOptions options;
    options.transport = FerrowTestServer::TransportKind::Http;
    for (int request : {1, 2})
    {
        HttpReply reply;
        reply.request = request;
        reply.status = 429;
        reply.reason = "Too Many Requests";
        reply.headers = {{"Retry-After", "4"}};
        options.http.replies.push_back(reply);
    }
    HS2Server server(options);
    m_settings.m_host = "127.0.0.1";
    m_settings.m_port = static_cast<uint16_t>(server.Start());
    m_settings.m_serverType = 2;
    m_settings.m_transportMode = Tavro::ThriftExtension::TE_TRANSPORT_HTTP;
    m_settings.m_httpPath = "/cliservice";
    m_settings.m_socketTimeout = 30;
    Tavro::Drune::DruneHiveCxnFactory factory(m_settings, m_log, m_credentials, CurrentDatabase());
    DruneTCLIServiceHTTPClient first(m_settings, factory, m_log);
    DruneTCLIServiceHTTPClient second(m_settings, factory, m_log);
    Meeting meeting;
    CountingClock firstClock(meeting);
    CountingClock secondClock(meeting);
    first.SetClock(firstClock);
    second.SetClock(secondClock);
    first.EnsureInnerClient();
    second.EnsureInnerClient();
    cli::TOpenSessionResp firstResponse;
    cli::TOpenSessionResp secondResponse;
    std::thread one([&] { first.OpenSession(firstResponse, cli::TOpenSessionReq()); });
    std::thread two([&] { second.OpenSession(secondResponse, cli::TOpenSessionReq()); });
    one.join();
    two.join();
    EXPECT_EQ(cli::TStatusCode::SUCCESS_STATUS, firstResponse.status.statusCode);
    EXPECT_EQ(cli::TStatusCode::SUCCESS_STATUS, secondResponse.status.statusCode);
    EXPECT_EQ(4, firstClock.m_slept);
    EXPECT_EQ(4, secondClock.m_slept);
    EXPECT_EQ(2u, server.CallCount("OpenSession"));
}

} // namespace
