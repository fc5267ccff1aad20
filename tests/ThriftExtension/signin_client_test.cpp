// The browser sign-in decorator over the driver's HTTP client against the
// test server's HTTP front in sign-in mode (a redirect with Location, then
// the bearer token it issued; 401 once that expires), with an HTTPS sign-in
// page on loopback that the test's browser follows and whose form it posts
// to the listener. Resets and retry waits run on a fake clock.
#include "signin_client_testing.h"

#include <gtest/gtest.h>

using namespace FerrowTest;
using namespace Tavro::ThriftExtension;
using FerrowTestServer::HS2Server;
using FerrowTestServer::HttpAuthKind;
using FerrowTestServer::ServerOptions;
using FerrowTestServer::TransportKind;
using Tavro::Support::LOG_TRACE;

namespace hive = apache::hive::service::cli::thrift;
using apache::thrift::transport::TTransport;

namespace {

class SignInClientTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        s_directory = new TempDirectory("ferrow-signin-");
        CertificateMaker maker(*s_directory);
        EXPECT_TRUE(maker.Issue("localhost", "/CN=localhost", "subjectAltName=DNS:localhost"));
    }
    static void TearDownTestSuite()
    {
        delete s_directory;
        s_directory = nullptr;
    }

    // A sign-in that failed before the browser came leaves the page waiting
    // for its one connection: a connection that closes at once ends it.
    void TearDown() override { ListenerClient(m_page.Port()).Close(); }

    static std::string At(const std::string& in_name) { return *s_directory / in_name; }

    std::string PageUrl() const { return "https://localhost:" + std::to_string(m_page.Port()) + "/signin"; }

    // The page answers one sign-in.
    void ServeOneSignIn()
    {
        m_page.Serve([](SSL* in_ssl) { AnswerOneRequest(in_ssl, &SignInPage); });
    }

    static inline TempDirectory* s_directory = nullptr;
    TlsPeer m_page{At("localhost.pem"), At("localhost.key")};
    TestBrowser m_browser{At("ca.pem")};
};

TEST_F(SignInClientTest, TheWholeSignInThenTheTokenOnEveryCall)
{
    HS2Server server(SignInServer(PageUrl()));
    server.Start();
    TESettings settings = SignInSettings();
    SignInStack stack(server, settings);
    ServeOneSignIn();
    hive::TOpenSessionResp opened;
    const CaughtError error = Caught([&] { stack.client.OpenSession(opened, hive::TOpenSessionReq()); });
    ASSERT_FALSE(error.raised) << error.key << (error.params.empty() ? "" : error.params[0]);
    m_page.Join();
    ASSERT_EQ(hive::TStatusCode::SUCCESS_STATUS, opened.status.statusCode) << opened.status.errorMessage;
    EXPECT_EQ(std::vector<std::string>{}, m_browser.Errors());
    ASSERT_EQ(1u, m_browser.Urls().size());
    const std::string url = m_browser.Urls()[0];
    EXPECT_EQ(0u, url.find(PageUrl() + "?port=")) << url;
    EXPECT_EQ(std::vector<std::string>{"xdg-open"}, m_browser.Programs());

    hive::TGetInfoReq info;
    info.sessionHandle = opened.sessionHandle;
    info.infoType = hive::TGetInfoType::CLI_DBMS_NAME;
    hive::TGetInfoResp answered;
    stack.client.GetInfo(answered, info);
    const auto requests = server.HttpRequests();
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ(302, requests[0].status);
    EXPECT_EQ("", requests[0].Header("authorization"));
    EXPECT_EQ(QueryValue(url, "port"), requests[0].Header("x-hive-token-response-port"));
    for (size_t i = 1; i < requests.size(); ++i)
    {
        EXPECT_TRUE(requests[i].authenticated);
        EXPECT_EQ("Bearer signin-token-1", requests[i].Header("authorization"));
        EXPECT_EQ("", requests[i].Header("x-hive-token-response-port"));
    }
    EXPECT_EQ("signin-token-1", settings.m_accessToken);
    EXPECT_FALSE(settings.m_samlSettings.m_isBrowserAuthNeeded);
    EXPECT_EQ("", settings.m_samlSettings.m_tokenResponsePort);
    // Opened once, then reset after the sign-in.
    EXPECT_EQ(2, stack.counting->opens);
}

