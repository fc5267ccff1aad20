#include "driver/HiveClient/TCLIHTTPServiceTestClient.h"

#include "driver/Core/DruneSettings.h"

namespace Tavro {
namespace Drune {

TCLIHTTPServiceTestClient::TCLIHTTPServiceTestClient(std::shared_ptr<apache::thrift::protocol::TProtocol> in_protocol,
                                                     Support::ILogger* in_log,
                                                     DruneErrorEmulationSettings& in_emulation,
                                                     ThriftExtension::TESettings& in_settings)
    : ThriftExtension::TETCLIServiceWebBasedAuthClient(std::move(in_protocol), in_settings, *in_log),
      m_emulation(in_emulation)
{
}

TCLIHTTPServiceTestClient::~TCLIHTTPServiceTestClient() = default;

} // namespace Drune
} // namespace Tavro
