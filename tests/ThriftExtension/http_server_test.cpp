// End to end: the generated client over the driver's HTTP client against
// the project's test server over HTTP and HTTPS, directly and through
// tinyproxy, with the server checking the credentials (Basic, Bearer, OCI
// signatures) and its scripted replies driving the client's hooks.
#include "https_testing.h"

#include "ThriftExtension/TEHttpProxySslSocket.h"
#include "ThriftExtension/TEUtils.h"

#include <TestServer/HS2Server.h>
#include <thrift-generated/TCLIService.h>
#include <thrift/protocol/TBinaryProtocol.h>

#include <openssl/pem.h>

#include <gtest/gtest.h>

#include <cstdio>

using namespace FerrowTest;
using namespace Tavro::ThriftExtension;
using FerrowTestServer::HS2Server;
using FerrowTestServer::HttpAuthKind;
using FerrowTestServer::HttpReply;
using FerrowTestServer::ServerOptions;
using FerrowTestServer::TransportKind;

namespace hive = apache::hive::service::cli::thrift;

namespace {

const std::string UNRECOGNIZED = "transport: Bad Status: Unrecognized response with no error message header. "
                                 "Status code: ";

// By default nobody has to sign in and no reply is scripted. The HTTPS fixture starts from these
// options too and then replaces the transport.
ServerOptions HttpServerOptions(HttpAuthKind in_auth = HttpAuthKind::None, std::vector<HttpReply> in_replies = {})
{
    ServerOptions options;
    options.transport = TransportKind::Http;
    options.http.auth = in_auth;
    options.http.replies = std::move(in_replies);
    return options;
}

// The generated client over the driver's HTTP client. The settings are the
// caller's: the HTTP client keeps them by reference.
struct HiveOverHttp
{
    // Only builds the chain of client, binary protocol, HTTP client and socket; OpenSession opens
    // it.
    HiveOverHttp(std::shared_ptr<apache::thrift::transport::TTransport> in_socket, const std::string& in_host,
                 int in_port, TESettings& io_settings)
        : http(std::make_shared<RecordingHttpClient>(in_socket, in_host, std::to_string(in_port), io_settings, nullptr,
                                                     nullptr)),
          client(std::make_shared<apache::thrift::protocol::TBinaryProtocol>(http))
    {
    }

    // "" when the session opened, else what failed.
    std::string OpenSession()
    {
        hive::TOpenSessionResp reply;
        const std::string error = Describe([&] {
            // Also runs on repeated calls, so several sessions can be opened in turn over one
            // object.
            http->open();
            client.OpenSession(reply, hive::TOpenSessionReq());
        });
        // A call can fail in two ways: an exception, caught by Describe, or a reply whose status
        // is not success. Without this check the second would look like an opened session.
        if (error.empty() && reply.status.statusCode != hive::TStatusCode::SUCCESS_STATUS)
        {
            return "status " + std::to_string(reply.status.statusCode);
        }
        session = reply.sessionHandle;
        return error;
    }

