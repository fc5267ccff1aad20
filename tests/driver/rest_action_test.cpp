// The REST client against real components: the scripted HTTP(S) responder
// (python3's http.server), certificates made with openssl, and tinyproxy
// asking for a user name and password.
#include "driver/HiveClient/RESTAction.h"

#include "ExceptionTesting.h"
#include "responders_testing.h"

#include "DriverSupport/DSSSLSettings.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace FerrowTest;
using Tavro::Drune::RESTAction;
using Tavro::DriverSupport::DSHttpProxySettings;
using Tavro::DriverSupport::DSSSLSettings;
using Tavro::DriverSupport::DSUidPwdSettings;

namespace {

// "Name: value" lines of the request the responder recorded last.
bool HasHeaderLine(const std::string& in_request, const std::string& in_line)
{
    return std::string::npos != ("\n" + in_request).find("\n" + in_line + "\n");
}

std::string FirstLines(const std::string& in_request)
{
    const size_t method = in_request.find('\n');
    const size_t path = in_request.find('\n', method + 1);
    return in_request.substr(0, path);
}

std::string Body(const std::string& in_request)
{
    const size_t end = in_request.find("\n\n");
    return (std::string::npos == end) ? std::string() : in_request.substr(end + 2);
}

DSSSLSettings TrustingTestCa(const std::string& in_caFile)
{
    DSSSLSettings ssl;
    ssl.m_isSSL = true;
    ssl.m_useSystemTrustStore = false;
    ssl.m_trustedCerts = in_caFile;
    return ssl;
}

class RestActionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_responders.reset(new Responders()); }
    static void TearDownTestSuite() { s_responders.reset(); }

    static std::string HttpUrl() { return "http://" + Responders::Endpoint(s_responders->plain); }

    static std::unique_ptr<Responders> s_responders;
};

std::unique_ptr<Responders> RestActionTest::s_responders;

struct RequestCase
{
    const char* name;
    RESTAction::RequestType type;
    const char* parameter;
    const char* requestLine;
    const char* body;
    std::vector<std::string> headers;
};

TEST_F(RestActionTest, RequestsCarryTheirUrlBodyAndTypes)
{
    const RequestCase cases[] = {
        {"GET appends the parameter unencoded", RESTAction::GET, "op=LIST&path=/a/b", "GET\n/v1/dir?op=LIST&path=/a/b", "",
         {"Content-Type: */*"}},
        {"GET without parameter", RESTAction::GET, "", "GET\n/v1/dir", "", {"Content-Type: */*"}},
        {"POST sends it as the body", RESTAction::POST, "k=v", "POST\n/v1/dir", "k=v",
         {"Content-Type: text/plain", "Accept: application/x-protobuf"}},
        {"PUT sends it as the body", RESTAction::PUT, "line1\nline2", "PUT\n/v1/dir", "line1\nline2",
         {"Content-Type: text/plain", "Accept: application/x-protobuf", "Content-Length: 11"}},
        {"PUT of nothing sends an empty body", RESTAction::PUT, "", "PUT\n/v1/dir", "", {"Content-Length: 0"}},
        {"DELETE keeps the parameter out of the URL", RESTAction::DELETE, "op=DELETE", "DELETE\n/v1/dir", "",
         {"Content-Type: */*", "Accept: */*"}},
    };
    s_responders->plain.Reply(200, "{\"ok\":true}");
    RESTAction action(HttpUrl(), "WebHDFS", 10000, false);
    for (const RequestCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        action.SetEndpoint("/v1/dir");
        action.SetParameter(c.parameter);
        std::string body;
        switch (c.type)
        {
        case RESTAction::GET:
            action.Get(body);
            EXPECT_EQ("{\"ok\":true}", body);
            break;
        case RESTAction::POST:
            action.Post(RESTAction::TEXT_PLAIN, RESTAction::PROTOBUF);
            break;
        case RESTAction::PUT:
            action.Put(RESTAction::TEXT_PLAIN, RESTAction::PROTOBUF);
            break;
        case RESTAction::DELETE:
            action.Delete();
            break;
        }
        EXPECT_EQ(200, action.GetResponseCode());
        const std::string request = s_responders->plain.LastRequest();
        EXPECT_EQ(c.requestLine, FirstLines(request));
        EXPECT_EQ(c.body, Body(request));
        for (const std::string& header : c.headers)
        {
            EXPECT_TRUE(HasHeaderLine(request, header)) << header << " in\n" << request;
        }
        if (RESTAction::GET == c.type)
        {
            // An empty accepted type removes the line libcurl would add.
            EXPECT_EQ(std::string::npos, request.find("\nAccept:")) << request;
        }
    }
    // A successful request empties the parameter: the next GET has no query.
    action.SetParameter("once=1");
    std::string body;
    action.Get(body);
    action.Get(body);
    EXPECT_EQ("GET\n/v1/dir", FirstLines(s_responders->plain.LastRequest()));
    // A GET after a DELETE on the same handle is a GET again.
    action.Delete();
    action.Get(body);
    EXPECT_EQ("GET\n/v1/dir", FirstLines(s_responders->plain.LastRequest()));
}

