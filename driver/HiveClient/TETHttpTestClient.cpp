#include "driver/HiveClient/TETHttpTestClient.h"

namespace Tavro {
namespace Drune {

TETHttpTestClient::TETHttpTestClient(std::shared_ptr<apache::thrift::transport::TTransport> in_transport,
                                     const std::string& in_host, const std::string& in_port,
                                     ThriftExtension::TESettings& in_settings,
                                     ThriftExtension::ITEKerberosTokenFactory* in_krbTokenFactory,
                                     Support::ILogger* in_logger)
    : apache::thrift::transport::TETHttpClient(std::move(in_transport), in_host, in_port, in_settings,
                                               in_krbTokenFactory, in_logger)
{
}

TETHttpTestClient::~TETHttpTestClient() = default;

} // namespace Drune
} // namespace Tavro