    // Shared with the protocol under the generated client, so tests can read the recorded hooks or
    // close the connection while the client goes on using it. Must stay before client, which is
    // initialized from it.
    std::shared_ptr<RecordingHttpClient> http;
    hive::TCLIServiceClient client;
    hive::TSessionHandle session;
};

struct PlainHive : HiveOverHttp
{
    PlainHive(const HS2Server& in_server, TESettings& io_settings)
        : HiveOverHttp(LoopbackSocket(in_server.Port()), "127.0.0.1", in_server.Port(), io_settings)
    {
    }
};

// A server that takes "user" with the password.
ServerOptions BasicServer(const std::string& in_password)
{
    // BasicSettings signs in only when in_password is "pw"; another value makes the server refuse
    // it.
    ServerOptions options = HttpServerOptions(HttpAuthKind::Basic);
    options.http.user = "user";
    options.http.password = in_password;
    return options;
}

// "user" with the password "pw".
TESettings BasicSettings()
{
    TESettings settings = PlainSettings();
    settings.m_httpAuthType = TE_HTTP_AUTH_BASIC;
    settings.m_basicAuthCredentials = "dXNlcjpwdw==";
    return settings;
}

// Each step feeds the next: the session handle goes into the statement, its operation handle into
// the fetch. All three calls use the connection opened by OpenSession.
TEST(HttpEndToEnd, AStatementRunsOverOneConnectionWithBasicCredentials)
{
    HS2Server server(BasicServer("pw"));
    server.Start();
    TESettings settings = BasicSettings();
    settings.m_customHttpHeaders["X-Tenant"] = "t1";
    PlainHive hive(server, settings);
    ASSERT_EQ("", hive.OpenSession());
    hive::TExecuteStatementReq execute;
    execute.sessionHandle = hive.session;
    execute.statement = "SELECT 41 + 1";
    hive::TExecuteStatementResp executed;
    hive.client.ExecuteStatement(executed, execute);
    ASSERT_EQ(hive::TStatusCode::SUCCESS_STATUS, executed.status.statusCode) << executed.status.errorMessage;
    hive::TFetchResultsReq fetch;
    fetch.operationHandle = executed.operationHandle;
    fetch.maxRows = 10;
    hive::TFetchResultsResp fetched;
    hive.client.FetchResults(fetched, fetch);
    ASSERT_EQ(1u, fetched.results.columns.size());
    // The sum is read from the 32-bit integer column: one row, 41 + 1 = 42.
    EXPECT_EQ(std::vector<int32_t>{42}, fetched.results.columns[0].i32Val.values);
    const auto requests = server.HttpRequests();
    ASSERT_EQ(3u, requests.size());
    for (const auto& request : requests)
    {
        EXPECT_TRUE(request.authenticated);
        EXPECT_EQ("user", request.principal);
        EXPECT_EQ("/cliservice", request.target);
        EXPECT_EQ("t1", request.Header("x-tenant"));
        EXPECT_EQ("application/x-thrift", request.Header("content-type"));
    }
}

TEST(HttpEndToEnd, WrongBasicCredentialsAreRefusedBeforeTheCall)
{
    HS2Server server(BasicServer("other"));
    server.Start();
    TESettings settings = BasicSettings();
    PlainHive hive(server, settings);
    EXPECT_EQ("TEAuthErrorWithDetails(The server refused the sign-in with HTTP status 401 (Unauthorized): "
        "check the user name and password (UID and PWD).)",
              hive.OpenSession());
    EXPECT_EQ(0u, server.CallCount("OpenSession"));
}

// The client refreshes its token before each request (the test hook sets
// "refreshed-token"); once the server says it expired the hook hears it.
TEST(HttpEndToEnd, ABearerTokenIsCheckedAndItsExpiryReachesTheHook)
{
    // The scripted expiry answers the second request, so the first session opens normally.
    ServerOptions options = HttpServerOptions(HttpAuthKind::Bearer, {FerrowTestServer::TokenExpiredReply(2)});
    options.http.bearerToken = "refreshed-token";
    HS2Server server(options);
    server.Start();
    TESettings settings = PlainSettings();
    settings.m_httpAuthType = TE_HTTP_AUTH_TOKEN;
    PlainHive hive(server, settings);
    ASSERT_EQ("", hive.OpenSession());
    EXPECT_EQ(std::vector<std::string>{"CheckOAuthAccessToken"}, hive.http->hooks);
    EXPECT_NE("", hive.OpenSession());
    // One token check for each of the two requests, then the expiry at index 2.
    ASSERT_EQ(3u, hive.http->hooks.size());
    EXPECT_EQ("HandleAccessTokenExpired: Access token expired", hive.http->hooks[2]);
    // The scripted reply stood in for the second call, which the server did not run.
    EXPECT_EQ(1u, server.CallCount("OpenSession"));
}

// Request numbers count from 1. The status keeps its default, so the answer only gains the
// headers; the throttled reply below overrides it to become a failure.
HttpReply Decorating(int in_request, std::vector<std::pair<std::string, std::string>> in_headers)
{
    HttpReply reply;
    reply.request = in_request;
    reply.headers = std::move(in_headers);
    return reply;
}

TEST(HttpEndToEnd, ServerCookiesGoBackAndRetryAfterReachesTheRetryHook)
{
    HttpReply throttled = Decorating(3, {{"Retry-After", "30"}});
    throttled.status = 503;
    throttled.reason = "Service Unavailable";
    HS2Server server(HttpServerOptions(
        HttpAuthKind::None, {Decorating(1, {{"Set-Cookie", "JSESSIONID=abc; Path=/cliservice; Max-Age=600; HttpOnly"},
                                            {"Set-Cookie", "plain=1; Secure"}}),
                             throttled}));
    server.Start();
    TESettings settings = PlainSettings();
    // Both cookie names are listed, so only the Secure attribute can keep "plain" out of the next
    // request.
    settings.m_httpAuthCookies = "JSESSIONID,plain";
    PlainHive hive(server, settings);
    ASSERT_EQ("", hive.OpenSession());
    ASSERT_EQ("", hive.OpenSession());
    EXPECT_EQ(UNRECOGNIZED + "503", hive.OpenSession());
    // The hook record joins the status and the Retry-After value; the two successful calls before
    // left none.
    EXPECT_EQ(std::vector<std::string>{"Retry:503:30"}, hive.http->hooks);
    const auto requests = server.HttpRequests();
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ("", requests[0].Header("cookie"));
    // The Secure cookie stays off a plain connection.
    EXPECT_EQ("JSESSIONID=abc", requests[1].Header("cookie"));
    EXPECT_EQ(503, requests[2].status);
}

TEST(HttpEndToEnd, AChunkedReplyIsReadAndAClosedConnectionIsOpenedAgain)
{
    HttpReply chunked;
    chunked.request = 1;
    chunked.chunked = true;
    HttpReply closing;
    closing.request = 2;
    closing.close = true;
    HS2Server server(HttpServerOptions(HttpAuthKind::None, {chunked, closing}));
    server.Start();
    TESettings settings = PlainSettings();
    PlainHive hive(server, settings);
    ASSERT_EQ("", hive.OpenSession());
    ASSERT_EQ("", hive.OpenSession());
    // The server ended the connection after the second reply.
    hive::TOpenSessionResp reply;
    // Calls the generated client directly, because the OpenSession helper would call open first
    // and this call has to meet the ended connection.
    EXPECT_NE("", Describe([&] { hive.client.OpenSession(reply, hive::TOpenSessionReq()); }));
    // Drops the dead connection so that the open inside the next OpenSession makes a new one.
    hive.http->close();
    EXPECT_EQ("", hive.OpenSession());
    // Two calls before the connection ended and one after; the failed call did not reach the
    // server.
    EXPECT_EQ(3u, server.CallCount("OpenSession"));
}

// ---- HTTPS and the proxy -------------------------------------------------

class HttpsEndToEnd : public HttpsFixture
{
protected:
    // Takes the base name of a certificate and key pair in the fixture's directory. It must run
    // before OpenSession, which needs the server's port.
    void Serve(const std::string& in_certificate)
    {
        ServerOptions options = HttpServerOptions();
        options.transport = TransportKind::Https;
        options.http.certificate = At(in_certificate + ".pem");
        options.http.privateKey = At(in_certificate + ".key");
        m_server.reset(new HS2Server(options));
        m_server->Start();
    }