TEST_F(RestActionTest, StatusesOutsideSuccessRaiseWithTheServiceAndTheStatus)
{
    RESTAction action(HttpUrl(), "QLSD", 10000, false);
    action.SetEndpoint("/status/json/");
    s_responders->plain.Reply(404, "not here");
    std::string body;
    action.SetParameter("kept=1");
    EXPECT_EQ("100|DruneRESTErr|QLSD|HTTP status 404", RaisedErrorText([&] { action.Get(body); }));
    EXPECT_EQ(404, action.GetResponseCode());
    // The parameter survives the failure and goes out again.
    s_responders->plain.Reply(200, "{}");
    action.Get(body);
    EXPECT_EQ("GET\n/status/json/?kept=1", FirstLines(s_responders->plain.LastRequest()));
}

TEST_F(RestActionTest, ARedirectNotFollowedSucceedsWithItsLocationKept)
{
    s_responders->plain.Reply(307, "");
    s_responders->plain.ReplyHeaders("Location: http://127.0.0.1:1/next/step?op=CREATE\n");
    RESTAction action(HttpUrl(), "WebHDFS", 10000, false);
    action.SetEndpoint("/v1/file");
    action.SetParameter("data");
    EXPECT_EQ("", RaisedErrorText([&] { action.Put(RESTAction::ALL, RESTAction::ALL); }));
    s_responders->plain.ReplyHeaders("");
    EXPECT_EQ(307, action.GetResponseCode());
    EXPECT_EQ("http://127.0.0.1:1/next/step?op=CREATE", action.GetLocation());
    // SetEndpoint forgets the answer.
    action.SetEndpoint("/v1/other");
    EXPECT_EQ("", action.GetLocation());
    EXPECT_EQ(0, action.GetResponseCode());
}

TEST_F(RestActionTest, EncodeEscapesAllButTheUnreservedCharacters)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a b=c/d", "a%20b%3Dc%2Fd"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"?&%+", "%3F%26%25%2B"},
        {"\xC3\xA9", "%C3%A9"},
        {"", ""},
    };
    RESTAction action("http://127.0.0.1:1", "WebHDFS", 0, false);
    for (const auto& c : cases)
    {
        std::string encoded = "stale";
        action.Encode(c.first, encoded);
        EXPECT_EQ(c.second, encoded) << c.first;
    }
}

