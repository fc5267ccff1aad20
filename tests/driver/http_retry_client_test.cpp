// HiveServer2 calls over HTTP through the retry client, against the test
// server's HTTP front started in this process on 127.0.0.1 at port 0 (it
// never links the driver's transports): Retry-After waits within their
// budgets on a replaced clock, the answers that end a call, the session
// tag, expired tokens, and the choice of the connection's transport and
// decorator.
#include "hive_client_testing.h"
#include "oauth_testing.h"

#include "driver/HiveClient/DruneHttpCxnChoice.h"
#include "driver/HiveClient/DruneRetryExceptions.h"
#include "driver/HiveClient/DruneTCLIServiceHTTPClient.h"
#include "driver/HiveClient/DruneTETHttpClient.h"
#include "driver/HiveClient/TCLIHTTPServiceTestClient.h"
#include "driver/HiveClient/TETCLIServiceIfTestClient.h"
#include "driver/HiveClient/TETHttpTestClient.h"

#include "ExceptionTesting.h"
#include "ThriftExtension/TEBoundedBinaryProtocol.h"
#include "ThriftExtension/TEEnums.h"
#include "ThriftExtension/TEOAuthTokenExpiredException.h"
#include "ThriftExtension/TETCLIServiceWebBasedAuthClient.h"

#include <TestServer/HS2Server.h>

#include <gtest/gtest.h>

#include <thrift/TApplicationException.h>

using namespace FerrowTest;
using FerrowTestServer::HS2Server;
using FerrowTestServer::HttpReply;
using FerrowTestServer::ServerOptions;
using Tavro::Drune::DruneTCLIServiceHTTPClient;
using Tavro::ThriftExtension::TE_HTTP_RESPONSE_SERVICE_UNAVAILABLE;
using Tavro::ThriftExtension::TE_HTTP_RESPONSE_TOO_MANY_REQUESTS;

namespace cli = apache::hive::service::cli::thrift;

namespace {

::testing::Environment* const s_configuration = ::testing::AddGlobalTestEnvironment(new ProductConfiguration());

// Records the waits instead of sleeping.
class RecordingClock : public Tavro::ThriftExtension::ITESignInClock
{
public:
    int64_t NowSeconds() override { return 1000 + Slept(); }
    void SleepSeconds(int64_t in_seconds) override { m_sleeps.push_back(in_seconds); }

    int64_t Slept() const
    {
        int64_t total = 0;
        for (int64_t one : m_sleeps)
        {
            total += one;
        }
        return total;
    }

    std::vector<int64_t> m_sleeps;
};

HttpReply Throttled(int in_request, int in_status, const std::string& in_retryAfter)
{
    HttpReply reply;
    reply.request = in_request;
    reply.status = in_status;
    reply.reason = (429 == in_status) ? "Too Many Requests" : "Service Unavailable";
    if (!in_retryAfter.empty())
    {
        reply.headers = {{"Retry-After", in_retryAfter}};
    }
    return reply;
}

class HttpRetryClientTest : public ServerConnectionTest
{
public:
    HttpRetryClientTest()
    {
        m_settings.m_host = "127.0.0.1";
        m_settings.m_serverType = 2;
        m_settings.m_transportMode = Tavro::ThriftExtension::TE_TRANSPORT_HTTP;
        m_settings.m_httpPath = "/cliservice";
        m_settings.m_socketTimeout = 30;
    }

    void Start(std::vector<HttpReply> in_replies = {})
    {
        ServerOptions options;
        options.transport = FerrowTestServer::TransportKind::Http;
        options.http.replies = std::move(in_replies);
        m_server = std::make_unique<HS2Server>(std::move(options));
        m_settings.m_port = static_cast<uint16_t>(m_server->Start());
        m_factory = std::make_unique<Tavro::Drune::DruneHiveCxnFactory>(m_settings, m_log, m_credentials,
                                                                        CurrentDatabase());
        m_client = std::make_unique<DruneTCLIServiceHTTPClient>(m_settings, *m_factory, m_log);
        m_client->SetClock(m_clock);
    }

    Tavro::ThriftExtension::TERetryAfterSettings& Group(Tavro::ThriftExtension::TEHTTPResponseType in_type)
    {
        return m_settings.m_httpSettings.m_retryAfterSettings[in_type];
    }

