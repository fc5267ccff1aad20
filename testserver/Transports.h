// Where a server's transport is chosen: the listening socket and the
// transport each connection is wrapped in. SASL, TLS and HTTP join here.
#pragma once

#include "HttpExchanges.h"
#include "TlsServerContext.h"
#include "WorkerSlots.h"

#include <TestServer/ServerOptions.h>

#include <thrift/transport/TServerTransport.h>
#include <thrift/transport/TTransport.h>

#include <memory>

namespace FerrowTestServer {

// HTTP servers share the exchanges among their connections (null for the
// other transports). The binary transports (plain, SASL, TLS) serve a
// connection only with a worker slot when slots are given.
std::shared_ptr<apache::thrift::transport::TServerTransport>
MakeServerTransport(const ServerOptions& options, const std::shared_ptr<HttpExchanges>& http = nullptr,
                    const HandshakeHook& onHandshake = {}, WorkerSlots* slots = nullptr);
std::shared_ptr<apache::thrift::transport::TTransportFactory>
MakeTransportFactory(const ServerOptions& options, const std::shared_ptr<HttpExchanges>& http = nullptr);
// The port a listening transport was bound to.
int BoundPort(apache::thrift::transport::TServerTransport& transport);

} // namespace FerrowTestServer