TEST_F(SignInClientTest, AnExpiredTokenIsRetriedWithANewSignIn)
{
    HS2Server server(SignInServer(PageUrl(), 1));
    server.Start();
    TESettings settings = SignInSettings();
    settings.m_httpSettings.m_enableHttpApiRetry = true;
    settings.m_httpSettings.m_retriableHttpApiNames = {"GetInfo"};
    settings.m_httpSettings.m_retriableHttpStatusCodes = {401};
    SignInStack stack(server, settings);
    ServeOneSignIn();
    hive::TOpenSessionResp opened;
    stack.client.OpenSession(opened, hive::TOpenSessionReq());
    m_page.Join();
    hive::TGetInfoReq info;
    info.sessionHandle = opened.sessionHandle;
    info.infoType = hive::TGetInfoType::CLI_DBMS_NAME;
    hive::TGetInfoResp answered;
    // What the HTTP retry wrapper does: the call, then ShouldRetry, then the
    // call again.
    const CaughtError expired = Caught([&] { stack.client.GetInfo(answered, info); });
    EXPECT_EQ("TEAuthErrorWithDetails", expired.key);
    EXPECT_TRUE(settings.m_samlSettings.m_isBrowserAuthNeeded);
    unsigned long long remaining = settings.m_httpSettings.m_maxNumHttpApiRtries;
    ASSERT_TRUE(stack.client.ShouldRetry("GetInfo", remaining));
    EXPECT_EQ(2u, remaining);
    EXPECT_EQ(std::vector<int64_t>{1}, stack.clock.sleeps);
    ServeOneSignIn();
    stack.client.GetInfo(answered, info);
    m_page.Join();
    EXPECT_EQ(hive::TStatusCode::SUCCESS_STATUS, answered.status.statusCode) << answered.status.errorMessage;
    EXPECT_EQ("signin-token-2", settings.m_accessToken);
    const auto requests = server.HttpRequests();
    ASSERT_EQ(5u, requests.size());
    EXPECT_EQ(401, requests[2].status);
    EXPECT_EQ(302, requests[3].status);
    EXPECT_EQ("Bearer signin-token-2", requests[4].Header("authorization"));
    EXPECT_EQ(2u, m_browser.Urls().size());
}

TEST_F(SignInClientTest, TheApplicationMayForbidTheBrowser)
{
    HS2Server server(SignInServer(PageUrl()));
    server.Start();
    TESettings settings = SignInSettings();
    settings.m_isDialogAllowed = false;
    SignInStack stack(server, settings);
    hive::TOpenSessionResp opened;
    EXPECT_EQ("TEDriverNoPromptForBrowserFlow",
              Caught([&] { stack.client.OpenSession(opened, hive::TOpenSessionReq()); }).key);
    EXPECT_TRUE(server.HttpRequests().empty());
    EXPECT_TRUE(m_browser.Urls().empty());
    // Unless the connection says to sign in all the same.
    settings.m_samlSettings.m_ignoreDriverNoPrompt = true;
    m_browser.m_failToStart = true;
    EXPECT_EQ("TEWebBrowserFailedToOpen",
              Caught([&] { stack.client.OpenSession(opened, hive::TOpenSessionReq()); }).key);
    EXPECT_EQ(1u, m_browser.Urls().size());
}

TEST_F(SignInClientTest, OnlyASecureSignInAddressGoesToTheBrowser)
{
    struct Case
    {
        std::string location;
        bool allowNonSsl;
        std::string key;
        std::vector<std::string> params;
        size_t browserCalls;
    };
    const Case cases[] = {
        {"", false, "TEWebBrowserFailedToGetURL", {""}, 0},
        {"http://localhost:9/signin", false, "TEWebBrowserUnsafeURLScheme", {"http"}, 0},
        {"file:///etc/passwd", true, "TEWebBrowserUnsafeURLScheme", {"file"}, 0},
        {"javascript:alert(1)", true, "TEWebBrowserUnsafeURLScheme", {""}, 0},
        // Allowed for testing: the browser is started (here it fails to).
        {"http://localhost:9/signin", true, "TEWebBrowserFailedToOpen", {}, 1},
    };
    m_browser.m_failToStart = true;
    size_t calls = 0;
    for (const Case& c : cases)
    {
        HS2Server server(SignInServer(c.location));
        server.Start();
        TESettings settings = SignInSettings();
        settings.m_samlSettings.m_testingAllowNonSsl = c.allowNonSsl;
        SignInStack stack(server, settings);
        hive::TOpenSessionResp opened;
        const CaughtError error = Caught([&] { stack.client.OpenSession(opened, hive::TOpenSessionReq()); });
        EXPECT_EQ(c.key, error.key) << c.location;
        EXPECT_EQ(c.params, error.params) << c.location;
        calls += c.browserCalls;
        EXPECT_EQ(calls, m_browser.Urls().size()) << c.location;
        EXPECT_TRUE(settings.m_samlSettings.m_isBrowserAuthNeeded);
    }
}