TEST_F(RestActionTest, HostNameCheckFollowsTheAllowance)
{
    struct Case
    {
        TokenServer* server;
        bool allowMismatch;
        bool succeeds;
    };
    const Case cases[] = {{&s_responders->https, false, true}, {&s_responders->otherName, false, false}, {&s_responders->otherName, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.server->Port()) + (c.allowMismatch ? " allowed" : " checked"));
        c.server->Reply(200, "{}");
        DSSSLSettings ssl = TrustingTestCa(s_responders->certificates.At("ca.pem"));
        ssl.m_allowHostNameCNMismatch = c.allowMismatch;
        RESTAction action(c.server->Url(""), "QLSD", 10000, false);
        action.ApplySslSettings(ssl);
        action.SetEndpoint("/status/json/");
        std::string body;
        const std::string error = RaisedErrorText([&] { action.Get(body); });
        EXPECT_EQ(c.succeeds, error.empty()) << error;
    }
}

// The proxy, the CA file and the credentials are set again after each
// reset of the handle: without them the request would bypass the proxy,
// fail the certificate check against the system store and reach the server
// without credentials.
TEST_F(RestActionTest, ProxyCaFileAndCredentialsStillApplyAfterSetEndpoint)
{
    TinyProxy proxy("proxyuser", "proxypass");
    DSHttpProxySettings proxySettings;
    proxySettings.m_useProxy = true;
    proxySettings.m_host = "127.0.0.1";
    proxySettings.m_port = static_cast<uint16_t>(proxy.Port());
    proxySettings.m_user = "proxyuser";
    proxySettings.m_password = "proxypass";
    proxySettings.m_proxyAuthType = 1;

    RESTAction action(s_responders->https.Url(""), "QLSD", 10000, false);
    action.ApplyProxySettings(proxySettings);
    action.ApplySslSettings(TrustingTestCa(s_responders->certificates.At("ca.pem")));
    action.ApplyUidPwdSettings(DSUidPwdSettings{"qlsduser", "qlsd pass"});
    for (const char* endpoint : {"/status/json/", "/again/"})
    {
        SCOPED_TRACE(endpoint);
        s_responders->https.Reply(200, "{\"services\":[]}");
        action.SetEndpoint(endpoint);
        std::string body;
        ASSERT_EQ("", RaisedErrorText([&] { action.Get(body); }));
        EXPECT_EQ("{\"services\":[]}", body);
        const std::string request = s_responders->https.LastRequest();
        EXPECT_EQ(std::string("GET\n") + endpoint, FirstLines(request));
        // "qlsduser:qlsd pass" in Base64.
        EXPECT_TRUE(HasHeaderLine(request, "Authorization: Basic cWxzZHVzZXI6cWxzZCBwYXNz")) << request;
    }
    const std::string log = proxy.Log();
    size_t tunnels = 0;
    for (size_t at = log.find("CONNECT"); std::string::npos != at; at = log.find("CONNECT", at + 1))
    {
        ++tunnels;
    }
    EXPECT_LE(2u, tunnels) << log;
}

// A server that accepts the connection and never answers.
class SilentServer
{
public:
    SilentServer() : m_port(FreePort())
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(m_port));
        EXPECT_EQ(0, bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
        EXPECT_EQ(0, listen(m_socket, 4));
        // Should the client wait without limit, the connection is cut after
        // a while, so that the test fails instead of hanging.
        m_cutter = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_done.wait_for(lock, std::chrono::seconds(20), [this] { return m_finished; });
            close(m_socket);
        });
    }

    ~SilentServer()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_cutter.join();
    }

    int Port() const { return m_port; }

private:
    int m_port;
    int m_socket = -1;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_cutter;
};

TEST_F(RestActionTest, TheTimeOutStillAppliesAfterSetEndpoint)
{
    SilentServer silent;
    RESTAction action("http://127.0.0.1:" + std::to_string(silent.Port()), "QLSD", 300, true);
    action.SetEndpoint("/status/json/");
    std::string body;
    const std::string error = RaisedErrorText([&] { action.Get(body); });
    EXPECT_EQ(0u, error.find("100|DruneRESTErr|QLSD|Timeout was reached")) << error;
}

} // namespace
