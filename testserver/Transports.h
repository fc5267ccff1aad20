// Where a server's transport is chosen: the listening socket and the
// transport each connection is wrapped in. SASL, TLS and HTTP join here.
#pragma once

#include <TestServer/ServerOptions.h>

#include <thrift/transport/TServerTransport.h>
#include <thrift/transport/TTransport.h>

#include <memory>

namespace FerrowTestServer {

std::shared_ptr<apache::thrift::transport::TServerTransport> MakeServerTransport(const ServerOptions& options);
std::shared_ptr<apache::thrift::transport::TTransportFactory> MakeTransportFactory(const ServerOptions& options);
// The port a listening transport was bound to.
int BoundPort(apache::thrift::transport::TServerTransport& transport);

} // namespace FerrowTestServer