TEST_F(SignInClientTest, WithoutResetAfterSignInALoginTimeOutOfZeroLiftsTheListenerLimit)
{
    HS2Server server(SignInServer(PageUrl()));
    server.Start();
    TESettings settings = SignInSettings();
    settings.m_samlSettings.m_resetHttpTransportAfterBrowserAuth = false;
    SignInStack stack(server, settings);
    // Set after the connection opened: only the sign-in applies the rule.
    settings.m_isLoginTimeoutSet = true;
    settings.m_loginTimeout = 0;
    ServeOneSignIn();
    hive::TOpenSessionResp opened;
    stack.client.OpenSession(opened, hive::TOpenSessionReq());
    m_page.Join();
    EXPECT_EQ(hive::TStatusCode::SUCCESS_STATUS, opened.status.statusCode) << opened.status.errorMessage;
    EXPECT_EQ(0, settings.m_samlSettings.m_webServerTimeout);
    EXPECT_EQ(1, stack.counting->opens);
}

// ---- Without sign-in: resets and retry decisions --------------------------

ServerOptions PlainHttpServer()
{
    ServerOptions options;
    options.transport = TransportKind::Http;
    return options;
}

void OpenSession(TETCLIServiceWebBasedAuthClient& io_client)
{
    hive::TOpenSessionResp opened;
    io_client.OpenSession(opened, hive::TOpenSessionReq());
    ASSERT_EQ(hive::TStatusCode::SUCCESS_STATUS, opened.status.statusCode);
}

TEST_F(SignInClientTest, ResetsByIntervalByRequestCountAndOnRequest)
{
    HS2Server server(PlainHttpServer());
    server.Start();
    TESettings settings = HttpSettings();
    SignInStack stack(server, settings);
    auto& http = settings.m_httpSettings;
    // By interval: 24 seconds after the construction do not, 25 after the
    // previous call do.
    stack.clock.now += 24;
    OpenSession(stack.client);
    EXPECT_EQ(1, stack.counting->opens);
    stack.clock.now += 25;
    OpenSession(stack.client);
    EXPECT_EQ(2, stack.counting->opens);
    // By request count: after more than 445 requests.
    http.m_enableHttpConnectionResetWithHttpReqCount = true;
    http.m_numHttpReqsToTriggerHttpCxnReset = 445;
    http.m_httpRequestCount = 445;
    OpenSession(stack.client);
    EXPECT_EQ(2, stack.counting->opens);
    EXPECT_EQ(446u, http.m_httpRequestCount);
    OpenSession(stack.client);
    EXPECT_EQ(3, stack.counting->opens);
    EXPECT_EQ(1u, http.m_httpRequestCount);
    // On request, once.
    http.m_resetCxnWhenRetryOrException = true;
    OpenSession(stack.client);
    EXPECT_EQ(4, stack.counting->opens);
    EXPECT_FALSE(http.m_resetCxnWhenRetryOrException);
    OpenSession(stack.client);
    EXPECT_EQ(4, stack.counting->opens);
    // Not over another transport.
    settings.m_transportMode = TE_TRANSPORT_BINARY;
    http.m_resetCxnWhenRetryOrException = true;
    stack.clock.now += 100;
    OpenSession(stack.client);
    EXPECT_EQ(4, stack.counting->opens);
}

