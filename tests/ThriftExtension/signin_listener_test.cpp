// The loopback listener of browser sign-in, end to end with socket clients:
// binding, the answer pages byte for byte, the request errors and the
// form fields, and the OCI listener's two requests with the nonce check.
#include "signin_testing.h"

#include "ThriftExtension/TESettings.h"
#include "ThriftExtension/TEUtils.h"
#include "ThriftExtension/WebServer.h"
#include "ThriftExtension/WebServerOCI.h"

#include "Support/CriticalSection.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <thread>

using namespace FerrowTest;
using namespace Tavro::ThriftExtension;
using Tavro::Support::CriticalSection;
using Tavro::Support::LOG_TRACE;

namespace {

const std::string HEADER = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: text/html; charset=utf-8\r\n"
                           "Content-Length: ";
const std::string PAGE_START = "<!DOCTYPE html><html><head><meta charset=\"UTF-8\"/><title>SAML Response "
                               "Received</title></head>";



struct Listener
{
    explicit Listener(int in_timeout, int in_port = 0) : log(LOG_TRACE), server(settings, log, in_timeout, in_port)
    {
        server.Start();
    }

    TESettings settings;
    FakeLogger log;
    WebServer server;
};

CaughtError ErrorOf(const WebServer& in_server)
{
    const Tavro::Support::ErrorException* error = in_server.GetErrorException();
    return Caught([&] {
        if (error != nullptr)
        {
            throw Tavro::Support::ErrorException(*error);
        }
    });
}

TEST(WebServerTest, ASuccessfulFormGetsTheSuccessPageAndEndsTheListener)
{
    Listener listener(20);
    ASSERT_NE(0, listener.server.GetPort());
    ListenerClient client(listener.server.GetPort());
    ASSERT_TRUE(client.Connected());
    client.Send(FormPost("token=a%2Bb%3D&status=true&message="));
    const std::string body = PAGE_START + "<body onload=\"waitAndClose()\">Successfully authenticated. You may "
                                          "close this window.</body><script>  function waitAndClose() {    "
                                          "setTimeout(function() {      window.close()    }, 5000);  "
                                          "}</script></html>";
    EXPECT_EQ(HEADER + std::to_string(body.size()) + "\r\n\r\n" + body, client.ReadAll());
    listener.server.Join();
    EXPECT_EQ("a+b=", listener.server.GetToken());
    EXPECT_EQ("true", listener.server.GetStatus());
    EXPECT_EQ("", listener.server.GetErrorMessage());
    EXPECT_EQ(nullptr, listener.server.GetErrorException());
}

TEST(WebServerTest, TheFailurePageShowsThePostedMessageEscaped)
{
    Listener listener(20);
    ListenerClient client(listener.server.GetPort());
    client.Send(FormPost("status=false&message=%3Cscript%3Ealert(%27x%27)%3C%2Fscript%3E%20%26"));
    const std::string body = PAGE_START + "<body>Authentication failed.&lt;script&gt;alert(&#39;x&#39;)&lt;/script"
                                          "&gt; &amp; You may close this window.</body></html>";
    EXPECT_EQ(HEADER + std::to_string(body.size()) + "\r\n\r\n" + body, client.ReadAnswer());
    listener.server.Interrupt();
    listener.server.Join();
    EXPECT_EQ("<script>alert('x')</script> &", listener.server.GetErrorMessage());
    const CaughtError error = ErrorOf(listener.server);
    EXPECT_EQ("TESSOFailedGetToken", error.key);
    EXPECT_EQ(std::vector<std::string>{""}, error.params);
}

TEST(WebServerTest, AFailureWithoutMessageGetsTheGeneralPage)
{
    Listener listener(20);
    ListenerClient client(listener.server.GetPort());
    client.Send(FormPost("status=false"));
    const std::string answer = client.ReadAnswer();
    EXPECT_EQ(HEADER + "201", HeadOf(answer));
    EXPECT_EQ(PAGE_START + "<body>Authentication failed. Please check server logs for details. You may close this "
                           "window.</body></html>",
              BodyOf(answer));
    EXPECT_EQ(201u, BodyOf(answer).size());
    listener.server.Interrupt();
}

TEST(WebServerTest, ARequestWithoutBodyGetsNoAnswerAndNamesTheConnection)
{
    Listener listener(2);
    ListenerClient client(listener.server.GetPort());
    client.Send("GET / HTTP/1.1\r\nHost: localhost\r\n\r\n");
    // The socket closes when the listener ends, without an answer.
    EXPECT_EQ("", client.ReadAll());
    listener.server.Join();
    const CaughtError error = ErrorOf(listener.server);
    EXPECT_EQ("TESSOFailedGetToken", error.key);
    ASSERT_EQ(1u, error.params.size());
    EXPECT_EQ(0u, error.params[0].find("Error from connection #0: ")) << error.params[0];
}

TEST(WebServerTest, NoConnectionBeforeTheTimeOut)
{
    Listener listener(1);
    listener.server.Join();
    const CaughtError error = ErrorOf(listener.server);
    EXPECT_EQ("TEWebServerNoConnection", error.key);
    EXPECT_EQ(std::vector<std::string>{"1"}, error.params);
}

TEST(WebServerTest, APortInUseFailsAtOnceWithoutBindRetry)
{
    Listener first(20);
    TESettings settings;
    settings.m_isEnableWebServerSocketBindRetry = false;
    FakeLogger log(LOG_TRACE);
    const CaughtError error = Caught([&] { WebServer second(settings, log, 20, first.server.GetPort()); });
    EXPECT_EQ("TEWebServerFailedToStartPortConflicts", error.key);
    EXPECT_EQ(std::vector<std::string>{std::to_string(first.server.GetPort())}, error.params);
}

TEST(WebServerTest, BindRetryTakesThePortOnceItIsFree)
{
    auto first = std::make_unique<Listener>(20);
    const int port = first->server.GetPort();
    TESettings settings;
    settings.m_isEnableWebServerSocketBindRetry = true;
    settings.m_webServerSocketBindRetryInterval = 50;
    FakeLogger log(LOG_TRACE);
    CaughtError error;
    int boundPort = 0;
    std::thread second([&] {
        error = Caught([&] {
            WebServer retried(settings, log, 30, port);
            boundPort = retried.GetPort();
        });
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    first.reset();
    second.join();
    EXPECT_FALSE(error.raised) << error.key;
    EXPECT_EQ(port, boundPort);
}

TEST(WebServerTest, BindRetryGivesUpWithTheTimeOut)
{
    Listener first(20);
    TESettings settings;
    settings.m_isEnableWebServerSocketBindRetry = true;
    FakeLogger log(LOG_TRACE);
    const CaughtError error = Caught([&] { WebServer second(settings, log, 1, first.server.GetPort()); });
    EXPECT_EQ("TEWebServerFailedToStartPortConflicts", error.key);
}

// One connection handler over a socket pair, its peer driven by the test.
struct Connection
{
    explicit Connection(int in_timeout = 5) : log(LOG_TRACE), context(lock)
    {
        socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
        handler = std::make_unique<WebConnection>(log, in_timeout, fds[0], context, interrupted);
    }
    ~Connection()
    {
        handler.reset();
        close(fds[0]);
        close(fds[1]);
    }

    void Send(const std::string& in_bytes) { ASSERT_EQ(ssize_t(in_bytes.size()), send(fds[1], in_bytes.data(), in_bytes.size(), MSG_NOSIGNAL)); }
    // Runs the handler on the bytes sent so far (the peer closes first when
    // asked) and answers its error key ("" when none).
    std::string Run(bool in_closePeer = false)
    {
        if (in_closePeer)
        {
            shutdown(fds[1], SHUT_WR);
        }
        handler->Start();
        handler->Join();
        const Tavro::Support::ErrorException* error = handler->GetErrorException();
        return error ? error->GetMessageKeyOrText().GetAsUTF8() : std::string();
    }

    FakeLogger log;
    CriticalSection lock;
    WebConnectionContext context;
    bool interrupted = false;
    int fds[2] = {-1, -1};
    std::unique_ptr<WebConnection> handler;
};

TEST(WebConnectionTest, RequestErrors)
{
    {
        Connection connection;
        connection.Send("GET / HTTP/1.1\r\nHost: localhost\r\n\r\n");
        EXPECT_EQ("TEWebServerNoContentLength", connection.Run());
    }
    {
        Connection connection;
        connection.Send("POST / HTTP/1.1\r\nContent-Le");
        EXPECT_EQ("TEWebServerSocketError", connection.Run(true));
        const CaughtError error = Caught([&] { throw Tavro::Support::ErrorException(*connection.handler->GetErrorException()); });
        // A closed peer sets no error number: the cause is named, not "0".
        EXPECT_EQ(std::vector<std::string>{"the browser closed the connection before its request was complete"},
                  error.params);
    }
    {
        Connection connection;
        connection.Send("POST / HTTP/1.1\r\nContent-Length: abc\r\n\r\ntoken=t");
        EXPECT_EQ("TEWebServerNoContentLength", connection.Run());
        EXPECT_TRUE(AnyLineHolds(connection.log, "Failed to convert Content-length: abc."));
    }
}

TEST(WebConnectionTest, ABodyBeyondTheFirstBufferIsReadWhole)
{
    Connection connection;
    const std::string token(5000, 'k');
    std::thread peer([&] { connection.Send(FormPost("status=true&token=" + token)); });
    EXPECT_EQ("", connection.Run());
    peer.join();
    EXPECT_EQ(token, connection.context.m_token);
}

TEST(WebConnectionTest, ARequestBeyondOneMebibyteFailsInsteadOfGrowing)
{
    Connection connection(20);
    const std::string body = "token=" + std::string(WebConnection::MAX_BUFFER_SIZE + 10, 'k');
    std::thread peer([&] { connection.Send(FormPost(body)); });
    EXPECT_EQ("TEWebServerHttpBufferFull", connection.Run());
    shutdown(connection.fds[0], SHUT_RDWR);
    peer.join();
    EXPECT_EQ("", connection.context.m_token);
}

TEST(WebConnectionTest, FormFields)
{
    struct Case
    {
        std::string body;
        std::string token;
        std::string status;
        std::string message;
    };
    const Case cases[] = {
        {"token=t%20x&status=true&message=m+n", "t x", "true", "m n"},
        {"&&token=t&&status=true&", "t", "true", ""},
        {"token=a=b&status=true", "", "true", ""},
        {"token&status=&message=x", "", "", "x"},
        {"token=first&token=second&status=true", "second", "true", ""},
    };
    for (const Case& c : cases)
    {
        Connection connection;
        connection.Send(FormPost(c.body));
        EXPECT_EQ("", connection.Run()) << c.body;
        EXPECT_EQ(c.token, connection.context.m_token) << c.body;
        EXPECT_EQ(c.status, connection.context.m_status) << c.body;
        EXPECT_EQ(c.message, connection.context.m_message) << c.body;
    }
}

// ---- The OCI listener on its fixed port ---------------------------------

const int OCI_PORT = 8181;

struct OciListener
{
    explicit OciListener(int in_timeout) : log(LOG_TRACE), server(settings, log, in_timeout, OCI_PORT)
    {
        server.ExpectNonce("n-1");
        server.Start();
    }

    TESettings settings;
    FakeLogger log;
    WebServerOCI server;
};

std::string TokenRequest(const std::string& in_query)
{
    return "GET /token?" + in_query + " HTTP/1.1\r\nHost: localhost:8181\r\n\r\n";
}

TEST(WebServerOCITest, TheRootGetsTheScriptAndTheTokenRequestEndsTheListener)
{
    OciListener listener(20);
    ListenerClient root(OCI_PORT);
    root.Send("GET / HTTP/1.1\r\nHost: localhost:8181\r\n\r\n");
    const std::string page = root.ReadAnswer();
    EXPECT_EQ("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 522", HeadOf(page));
    EXPECT_EQ(522u, BodyOf(page).size());
    EXPECT_EQ(0u, BodyOf(page).find("<script type='text/javascript'>\r\n    hash = window.location.hash\r\n"));
    const std::string session = Jwt("{\"exp\":1700000000}");
    ListenerClient script(OCI_PORT);
    script.Send(TokenRequest("security_token=" + session + "&id_token=" + Jwt("{\"nonce\":\"n-1\"}")));
    listener.server.Join();
    EXPECT_EQ("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 0\r\n\r\n",
              root.ReadAnswer());
    EXPECT_EQ(session, listener.server.GetToken());
    auto* context = static_cast<WebConnectionContextOCI*>(listener.server.GetWebConnectionContext());
    EXPECT_EQ(1700000000, context->m_tokenExpiry);
    EXPECT_EQ(nullptr, listener.server.GetErrorException());
}

TEST(WebServerOCITest, ForgedOrMissingIdTokensAreRefusedAndTheListenerWaits)
{
    OciListener listener(3);
    const std::string session = Jwt("{\"exp\":1700000000}");
    const std::string forged[] = {
        TokenRequest("security_token=" + session + "&id_token=" + Jwt("{\"nonce\":\"other\"}")),
        TokenRequest("security_token=" + session),
        TokenRequest("security_token=" + session + "&id_token=" + Jwt("not json")),
    };
    for (const std::string& request : forged)
    {
        ListenerClient client(OCI_PORT);
        client.Send(request);
    }
    ListenerClient icon(OCI_PORT);
    icon.Send("GET /favicon.ico HTTP/1.1\r\n\r\n");
    // No answer to any of them.
    EXPECT_EQ("", icon.ReadAll());
    listener.server.Join();
    EXPECT_EQ("", listener.server.GetToken());
    const CaughtError error = ErrorOf(listener.server);
    EXPECT_EQ("TESSOFailedGetToken", error.key);
    ASSERT_EQ(1u, error.params.size());
    for (const char* part : {"Error from connection #0: ", "Error from connection #1: ", "Error from connection #2: "})
    {
        EXPECT_NE(std::string::npos, error.params[0].find(part)) << error.params[0];
    }
    EXPECT_EQ(std::string::npos, error.params[0].find("#3")) << error.params[0];
}

TEST(WebServerOCITest, ATokenRequestWithoutSecurityTokenIsLoggedMasked)
{
    OciListener listener(20);
    ListenerClient client(OCI_PORT);
    client.Send(TokenRequest("id_token=" + Jwt("{\"nonce\":\"n-1\"}") + "&state=secret"));
    // A token ends the listener, and with it connections still being read:
    // the refused request is handled first.
    ASSERT_TRUE(listener.log.AwaitLineHolding("Cannot retrieve token in the header", 30));
    ListenerClient good(OCI_PORT);
    good.Send(TokenRequest("id_token=" + Jwt("{\"nonce\":\"n-1\"}") + "&security_token=" + Jwt("{\"exp\":5}")));
    listener.server.Join();
    EXPECT_EQ(Jwt("{\"exp\":5}"), listener.server.GetToken());
    EXPECT_TRUE(AnyLineHolds(listener.log, "Cannot retrieve token in the header: GET /token?id_token=***&state=*** "
                                           "HTTP/1.1"));
    EXPECT_FALSE(AnyLineHolds(listener.log, "secret"));
}

} // namespace
