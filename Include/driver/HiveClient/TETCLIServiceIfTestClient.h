// The sign-in client of HTTP connections under an HTTP API retry, idle or
// TLS error emulation test. Before each call, once the connection is
// established, it arms the emulated TLS read error every (K+1)-th call of
// the chosen API and waits the idle time; it then prepares the emulated
// HTTP status of the call for the emulating transport, and answers the call
// from a made-up response instead of sending it when the emulation says
// so. The calls themselves, with their sign-in, are the standard sign-in
// client's.
#pragma once

#include "ThriftExtension/TETCLIServiceWebBasedAuthClient.h"

#include <memory>

namespace Tavro {
namespace Support {
class CriticalSection;
} // namespace Support

namespace Drune {

class TETCLIServiceIfTestClient : public ThriftExtension::TETCLIServiceWebBasedAuthClient
{
public:
    // in_emulationLock guards the emulation state of the settings, which
    // every HTTP connection of the ODBC connection shares; null when no
    // other connection can share them.
    TETCLIServiceIfTestClient(std::shared_ptr<apache::thrift::protocol::TProtocol> in_protocol,
                              ThriftExtension::TESettings& in_settings, Support::ILogger& in_logger,
                              Support::CriticalSection* in_emulationLock = nullptr);
    // Ends the TLS error emulation when the settings ask for it.
    ~TETCLIServiceIfTestClient() override;

    void OpenSession(apache::hive::service::cli::thrift::TOpenSessionResp& out_response,
                     const apache::hive::service::cli::thrift::TOpenSessionReq& in_request) override;
#define TE_WRAPPED_CALL(name)                                                                                     \
    void name(apache::hive::service::cli::thrift::T##name##Resp& out_response,                                    \
              const apache::hive::service::cli::thrift::T##name##Req& in_request) override;
#include "ThriftExtension/TEWebBasedAuthCalls.def"
#undef TE_WRAPPED_CALL

    // True when an emulated status was prepared for this call.
    bool PrepareHttpApiRetryEmulation(const char* in_apiName);

private:
    // The steps before a call; true when the call is to be answered without
    // sending it.
    bool PrepareCall(const char* in_apiName);
    void ArmSslErrorEmulation(const char* in_apiName);
    void WaitIdleTime();

    Support::CriticalSection* m_emulationLock;
};

} // namespace Drune
} // namespace Tavro