TEST_F(SignInClientTest, ShouldRetryWaitsOneTwoThreeOrTheInterval)
{
    HS2Server server(PlainHttpServer());
    server.Start();
    struct Case
    {
        int64_t interval;
        std::vector<int64_t> sleeps;
    };
    for (const Case& c : {Case{-1, {1, 2, 3}}, Case{5, {5, 5, 5}}})
    {
        TESettings settings = HttpSettings();
        auto& http = settings.m_httpSettings;
        http.m_enableHttpApiRetry = true;
        http.m_retriableHttpApiNames = {"GetInfo"};
        http.m_retriableHttpStatusCodes = {401};
        http.m_httpApiRetryInterval = c.interval;
        http.m_lastHttpStatusCode = Tavro::Support::tavro_wstring("401");
        SignInStack stack(server, settings);
        unsigned long long remaining = http.m_maxNumHttpApiRtries;
        while (stack.client.ShouldRetry("GetInfo", remaining))
        {
        }
        EXPECT_EQ(c.sleeps, stack.clock.sleeps);
        EXPECT_EQ(0u, remaining);
        EXPECT_EQ(4, stack.counting->opens);
        EXPECT_TRUE(AnyLineHolds(stack.log, "The number of attempts to retry the API call GetInfo have exceeded the "
                                            "max retry limit 3."));
    }
}

TEST_F(SignInClientTest, ShouldRetryRefuses)
{
    HS2Server server(PlainHttpServer());
    server.Start();
    struct Case
    {
        std::string name;
        std::string status;
        bool enabled;
        TETransportMode mode;
        std::string line;
    };
    const Case cases[] = {
        {"FetchResults", "401", true, TE_TRANSPORT_HTTP, ""},
        {"GetInfo", "abc", true, TE_TRANSPORT_HTTP,
         "Unable to convert the HTTP status code string abc into a uint16 value. Error detail: "},
        {"GetInfo", "", true, TE_TRANSPORT_HTTP, "Unable to convert the HTTP status code string  into"},
        {"GetInfo", "500", true, TE_TRANSPORT_HTTP,
         "The HTTP status code (500) received is not one of the status codes that allows the failed API call GetInfo "
         "to be retried."},
        {"GetInfo", "401", false, TE_TRANSPORT_HTTP, ""},
        {"GetInfo", "401", true, TE_TRANSPORT_SASL, ""},
    };
    for (const Case& c : cases)
    {
        TESettings settings = HttpSettings();
        auto& http = settings.m_httpSettings;
        http.m_enableHttpApiRetry = c.enabled;
        http.m_retriableHttpApiNames = {"GetInfo"};
        http.m_retriableHttpStatusCodes = {401};
        http.m_lastHttpStatusCode = Tavro::Support::tavro_wstring(c.status);
        SignInStack stack(server, settings);
        settings.m_transportMode = c.mode;
        unsigned long long remaining = 3;
        EXPECT_FALSE(stack.client.ShouldRetry(c.name.c_str(), remaining)) << c.name << c.status;
        EXPECT_EQ(3u, remaining);
        EXPECT_TRUE(stack.clock.sleeps.empty());
        if (!c.line.empty())
        {
            EXPECT_TRUE(AnyLineHolds(stack.log, c.line)) << c.line;
        }
        else
        {
            EXPECT_FALSE(AnyLineHolds(stack.log, "API call")) << c.name << c.status;
        }
    }
}

TEST_F(SignInClientTest, CompileGetQueryIdAndSetClientInfoAreNotPrepared)
{
    HS2Server server(PlainHttpServer());
    server.Start();
    TESettings settings = SignInSettings();
    SignInStack stack(server, settings);
    settings.m_httpSettings.m_resetCxnWhenRetryOrException = true;
    stack.clock.now += 1000;
    const auto ignoringErrors = [](const std::function<void()>& in_call) {
        try
        {
            in_call();
        }
        catch (const std::exception&)
        {
        }
    };
    ignoringErrors([&] {
        hive::TCompileResp answer;
        stack.client.Compile(answer, hive::TCompileReq());
    });
    ignoringErrors([&] {
        hive::TGetQueryIdResp answer;
        stack.client.GetQueryId(answer, hive::TGetQueryIdReq());
    });
    ignoringErrors([&] {
        hive::TSetClientInfoResp answer;
        stack.client.SetClientInfo(answer, hive::TSetClientInfoReq());
    });
    EXPECT_EQ(1, stack.counting->opens);
    EXPECT_TRUE(settings.m_httpSettings.m_resetCxnWhenRetryOrException);
    EXPECT_TRUE(m_browser.Urls().empty());
    EXPECT_EQ("", settings.m_samlSettings.m_tokenResponsePort);
    for (const auto& request : server.HttpRequests())
    {
        EXPECT_EQ("", request.Header("x-hive-token-response-port"));
    }
}

} // namespace
