// HTTPS: the HTTP client over TLS sockets, directly and through tinyproxy's
// CONNECT tunnel, against a TLS peer on 127.0.0.1 with certificates made by
// openssl. The server name and the host-name check use the server's host,
// and a refused CONNECT sends no TLS byte.
#include "https_testing.h"

#include "ThriftExtension/TEHttpProxySslSocket.h"

#include <gtest/gtest.h>

#include <poll.h>

using namespace FerrowTest;
using namespace Tavro::ThriftExtension;

namespace {

const std::string UNRECOGNIZED = "transport: Bad Status: Unrecognized response with no error message header. "
                                 "Status code: ";

// Reads one request into io_request and answers with the reply.
TlsPeer::Handler HttpHandler(std::string& io_request, const std::string& in_reply)
{
    return [&io_request, in_reply](SSL* in_ssl) {
        char buffer[4096];
        while (std::string::npos == io_request.find("\r\n\r\nreq"))
        {
            const int count = SSL_read(in_ssl, buffer, sizeof(buffer));
            if (count <= 0)
            {
                return;
            }
            io_request.append(buffer, static_cast<size_t>(count));
        }
        SSL_write(in_ssl, in_reply.data(), static_cast<int>(in_reply.size()));
    };
}

class HttpsTest : public HttpsFixture
{
protected:
    // One call to "localhost" at the peer's port over the factory's socket.
    Outcome CallOverTls(TlsPeer& io_peer, std::string& out_request)
    {
        io_peer.Serve(HttpHandler(out_request, Reply("HTTP/1.1 200 OK", "secure")));
        TEHttpProxySslSocketFactory factory(m_settings, nullptr);
        auto socket = factory.createSocket("localhost", io_peer.Port(), nullptr);
        RecordingHttpClient client(socket, "localhost", std::to_string(io_peer.Port()), m_settings, nullptr, nullptr);
        Outcome outcome;
        const std::string openError = Describe([&] { client.open(); });
        if (openError.empty())
        {
            outcome = CallAndRead(client, 6);
        }
        else
        {
            outcome.error = openError;
        }
        socket->close();
        io_peer.Join();
        return outcome;
    }

};

TEST_F(HttpsTest, WithoutAProxyTheFactoryMakesThePlainTlsSocket)
{
    TlsPeer peer(At("localhost.pem"), At("localhost.key"));
    TEHttpProxySslSocketFactory factory(m_settings, nullptr);
    EXPECT_EQ(nullptr, dynamic_cast<TEHttpProxySslSocket*>(factory.createSocket("localhost", 1, nullptr).get()));
    std::string request;
    const Outcome outcome = CallOverTls(peer, request);
    EXPECT_EQ("", outcome.error);
    EXPECT_EQ("secure", outcome.body);
    EXPECT_EQ(0u, request.find("POST /cliservice HTTP/1.1\r\nHost: localhost:" + std::to_string(peer.Port())));
    EXPECT_EQ("localhost", peer.ServerName());
}

TEST_F(HttpsTest, ThroughTheProxyTlsRunsEndToEndWithTheServersName)
{
    TinyProxy proxy("proxyuser", "proxypass");
    UseProxy(proxy, "proxyuser", "proxypass");
    TlsPeer peer(At("localhost.pem"), At("localhost.key"));
    std::string request;
    const Outcome outcome = CallOverTls(peer, request);
    EXPECT_EQ("", outcome.error);
    EXPECT_EQ("secure", outcome.body);
    EXPECT_TRUE(peer.HandshakeOk());
    EXPECT_EQ("localhost", peer.ServerName());
    // Inside the tunnel the request carries the path alone and no proxy
    // credentials.
    EXPECT_EQ(0u, request.find("POST /cliservice HTTP/1.1\r\nHost: localhost:" + std::to_string(peer.Port())));
    EXPECT_EQ(std::string::npos, request.find("Proxy-Authorization"));
    EXPECT_NE(std::string::npos, proxy.Log().find("CONNECT")) << proxy.Log();
}

TEST_F(HttpsTest, ThroughTheProxyTheCertificateIsCheckedAgainstTheServersHost)
{
    TinyProxy proxy("", "");
    UseProxy(proxy, "", "");
    TlsPeer peer(At("wronghost.pem"), At("wronghost.key"));
    std::string request;
    const Outcome outcome = CallOverTls(peer, request);
    EXPECT_NE(std::string::npos, outcome.error.find("authorize")) << outcome.error;
    EXPECT_TRUE(request.empty());
}

TEST_F(HttpsTest, AConnectRefusedWith407SendsNoTlsByte)
{
    TinyProxy proxy("proxyuser", "proxypass");
    UseProxy(proxy, "", "");
    TlsPeer peer(At("localhost.pem"), At("localhost.key"));
    TEHttpProxySslSocketFactory factory(m_settings, nullptr);
    auto socket = factory.createSocket("localhost", peer.Port(), nullptr);
    RecordingHttpClient client(socket, "localhost", std::to_string(peer.Port()), m_settings, nullptr, nullptr);
    EXPECT_EQ(UNRECOGNIZED + "407", Describe([&] { client.open(); }));
    EXPECT_FALSE(static_cast<TEHttpProxySslSocket*>(socket.get())->IsTunnelled());
    // The proxy never connected to the server.
    pollfd pending{peer.Listener(), POLLIN, 0};
    EXPECT_EQ(0, ::poll(&pending, 1, 0));
    // The refused tunnel left the connection's own settings alone.
    EXPECT_TRUE(m_settings.m_httpSettings.m_lastHttpStatusCode.IsEmpty());
}

} // namespace
