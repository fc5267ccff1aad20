// The listening sockets of HTTP and HTTPS servers and the HTTP transport of
// their connections.
#pragma once

#include "HttpExchanges.h"
#include "TlsServerContext.h"

#include <TestServer/ServerOptions.h>

#include <thrift/transport/TServerTransport.h>
#include <thrift/transport/TTransport.h>

#include <memory>

namespace FerrowTestServer {

bool IsHttp(TransportKind kind);
// HTTPS records the server name each client asks for in the exchanges.
std::shared_ptr<apache::thrift::transport::TServerTransport>
MakeHttpServerTransport(const ServerOptions& options, const std::shared_ptr<HttpExchanges>& exchanges,
                        const HandshakeHook& onHandshake);
std::shared_ptr<apache::thrift::transport::TTransportFactory>
MakeHttpTransportFactory(const std::shared_ptr<HttpExchanges>& exchanges);

} // namespace FerrowTestServer
