// The HTTP TCLIService client of connections whose error emulation lists
// HTTP answers to emulate. The emulated answers replace the server's at the
// listed calls; every call itself, with its sign-in, is the standard sign-in
// decorator's.
#pragma once

#include "ThriftExtension/TETCLIServiceWebBasedAuthClient.h"

#include <memory>

namespace Tavro {
namespace Drune {

struct DruneErrorEmulationSettings;

class TCLIHTTPServiceTestClient : public ThriftExtension::TETCLIServiceWebBasedAuthClient
{
public:
    // in_emulation is the connection's error-emulation record; it outlives
    // the client.
    TCLIHTTPServiceTestClient(std::shared_ptr<apache::thrift::protocol::TProtocol> in_protocol,
                              Support::ILogger* in_log, DruneErrorEmulationSettings& in_emulation,
                              ThriftExtension::TESettings& in_settings);
    ~TCLIHTTPServiceTestClient() override;

private:
    DruneErrorEmulationSettings& m_emulation;
};

} // namespace Drune
} // namespace Tavro
