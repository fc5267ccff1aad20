#include "Transports.h"

#include "HttpTransports.h"
#include "SaslServerTransport.h"
#include "TlsServerContext.h"

#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TSSLServerSocket.h>
#include <thrift/transport/TServerSocket.h>

namespace FerrowTestServer {

using namespace apache::thrift::transport;

namespace {

// Buffered binary connections with a write buffer that holds a page of
// results: Thrift's own factory writes through 512 bytes at a time, one send
// per two dozen short strings, which made the server, not the client under
// test, the cost of every large fetch.
class PageBufferedTransportFactory : public TTransportFactory
{
public:
    std::shared_ptr<TTransport> getTransport(std::shared_ptr<TTransport> transport) override
    {
        return std::make_shared<TBufferedTransport>(transport, READ_BUFFER_BYTES, WRITE_BUFFER_BYTES);
    }

private:
    static constexpr uint32_t READ_BUFFER_BYTES = 512;
    static constexpr uint32_t WRITE_BUFFER_BYTES = 256 * 1024;
};

} // namespace

std::shared_ptr<TServerTransport> MakeServerTransport(const ServerOptions& options,
                                                      const std::shared_ptr<HttpExchanges>& http,
                                                      const HandshakeHook& onHandshake)
{
    switch (options.transport)
    {
    case TransportKind::Binary:
        break;
    case TransportKind::Http:
    case TransportKind::Https:
        return MakeHttpServerTransport(options, http, onHandshake);
    }
    if (options.tls.Enabled())
    {
        return std::make_shared<TSSLServerSocket>(options.host, options.port, MakeTlsSocketFactory(options.tls, onHandshake));
    }
    return std::make_shared<TServerSocket>(options.host, options.port);
}

std::shared_ptr<TTransportFactory> MakeTransportFactory(const ServerOptions& options,
                                                        const std::shared_ptr<HttpExchanges>& http)
{
    switch (options.transport)
    {
    case TransportKind::Binary:
        break;
    case TransportKind::Http:
    case TransportKind::Https:
        return MakeHttpTransportFactory(http);
    }
    if (options.sasl.Enabled())
    {
        return std::make_shared<SaslServerTransportFactory>(options.sasl);
    }
    return std::make_shared<PageBufferedTransportFactory>();
}

int BoundPort(TServerTransport& transport)
{
    return static_cast<TServerSocket&>(transport).getPort();
}

} // namespace FerrowTestServer
