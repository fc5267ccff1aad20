#include "HttpTransports.h"

#include "HttpServerTransport.h"
#include "TlsServerContext.h"

#include <thrift/transport/TSSLServerSocket.h>
#include <thrift/transport/TSSLSocket.h>
#include <thrift/transport/TServerSocket.h>

#include <openssl/ssl.h>

#include <algorithm>
#include <climits>

namespace FerrowTestServer {

using namespace apache::thrift::transport;

namespace {

// Thrift's TLS factory in server mode, which also records the name each
// client asks for (SNI).
class ServerTlsFactory : public TSSLSocketFactory
{
public:
    ServerTlsFactory(const HttpOptions& options, const std::shared_ptr<HttpExchanges>& exchanges,
                     HandshakeHook onHandshake)
        : TSSLSocketFactory(SSLProtocol::SSLTLS), m_exchanges(exchanges), m_onHandshake(std::move(onHandshake))
    {
        // TLS 1.2 and 1.3, as the real servers' Jetty on a current Java:
        // Thrift's TLSv1_2 protocol would be TLS 1.2 alone.
        SSL_CTX_set_min_proto_version(ctx_->get(), TLS1_2_VERSION);
        CallAtHandshakes(ctx_->get(), &m_onHandshake);
        server(true);
        authenticate(false);
        loadCertificate(options.certificate.c_str());
        loadPrivateKey(options.privateKey.c_str());
        SSL_CTX_set_tlsext_servername_callback(ctx_->get(), &ServerTlsFactory::OnServerName);
        SSL_CTX_set_tlsext_servername_arg(ctx_->get(), m_exchanges.get());
    }

private:
    static int OnServerName(SSL* ssl, int*, void* exchanges)
    {
        const char* name = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name);
        static_cast<HttpExchanges*>(exchanges)->AddServerName(name ? name : "");
        return SSL_TLSEXT_ERR_OK;
    }

    std::shared_ptr<HttpExchanges> m_exchanges;
    HandshakeHook m_onHandshake;
};

} // namespace

bool IsHttp(TransportKind kind)
{
    return kind == TransportKind::Http || kind == TransportKind::Https;
}

std::shared_ptr<TServerTransport> MakeHttpServerTransport(const ServerOptions& options,
                                                          const std::shared_ptr<HttpExchanges>& exchanges,
                                                          const HandshakeHook& onHandshake)
{
    std::shared_ptr<TServerSocket> socket;
    if (options.transport == TransportKind::Https)
    {
        socket = std::make_shared<TSSLServerSocket>(
            options.host, options.port, std::make_shared<ServerTlsFactory>(options.http, exchanges, onHandshake));
    }
    else
    {
        socket = std::make_shared<TServerSocket>(options.host, options.port);
    }
    // A read that waits this long ends the connection: between requests,
    // the idle keep-alive connection a front end would close.
    socket->setRecvTimeout(static_cast<int>(std::clamp<std::int64_t>(options.http.idleCloseMs, 1, INT_MAX)));
    return socket;
}

std::shared_ptr<TTransportFactory> MakeHttpTransportFactory(const std::shared_ptr<HttpExchanges>& exchanges)
{
    return std::make_shared<HttpServerTransportFactory>(exchanges);
}

} // namespace FerrowTestServer
