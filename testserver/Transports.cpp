#include "Transports.h"

#include "HttpTransports.h"

#include <thrift/transport/TBufferTransports.h>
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
    return std::make_shared<TBufferedTransportFactory>();
}

int BoundPort(TServerTransport& transport)
{
    return static_cast<TServerSocket&>(transport).getPort();
}

} // namespace FerrowTestServer