    cli::TOpenSessionResp OpenSession()
    {
        cli::TOpenSessionReq request;
        cli::TOpenSessionResp response;
        m_client->OpenSession(response, request);
        return response;
    }

    cli::TGetInfoResp GetInfo(const cli::TSessionHandle& in_session)
    {
        cli::TGetInfoReq request;
        request.sessionHandle = in_session;
        request.infoType = cli::TGetInfoType::CLI_DBMS_NAME;
        cli::TGetInfoResp response;
        m_client->GetInfo(response, request);
        return response;
    }

    std::unique_ptr<HS2Server> m_server;
    std::unique_ptr<Tavro::Drune::DruneHiveCxnFactory> m_factory;
    std::unique_ptr<DruneTCLIServiceHTTPClient> m_client;
    RecordingClock m_clock;
};

TEST_F(HttpRetryClientTest, ARateLimitedCallWaitsAndSucceeds)
{
    Start({Throttled(1, 429, "2")});
    const cli::TOpenSessionResp response = OpenSession();
    EXPECT_EQ(cli::TStatusCode::SUCCESS_STATUS, response.status.statusCode);
    EXPECT_EQ(std::vector<int64_t>{2}, m_clock.m_sleeps);
    EXPECT_EQ(2u, m_server->HttpRequests().size());
    EXPECT_EQ(1u, m_server->CallCount("OpenSession"));
    EXPECT_EQ(0u, m_client->GetAnswerRecord().m_retryAfterSettings[TE_HTTP_RESPONSE_TOO_MANY_REQUESTS].m_retryElapsed);
}

TEST_F(HttpRetryClientTest, AnswersThatEndTheCall)
{
    struct Case
    {
        const char* name;
        HttpReply reply;
        std::function<void(HttpRetryClientTest&)> configure;
        std::string raised;
        std::vector<int64_t> sleeps;
    };
    const Case cases[] = {
        {"503 until the budget is spent", Throttled(0, 503, "300"), [](HttpRetryClientTest&) {},
         "100|DruneTemporarilyUnavailableRetryAfterTimeoutError|900|Received 503 response", {300, 300, 300}},
        {"503 without the header", Throttled(0, 503, ""), [](HttpRetryClientTest&) {},
         "100|DruneMissingRetryAfterError|503|Unknown", {}},
        {"retrying off", Throttled(0, 429, "1"),
         [](HttpRetryClientTest& io) { io.Group(TE_HTTP_RESPONSE_TOO_MANY_REQUESTS).m_isRetryEnabled = false; },
         "100|DruneDisabledRetryAfterError|RateLimitRetry|429|Unknown", {}},
        // However much the server announces, the wait ends with the budget.
        {"a huge Retry-After under a 2-second budget", Throttled(0, 429, "2147483647"),
         [](HttpRetryClientTest& io) { io.Group(TE_HTTP_RESPONSE_TOO_MANY_REQUESTS).m_retryTimeout = 2; },
         "100|DruneRateLimitRetryAfterTimeoutError|2|Received 429 response", {2}},
    };
    for (const Case& one : cases)
    {
        SCOPED_TRACE(one.name);
        m_clock.m_sleeps.clear();
        one.configure(*this);
        Start({one.reply});
        EXPECT_EQ(one.raised, RaisedErrorText([&] { OpenSession(); }));
        EXPECT_EQ(one.sleeps, m_clock.m_sleeps);
        EXPECT_EQ(0u, m_server->CallCount("OpenSession"));
        m_settings.m_httpSettings = Tavro::ThriftExtension::TEHTTPSettings();
    }
}

TEST_F(HttpRetryClientTest, TheTimeOutErrorIsACommunicationFailure)
{
    Group(TE_HTTP_RESPONSE_SERVICE_UNAVAILABLE).m_retryTimeout = 1;
    Start({Throttled(0, 503, "5")});
    try
    {
        OpenSession();
        FAIL() << "no error";
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        EXPECT_EQ(Tavro::Support::DIAG_COMM_LINK_FAILURE, e.GetStateKey());
    }
    EXPECT_EQ(std::vector<int64_t>{1}, m_clock.m_sleeps);
}

TEST_F(HttpRetryClientTest, TheBudgetIsPerCall)
{
    Group(TE_HTTP_RESPONSE_TOO_MANY_REQUESTS).m_retryTimeout = 3;
    Start({Throttled(1, 429, "2"), Throttled(3, 429, "2")});
    const cli::TOpenSessionResp session = OpenSession();
    EXPECT_EQ(cli::TStatusCode::SUCCESS_STATUS, GetInfo(session.sessionHandle).status.statusCode);
    EXPECT_EQ((std::vector<int64_t>{2, 2}), m_clock.m_sleeps);
}

TEST_F(HttpRetryClientTest, AnUnrelatedApplicationErrorIsAPlainException)
{
    Start();
    FerrowTestServer::FaultRule fault;
    fault.call = "OpenSession";
    fault.kind = FerrowTestServer::FaultKind::ApplicationException;
    fault.message = "the server broke";
    m_server->AddFault(fault);
    try
    {
        OpenSession();
        FAIL() << "no error";
    }
    catch (const apache::thrift::TApplicationException&)
    {
        FAIL() << "the application exception passed through";
    }
    catch (const apache::thrift::TException& e)
    {
        EXPECT_EQ(std::string("the server broke"), e.what());
    }
    EXPECT_TRUE(m_clock.m_sleeps.empty());
}

TEST_F(HttpRetryClientTest, AFetchAfterAWaitSaysSoWithTheWholeResponse)
{
    // Requests: OpenSession, ExecuteStatement, then the fetches.
    Start({Throttled(3, 429, "1")});
    const cli::TOpenSessionResp session = OpenSession();
    cli::TExecuteStatementReq execute;
    execute.sessionHandle = session.sessionHandle;
    execute.statement = "SELECT 7";
    cli::TExecuteStatementResp executed;
    m_client->ExecuteStatement(executed, execute);
    ASSERT_EQ(cli::TStatusCode::SUCCESS_STATUS, executed.status.statusCode);
    cli::TFetchResultsReq fetch;
    fetch.operationHandle = executed.operationHandle;
    fetch.maxRows = 10;
    cli::TFetchResultsResp fetched;
    EXPECT_THROW(m_client->FetchResults(fetched, fetch), Tavro::Drune::DruneRetryOccuredException);
    EXPECT_EQ(cli::TStatusCode::SUCCESS_STATUS, fetched.status.statusCode);
    EXPECT_TRUE(fetched.__isset.results);
    // Without a wait nothing is raised.
    cli::TFetchResultsResp again;
    EXPECT_NO_THROW(m_client->FetchResults(again, fetch));
}

TEST_F(HttpRetryClientTest, TheSessionTagLastsFromOpenSessionToCloseSession)
{
    m_settings.m_httpSettings.m_enableSessionTag = true;
    HttpReply failure;
    failure.request = 5;
    failure.status = 500;
    failure.reason = "Internal Server Error";
    failure.headers = {{"X-ThriftServer-Error-Message", "closing failed"}};
    Start({failure});
    const cli::TOpenSessionResp session = OpenSession();
    GetInfo(session.sessionHandle);
    const std::string tag = m_settings.m_customHttpHeaders[Tavro::ThriftExtension::THRIFT_SESSION_TAG_HEADER];
    EXPECT_EQ(36u, tag.size());
    cli::TCloseSessionReq close;
    close.sessionHandle = session.sessionHandle;
    cli::TCloseSessionResp closed;
    m_client->CloseSession(closed, close);
    EXPECT_EQ(0u, m_settings.m_customHttpHeaders.count(Tavro::ThriftExtension::THRIFT_SESSION_TAG_HEADER));
    const auto requests = m_server->HttpRequests();
    ASSERT_EQ(3u, requests.size());
    for (const auto& request : requests)
    {
        EXPECT_EQ(tag, request.Header("x-thriftserver-session-tag"));
    }
    // A CloseSession that fails removes the tag all the same.
    const cli::TOpenSessionResp second = OpenSession();
    close.sessionHandle = second.sessionHandle;
    EXPECT_THROW(m_client->CloseSession(closed, close), apache::thrift::TException);
    EXPECT_EQ(0u, m_settings.m_customHttpHeaders.count(Tavro::ThriftExtension::THRIFT_SESSION_TAG_HEADER));
}

TEST_F(HttpRetryClientTest, AGivenTokenThatExpiredReachesTheCaller)
{
    m_settings.m_authMech = 11;
    m_settings.m_httpAuthType = Tavro::ThriftExtension::TE_HTTP_AUTH_TOKEN;
    m_settings.m_tokenAuthMode = 0;
    m_settings.m_tokenAuthFlow = 1;
    m_settings.m_oauthSettings.m_accessTokenSettings.m_password = "given-token";
    m_settings.m_oauthSettings.m_tokenRefreshSqlState = Tavro::Support::SQLState("08006");
    Start({FerrowTestServer::TokenExpiredReply(1)});
    try
    {
        OpenSession();
        FAIL() << "no error";
    }
    catch (const Tavro::ThriftExtension::TEOAuthTokenExpiredException& e)
    {
        EXPECT_FALSE(e.IsNewTokenObtained());
        EXPECT_EQ("TEAuthTokenExpired", e.GetMessageKeyOrText().GetAsUTF8());
        EXPECT_EQ(std::string("08006"), e.GetCustomState().c_str());
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        FAIL() << RaisedErrorText([&] { throw e; });
    }
    ASSERT_EQ(1u, m_server->HttpRequests().size());
    EXPECT_EQ("Bearer given-token", m_server->HttpRequests()[0].Header("authorization"));
}

// The client-credentials flow against the scripted HTTPS token server, with
// certificates made by openssl.
class HttpClientCredentialsTest : public HttpRetryClientTest
{
protected:
    HttpClientCredentialsTest() : m_directory("ferrow-http-oauth-"), m_certificates(m_directory)
    {
        m_settings.m_authMech = 11;
        m_settings.m_httpAuthType = Tavro::ThriftExtension::TE_HTTP_AUTH_TOKEN;
        m_settings.m_tokenAuthMode = 0;
        m_settings.m_tokenAuthFlow = 2;
        Tavro::DriverOAuthSupport::OAuthSettings& oauth = m_settings.m_oauthSettings;
        oauth.m_clientCredentials.m_user = "client";
        oauth.m_clientCredentials.m_password = "secret";
        oauth.m_sslSettings.m_isSSL = true;
        oauth.m_sslSettings.m_trustedCerts = m_certificates.At("ca.pem");
        oauth.m_tokenRefreshSqlState = Tavro::Support::SQLState("08006");
    }