    // A session with "localhost" at the server's port over the factory's
    // socket (TLS, through the proxy when one is set).
    std::string OpenSession()
    {
        // The factory is made anew for each call, so proxy settings have to be in m_settings by
        // now. Factory, client and connection are all local and end with the method; tests then
        // look at what the server recorded.
        TEHttpProxySslSocketFactory factory(m_settings, nullptr);
        HiveOverHttp hive(factory.createSocket("localhost", m_server->Port(), nullptr), "localhost",
                          m_server->Port(), m_settings);
        return hive.OpenSession();
    }

    std::unique_ptr<HS2Server> m_server;
};

TEST_F(HttpsEndToEnd, ASessionOpensOverTlsWithTheServersName)
{
    Serve("localhost");
    EXPECT_EQ("", OpenSession());
    // The name the client sent in the TLS handshake.
    EXPECT_EQ(std::vector<std::string>{"localhost"}, m_server->TlsServerNames());
    ASSERT_EQ(1u, m_server->HttpRequests().size());
    EXPECT_EQ("localhost:" + std::to_string(m_server->Port()), m_server->HttpRequests()[0].Header("host"));
}

TEST_F(HttpsEndToEnd, ThroughTheProxyTheTunnelCarriesTlsEndToEnd)
{
    TinyProxy proxy("proxyuser", "proxypass");
    UseProxy(proxy, "proxyuser", "proxypass");
    Serve("localhost");
    EXPECT_EQ("", OpenSession());
    EXPECT_EQ(std::vector<std::string>{"localhost"}, m_server->TlsServerNames());
    ASSERT_EQ(1u, m_server->HttpRequests().size());
    // A bare path, as the proxy passes on only encrypted bytes and cannot rewrite the request; the
    // client itself must leave out the absolute form and the proxy credentials.
    EXPECT_EQ("/cliservice", m_server->HttpRequests()[0].target);
    EXPECT_EQ("", m_server->HttpRequests()[0].Header("proxy-authorization"));
    EXPECT_NE(std::string::npos, proxy.Log().find("CONNECT")) << proxy.Log();
}

TEST_F(HttpsEndToEnd, ThroughTheProxyTheCertificateMustNameTheServersHost)
{
    TinyProxy proxy("", "");
    UseProxy(proxy, "", "");
    // The proxy opens the tunnel without asking for credentials, so the failure comes from
    // comparing the certificate with "localhost", the host asked for.
    Serve("wronghost");
    const std::string error = OpenSession();
    EXPECT_NE(std::string::npos, error.find("authorize")) << error;
    EXPECT_TRUE(m_server->HttpRequests().empty());
}

TEST_F(HttpsEndToEnd, AConnectRefusedWith407ReachesNoServer)
{
    TinyProxy proxy("proxyuser", "proxypass");
    UseProxy(proxy, "", "");
    Serve("localhost");
    EXPECT_EQ(UNRECOGNIZED + "407", OpenSession());
    // Not even a TLS handshake began: the refusal ended the attempt at the proxy.
    EXPECT_TRUE(m_server->TlsServerNames().empty());
    EXPECT_TRUE(m_server->HttpRequests().empty());
}

TEST(HttpProxyEndToEnd, PlainHttpGoesThroughTheProxyWithItsCredentials)
{
    TinyProxy proxy("proxyuser", "proxypass");
    HS2Server server(HttpServerOptions());
    server.Start();
    TESettings settings = PlainSettings();
    auto& proxied = settings.m_httpProxySettings;
    proxied.m_useProxy = true;
    proxied.m_host = "127.0.0.1";
    proxied.m_proxyAuthType = 1;
    proxied.m_user = "proxyuser";
    proxied.m_password = "proxypass";
    // Connects to the proxy but names the server, which is the address the proxy reads from the
    // absolute request target.
    HiveOverHttp hive(LoopbackSocket(proxy.Port()), "127.0.0.1", server.Port(), settings);
    ASSERT_EQ("", hive.OpenSession());
    const auto requests = server.HttpRequests();
    ASSERT_EQ(1u, requests.size());
    // The proxy took the absolute form and the credentials meant for it.
    EXPECT_EQ("/cliservice", requests[0].target);
    EXPECT_EQ("", requests[0].Header("proxy-authorization"));
    // The server sees only the path, so the proxy's log is where the absolute form shows.
    EXPECT_NE(std::string::npos, proxy.Log().find("http://127.0.0.1:" + std::to_string(server.Port()) + "/cliservice"))
        << proxy.Log();
}

// ---- OCI signatures --------------------------------------------------------

class OciEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Made once for the whole process; each test takes its own reference for the wrapper
        // below.
        static EVP_PKEY* const s_key = EVP_RSA_gen(2048);
        EVP_PKEY_up_ref(s_key);
        m_settings = PlainSettings();
        m_settings.m_httpAuthType = TE_HTTP_AUTH_OCI;
        m_settings.m_ociSettings.m_keyPair = new TEAutoEVPPKey(s_key);
        m_settings.m_ociSettings.m_tenancy = "ocid1.tenancy.oc1..t";
        m_settings.m_ociSettings.m_user = "ocid1.user.oc1..u";
        m_settings.m_ociSettings.m_fingerprint = "12:34:56";
        ServerOptions options = HttpServerOptions(HttpAuthKind::Oci);
        // The server gets the public half of the signing key as a file, which has to exist before
        // the server starts.
        options.http.ociPublicKey = WritePublicKey(s_key);
        m_server.reset(new HS2Server(options));
        m_server->Start();
    }

    std::string WritePublicKey(EVP_PKEY* in_key)
    {
        const std::string path = m_directory / "public.pem";
        // Closes the file on return, which flushes the PEM text before the server reads it.
        std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "w"), &std::fclose);
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a method that returns a
        // value.
        EXPECT_EQ(1, PEM_write_PUBKEY(file.get(), in_key));
        return path;
    }

    // Declared before m_server, so it is destroyed after it and the directory object outlives the
    // server.
    TempDirectory m_directory{"ferrow-oci-e2e-"};
    TESettings m_settings;
    std::unique_ptr<HS2Server> m_server;
};

