// The HTTP transport of browser sign-in connections under an HTTP API retry
// or idle emulation test. While an emulated status is prepared for the
// call, it replaces the status line of the server's reply with it, or, when
// the call is not to be sent, drops the request and makes up a reply of
// that status line alone. Everything else is the standard HTTP transport.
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

    void flush() override;

protected:
    void refill(bool in_force) override;
    bool parseStatusLine(char* in_status) override;

private:
    // The call is answered by a made-up reply instead of the server.
    bool IsAnsweredHere() const;
};

} // namespace Drune
} // namespace Tavro
