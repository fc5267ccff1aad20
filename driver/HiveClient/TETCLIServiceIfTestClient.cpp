#include "driver/HiveClient/TETCLIServiceIfTestClient.h"

namespace Tavro {
namespace Drune {

TETCLIServiceIfTestClient::TETCLIServiceIfTestClient(std::shared_ptr<apache::thrift::protocol::TProtocol> in_protocol,
                                                     ThriftExtension::TESettings& in_settings,
                                                     Support::ILogger& in_logger)
    : ThriftExtension::TETCLIServiceWebBasedAuthClient(std::move(in_protocol), in_settings, in_logger)
{
}

TETCLIServiceIfTestClient::~TETCLIServiceIfTestClient() = default;

} // namespace Drune
} // namespace Tavro
