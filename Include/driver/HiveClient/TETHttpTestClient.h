// The HTTP transport of browser sign-in connections under an HTTP API retry
// or idle emulation test. The emulated answers replace the server's around
// the exchange; the exchange itself is the standard HTTP transport's.
#pragma once

#include "ThriftExtension/TETHttpClient.h"

#include <memory>
#include <string>

namespace Tavro {
namespace Drune {

class TETHttpTestClient : virtual public apache::thrift::transport::TETHttpClient
{
public:
    TETHttpTestClient(std::shared_ptr<apache::thrift::transport::TTransport> in_transport, const std::string& in_host,
                      const std::string& in_port, ThriftExtension::TESettings& in_settings,
                      ThriftExtension::ITEKerberosTokenFactory* in_krbTokenFactory, Support::ILogger* in_logger);
    ~TETHttpTestClient() override;
};

} // namespace Drune
} // namespace Tavro
