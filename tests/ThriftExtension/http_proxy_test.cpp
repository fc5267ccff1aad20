// The HTTP client through a real proxy: tinyproxy on a free port of
// 127.0.0.1, from a configuration the test writes, in front of the scripted
// raw responder. Plain HTTP goes in absolute form with proxy credentials;
// the CONNECT tunnel carries the requests of a TLS connection.
#include "http_client_testing.h"
#include "oauth_testing.h"

#include <gtest/gtest.h>

using namespace FerrowTest;
using namespace Tavro::ThriftExtension;

namespace {

const std::string UNRECOGNIZED = "transport: Bad Status: Unrecognized response with no error message header. "
                                 "Status code: ";

// An empty user name selects proxy authentication type 0, so no credentials are offered; other
// names select 1. No proxy port is set here, because the tests connect the socket to the proxy
// themselves.
TESettings ProxySettings(const std::string& in_user, const std::string& in_password)
{
    TESettings settings = PlainSettings();
    settings.m_httpProxySettings.m_useProxy = true;
    settings.m_httpProxySettings.m_host = "127.0.0.1";
    settings.m_httpProxySettings.m_proxyAuthType = in_user.empty() ? 0 : 1;
    settings.m_httpProxySettings.m_user = in_user;
    settings.m_httpProxySettings.m_password = in_password;
    return settings;
}

// The socket leads to the proxy while the client is given the responder's host and port, so the
// request names the server behind the proxy. The constructor opens the connection.
struct ProxiedClient
{
    ProxiedClient(const TinyProxy& in_proxy, const RawResponder& in_responder, TESettings in_settings)
        : settings(std::move(in_settings)), socket(LoopbackSocket(in_proxy.Port())),
          client(socket, "127.0.0.1", std::to_string(in_responder.Port()), settings, nullptr, nullptr)
    {
        client.open();
    }

    // The client refers to these settings for its whole life, so they are declared, and thus
    // built, before it and destroyed after it.
    TESettings settings;
    std::shared_ptr<apache::thrift::transport::TSocket> socket;
    RecordingHttpClient client;
};

TEST(HttpProxy, PlainHttpGoesInAbsoluteFormWithTheProxyCredentials)
{
    TinyProxy proxy("proxyuser", "proxypass");
    RawResponder responder({Exchange{{Reply("HTTP/1.1 200 OK", "through")}}, Exchange{{Reply("HTTP/1.1 200 OK", "again")}}});
    ProxiedClient proxied(proxy, responder, ProxySettings("proxyuser", "proxypass"));
    EXPECT_EQ("through", CallAndRead(proxied.client, 7).body);
    // tinyproxy ends each client connection after the reply: reconnect.
    proxied.client.close();
    proxied.client.open();
    EXPECT_EQ("again", CallAndRead(proxied.client, 5).body);
    const auto requests = responder.Requests();
    ASSERT_EQ(2u, requests.size());
    // The responder sees a bare path since the proxy rewrites the absolute form; the HTTP minor
    // version is left open because the proxy writes this line.
    EXPECT_EQ(0u, requests[0].find("POST /cliservice HTTP/1.")) << requests[0];
    EXPECT_NE(std::string::npos, requests[0].find("\r\n\r\nreq"));
}

// tinyproxy refuses a plain request with wrong credentials by 401 (a
// CONNECT by 407).
TEST(HttpProxy, WrongProxyCredentialsFailTheCallAsUnauthorized)
{
    TinyProxy proxy("proxyuser", "proxypass");
    RawResponder responder({Exchange{{Reply("HTTP/1.1 200 OK", "through")}}});
    ProxiedClient proxied(proxy, responder, ProxySettings("proxyuser", "wrong"));
    EXPECT_EQ("TEAuthErrorWithDetails(The server refused the sign-in with HTTP status 401 (Unauthorized): "
        "the server asks for credentials: set AuthMech with UID and PWD, or the proxy's user name and password (ProxyUID and ProxyPWD).)",
              CallAndRead(proxied.client, 7).error);
    // The proxy answered by itself, so the refusal did not come from the server.
    EXPECT_TRUE(responder.Requests().empty());
}

TEST(HttpProxy, TheConnectTunnelCarriesTheRequestsToTheServer)
{
    TinyProxy proxy("proxyuser", "proxypass");
    RawResponder responder({Exchange{{Reply("HTTP/1.1 200 OK", "tunneled")}}});
    const TESettings settings = ProxySettings("proxyuser", "proxypass");
    auto socket = LoopbackSocket(proxy.Port());
    socket->open();
    // Sends CONNECT over the socket, which must already be open. On return the same socket carries
    // bytes straight to the responder.
    TETHttpClient::OpenTunnelThroughProxy(*socket, "127.0.0.1", std::to_string(responder.Port()), settings);
    // Over the tunnel the request carries the path alone, as with TLS.
    TESettings tunneled = settings;
    // The flag only changes how the client writes its request here: the socket stays plain, so the
    // responder can read the bytes.
    tunneled.m_isSSL = true;
    RecordingHttpClient client(socket, "127.0.0.1", std::to_string(responder.Port()), tunneled, nullptr, nullptr);
    EXPECT_EQ("tunneled", CallAndRead(client, 8).body);
    const auto requests = responder.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(0u, requests[0].find("POST /cliservice HTTP/1.1\r\n"));
    // Proxy credentials belong to the CONNECT alone; within the tunnel they would reach the
    // server.
    EXPECT_EQ(std::string::npos, requests[0].find("Proxy-Authorization"));
}

TEST(HttpProxy, AConnectRefusedWith407SendsNothingToTheServer)
{
    TinyProxy proxy("proxyuser", "proxypass");
    RawResponder responder({Exchange{{Reply("HTTP/1.1 200 OK", "tunneled")}}});
    auto socket = LoopbackSocket(proxy.Port());
    socket->open();
    // With no user name the CONNECT carries no credentials, which this proxy demands, and the 407
    // surfaces as an exception that Describe turns into text.
    const std::string error = Describe([&] {
        TETHttpClient::OpenTunnelThroughProxy(*socket, "127.0.0.1", std::to_string(responder.Port()),
                                              ProxySettings("", ""));
    });
    EXPECT_EQ(UNRECOGNIZED + "407", error);
    EXPECT_TRUE(responder.Requests().empty());
}

} // namespace
