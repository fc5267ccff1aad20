// The test server's TLS: a server socket factory over Thrift's own TLS
// socket with the test's certificate and key and the version cap. Other
// listeners (HTTPS) take the same context.
#pragma once

#include <TestServer/TlsOptions.h>

#include <thrift/transport/TSSLSocket.h>

#include <functional>
#include <memory>

namespace FerrowTestServer {

// Called on a connection's thread as its TLS handshake starts, before the
// server answers the client's hello: a rule may hold the handshake there.
using HandshakeHook = std::function<void()>;

// Calls the hook at the start of every handshake of the context's
// connections; the hook must outlive the context. An empty hook does nothing.
void CallAtHandshakes(SSL_CTX* context, const HandshakeHook* hook);

// std::invalid_argument for an unknown version cap; Thrift's TSSLException
// when the files cannot be loaded.
std::shared_ptr<apache::thrift::transport::TSSLSocketFactory> MakeTlsSocketFactory(const TlsOptions& options,
                                                                                   HandshakeHook onHandshake = {});

} // namespace FerrowTestServer