TEST_F(OciEndToEnd, TheServerVerifiesBothKeyIdentifiersAndAnEmptyBody)
{
    PlainHive hive(*m_server, m_settings);
    ASSERT_EQ("", hive.OpenSession());
    // An empty body: its empty answer is read to the end.
    EXPECT_EQ("", CallAndRead(*hive.http, -1, "").error);
    // The client refers to m_settings, so the token takes effect on its next request without a new
    // client.
    m_settings.m_ociSettings.SetToken("session-token");
    ASSERT_EQ("", hive.OpenSession());
    const auto requests = m_server->HttpRequests();
    ASSERT_EQ(3u, requests.size());
    const std::vector<std::string> keyIds = {"ocid1.tenancy.oc1..t/ocid1.user.oc1..u/12:34:56",
                                             "ocid1.tenancy.oc1..t/ocid1.user.oc1..u/12:34:56", "ST$session-token"};
    for (size_t i = 0; i < requests.size(); ++i)
    {
        EXPECT_TRUE(requests[i].authenticated) << i;
        EXPECT_EQ(keyIds[i], requests[i].principal);
    }
    EXPECT_EQ("", requests[1].body);
    // Three HTTP requests but two Thrift calls: the empty body was authenticated without starting
    // a call.
    EXPECT_EQ(2u, m_server->CallCount("OpenSession"));
}

TEST_F(OciEndToEnd, ASignatureOfAnotherKeyIsRefused)
{
    // Replaces the signing key after the server got the public half of the shared one. The key
    // identifier is unchanged, so only the signature is wrong.
    m_settings.m_ociSettings.m_keyPair = new TEAutoEVPPKey(EVP_RSA_gen(2048));
    PlainHive hive(*m_server, m_settings);
    EXPECT_EQ("TEAuthErrorWithDetails(The server refused the sign-in with HTTP status 401 (Unauthorized): "
        "check the OCI configuration (OCIConfigFile, OCIProfile).)",
              hive.OpenSession());
    ASSERT_EQ(1u, m_server->HttpRequests().size());
    EXPECT_FALSE(m_server->HttpRequests()[0].authenticated);
}

} // namespace
