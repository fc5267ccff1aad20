// The test server's TLS: a server socket factory over Thrift's own TLS
// socket with the test's certificate and key and the version cap. Other
// listeners (HTTPS) take the same context.
#pragma once

#include <TestServer/TlsOptions.h>

#include <thrift/transport/TSSLSocket.h>

#include <memory>

namespace FerrowTestServer {

// std::invalid_argument for an unknown version cap; Thrift's TSSLException
// when the files cannot be loaded.
std::shared_ptr<apache::thrift::transport::TSSLSocketFactory> MakeTlsSocketFactory(const TlsOptions& options);

} // namespace FerrowTestServer
