#include "Transports.h"

#include "HttpTransports.h"
#include "SaslServerTransport.h"
#include "TlsServerContext.h"

#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TSSLServerSocket.h>
#include <thrift/transport/TServerSocket.h>

namespace FerrowTestServer {

using namespace apache::thrift::transport;

std::shared_ptr<TServerTransport> MakeServerTransport(const ServerOptions& options,
                                                      const std::shared_ptr<HttpExchanges>& http)
{
    switch (options.transport)
    {
    case TransportKind::Binary:
        break;
    case TransportKind::Http:
    case TransportKind::Https:
        return MakeHttpServerTransport(options, http);
    }
    if (options.tls.Enabled())
    {
        return std::make_shared<TSSLServerSocket>(options.host, options.port, MakeTlsSocketFactory(options.tls));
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
    return std::make_shared<TBufferedTransportFactory>();
}

int BoundPort(TServerTransport& transport)
{
    return static_cast<TServerSocket&>(transport).getPort();
}

} // namespace FerrowTestServer
