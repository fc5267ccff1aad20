// The sign-in decorator of HTTP connections under an HTTP API retry, idle or
// TLS error emulation test. The emulated faults are injected around the
// calls; the calls themselves, with their sign-in, are the standard sign-in
// decorator's.
#pragma once

#include "ThriftExtension/TETCLIServiceWebBasedAuthClient.h"

#include <memory>

namespace Tavro {
namespace Drune {

class TETCLIServiceIfTestClient : public ThriftExtension::TETCLIServiceWebBasedAuthClient
{
public:
    TETCLIServiceIfTestClient(std::shared_ptr<apache::thrift::protocol::TProtocol> in_protocol,
                              ThriftExtension::TESettings& in_settings, Support::ILogger& in_logger);
    ~TETCLIServiceIfTestClient() override;
};

} // namespace Drune
} // namespace Tavro