    void StartTokenServer()
    {
        ASSERT_TRUE(m_certificates.IsMade());
        m_tokens = std::make_unique<TokenServer>(m_certificates.At("ip.pem"), m_certificates.At("ip.key"));
        m_tokens->Reply(200, "{\"access_token\":\"cc-token\",\"token_type\":\"Bearer\",\"expires_in\":3600}");
        m_settings.m_oauthSettings.m_values[Tavro::Support::tavro_wstring("AuthorizationUrl")] =
            Tavro::Support::tavro_wstring(m_tokens->Url());
    }

    TempDirectory m_directory;
    TestCertificates m_certificates;
    std::unique_ptr<TokenServer> m_tokens;
};

TEST_F(HttpClientCredentialsTest, TheTokenIsFetchedFirstAndAnExpiredOneRepeatsTheCallOnce)
{
    StartTokenServer();
    Start({FerrowTestServer::TokenExpiredReply(1)});
    EXPECT_EQ(cli::TStatusCode::SUCCESS_STATUS, OpenSession().status.statusCode);
    EXPECT_NE(std::string::npos, m_tokens->LastRequest().find("grant_type=client_credentials"));
    const auto requests = m_server->HttpRequests();
    ASSERT_EQ(2u, requests.size());
    for (const auto& request : requests)
    {
        EXPECT_EQ("Bearer cc-token", request.Header("authorization"));
    }
    EXPECT_EQ(1u, m_server->CallCount("OpenSession"));
}

TEST_F(HttpClientCredentialsTest, ASecondExpiryReachesTheCaller)
{
    StartTokenServer();
    Start({FerrowTestServer::TokenExpiredReply(1), FerrowTestServer::TokenExpiredReply(2)});
    try
    {
        OpenSession();
        FAIL() << "no error";
    }
    catch (const Tavro::ThriftExtension::TEOAuthTokenExpiredException& e)
    {
        EXPECT_TRUE(e.IsNewTokenObtained());
    }
    EXPECT_EQ(2u, m_server->HttpRequests().size());
}

TEST(HttpCxnChoice, TheServerTypeAndTheTestSwitchesChooseTheTransportAndTheDecorator)
{
    using Tavro::Drune::DruneHttpDecoratorKind;
    using Tavro::Drune::DruneHttpTransportKind;
    struct Case
    {
        const char* name;
        std::function<void(Tavro::Drune::DruneSettings&)> configure;
        DruneHttpTransportKind transport;
        DruneHttpDecoratorKind decorator;
    };
    const auto browser = [](Tavro::Drune::DruneSettings& io) {
        io.m_httpAuthType = Tavro::ThriftExtension::TE_HTTP_AUTH_TOKEN;
        io.m_tokenAuthMode = 1;
        io.m_tokenAuthFlow = 0;
    };
    const auto responses = [](Tavro::Drune::DruneSettings& io) {
        io.m_errorEmulationSettings.m_enableErrorEmulation = true;
        io.m_errorEmulationSettings.m_httpRespEmulationInfo[1] = Tavro::Drune::DruneHTTPRespEmulationInfo();
    };
    const Case cases[] = {
        {"nothing set", [](Tavro::Drune::DruneSettings&) {}, DruneHttpTransportKind::Standard,
         DruneHttpDecoratorKind::WebBasedAuth},
        {"browser sign-in alone", browser, DruneHttpTransportKind::Standard, DruneHttpDecoratorKind::WebBasedAuth},
        {"DFI wins over response emulation",
         [&](Tavro::Drune::DruneSettings& io) {
             io.m_serverType = 4;
             responses(io);
         },
         DruneHttpTransportKind::Standard, DruneHttpDecoratorKind::OCITokenRefresh},
        {"response emulation", responses, DruneHttpTransportKind::Standard,
         DruneHttpDecoratorKind::ResponseEmulation},
        {"error emulation without responses",
         [](Tavro::Drune::DruneSettings& io) { io.m_errorEmulationSettings.m_enableErrorEmulation = true; },
         DruneHttpTransportKind::Standard, DruneHttpDecoratorKind::WebBasedAuth},
        {"OAuth with the retry emulation test",
         [](Tavro::Drune::DruneSettings& io) {
             io.m_httpAuthType = Tavro::ThriftExtension::TE_HTTP_AUTH_TOKEN;
             io.m_tokenAuthMode = 0;
             io.m_tokenAuthFlow = 2;
             io.m_httpSettings.m_enableHttpApiRetryEmulationTest = true;
         },
         DruneHttpTransportKind::Standard, DruneHttpDecoratorKind::TestClient},
        {"browser sign-in with the idle emulation test",
         [&](Tavro::Drune::DruneSettings& io) {
             browser(io);
             io.m_httpSettings.m_enableHttpApiIdleEmulationTest = true;
         },
         DruneHttpTransportKind::Emulation, DruneHttpDecoratorKind::TestClient},
        {"TLS error emulation",
         [](Tavro::Drune::DruneSettings& io) { io.m_testClientSettings.m_isEnableSslErrorEmulation = true; },
         DruneHttpTransportKind::Standard, DruneHttpDecoratorKind::TestClient},
        {"a test switch outside HTTP",
         [](Tavro::Drune::DruneSettings& io) {
             io.m_testClientSettings.m_isEnableSslErrorEmulation = true;
             io.m_transportMode = Tavro::ThriftExtension::TE_TRANSPORT_BINARY;
         },
         DruneHttpTransportKind::Standard, DruneHttpDecoratorKind::WebBasedAuth},
    };
    for (const Case& one : cases)
    {
        SCOPED_TRACE(one.name);
        Tavro::Support::CriticalSection fetch;
        Tavro::Support::CriticalSection emulation;
        Tavro::Support::CriticalSection cloud;
        Tavro::Drune::DruneSettings settings(&fetch, &emulation, &cloud);
        settings.m_transportMode = Tavro::ThriftExtension::TE_TRANSPORT_HTTP;
        one.configure(settings);
        const Tavro::Drune::DruneHttpCxnChoice choice = Tavro::Drune::ChooseHttpCxn(settings);
        EXPECT_EQ(one.transport, choice.transport);
        EXPECT_EQ(one.decorator, choice.decorator);
    }
}

template <typename Expected>
bool IsA(Tavro::ThriftExtension::TETCLIServiceWebBasedAuthClient* in_client)
{
    return nullptr != dynamic_cast<Expected*>(in_client);
}

// The emulation transport and decorators the choice names are the ones
// built, and a call passes through them to the server and back.
TEST_F(HttpRetryClientTest, TheEmulationClientsTheChoiceNamesCarryTheCalls)
{
    using Tavro::ThriftExtension::TETCLIServiceWebBasedAuthClient;
    struct Case
    {
        const char* name;
        std::function<void(Tavro::Drune::DruneSettings&)> configure;
        std::function<bool(TETCLIServiceWebBasedAuthClient*)> isDecorator;
        bool emulationTransport;
    };
    const auto plainSignIn = [](TETCLIServiceWebBasedAuthClient* in_client) {
        return typeid(TETCLIServiceWebBasedAuthClient) == typeid(*in_client);
    };
    const Case cases[] = {
        {"nothing set", [](Tavro::Drune::DruneSettings&) {}, plainSignIn, false},
        {"response emulation",
         [](Tavro::Drune::DruneSettings& io) {
             io.m_errorEmulationSettings.m_enableErrorEmulation = true;
             io.m_errorEmulationSettings.m_httpRespEmulationInfo[1000] = Tavro::Drune::DruneHTTPRespEmulationInfo();
         },
         IsA<Tavro::Drune::TCLIHTTPServiceTestClient>, false},
        {"TLS error emulation",
         [](Tavro::Drune::DruneSettings& io) { io.m_testClientSettings.m_isEnableSslErrorEmulation = true; },
         IsA<Tavro::Drune::TETCLIServiceIfTestClient>, false},
        {"browser sign-in with the idle emulation test",
         [](Tavro::Drune::DruneSettings& io) {
             io.m_httpAuthType = Tavro::ThriftExtension::TE_HTTP_AUTH_TOKEN;
             io.m_tokenAuthMode = 1;
             io.m_tokenAuthFlow = 0;
             io.m_samlSettings.m_isBrowserAuthNeeded = false;
             io.m_httpSettings.m_enableHttpApiIdleEmulationTest = true;
         },
         IsA<Tavro::Drune::TETCLIServiceIfTestClient>, true},
    };
    Start();
    for (const Case& one : cases)
    {
        SCOPED_TRACE(one.name);
        const Tavro::Drune::DruneSettings saved = m_settings;
        one.configure(m_settings);
        Tavro::ThriftExtension::TEHTTPSettings answers;
        apache::thrift::transport::TSocket* socket = nullptr;
        const size_t before = m_server->CallCount("OpenSession");
        {
            Tavro::Support::AutoPtr<TETCLIServiceWebBasedAuthClient> client(
                m_factory->CreateNonThreadSafeHS2HttpCxn(socket, answers));
            EXPECT_TRUE(one.isDecorator(client.Get()));
            // The reply protocol reads through its read-ahead buffer.
            auto* const readAhead = dynamic_cast<apache::thrift::transport::TEReadAheadTransport*>(
                client->getInputProtocol()->getTransport().get());
            ASSERT_NE(nullptr, readAhead);
            apache::thrift::transport::TTransport* const transport = readAhead->GetInner().get();
            EXPECT_EQ(one.emulationTransport, nullptr != dynamic_cast<Tavro::Drune::TETHttpTestClient*>(transport));
            EXPECT_EQ(!one.emulationTransport, nullptr != dynamic_cast<Tavro::Drune::DruneTETHttpClient*>(transport));
            cli::TOpenSessionReq request;
            cli::TOpenSessionResp response;
            client->OpenSession(response, request);
            EXPECT_EQ(cli::TStatusCode::SUCCESS_STATUS, response.status.statusCode);
            EXPECT_TRUE(response.__isset.sessionHandle);
        }
        EXPECT_EQ(before + 1, m_server->CallCount("OpenSession"));
        m_settings = saved;
    }
}

} // namespace
