// The HTTP TCLIService client of connections whose error emulation lists
// HTTP answers to emulate. It counts the connection's calls and, at the
// counts the list names, sends nothing and ends the call as the HTTP
// transport ends one that got such an answer (a retry signal, a time-out, a
// missing Retry-After, a server error), with the Retry-After state of the
// answer's group set as a real answer would set it. Every other call goes
// out through the plain generated client.
#pragma once

#include "ThriftExtension/TETCLIServiceWebBasedAuthClient.h"

#include <memory>

namespace Tavro {
namespace Drune {

struct DruneErrorEmulationSettings;
struct DruneHTTPRespEmulationInfo;

class TCLIHTTPServiceTestClient : public ThriftExtension::TETCLIServiceWebBasedAuthClient
{
public:
    // in_emulation is the connection's error-emulation record; it outlives
    // the client.
    TCLIHTTPServiceTestClient(std::shared_ptr<apache::thrift::protocol::TProtocol> in_protocol,
                              Support::ILogger* in_log, DruneErrorEmulationSettings& in_emulation,
                              ThriftExtension::TESettings& in_settings);
    ~TCLIHTTPServiceTestClient() override;

#define DRUNE_HTTP_EMULATED_CALL(name)                                                      \
    void name(apache::hive::service::cli::thrift::T##name##Resp& out_response,              \
              const apache::hive::service::cli::thrift::T##name##Req& in_request) override;
#include "driver/HiveClient/DruneHTTPEmulatedCalls.def"
#undef DRUNE_HTTP_EMULATED_CALL

private:
    // True when this call is answered by the emulation (most answers throw
    // instead); false when it is to be sent.
    bool CheckHTTPEmulation();
    void EmulateHTTPResponse(const DruneHTTPRespEmulationInfo& in_info);
    [[noreturn]] void SetRetryResponseSettings(ThriftExtension::TERetryAfterSettings& io_group, uint16_t in_seconds,
                                               bool in_present);
    [[noreturn]] void EmulateTimeout(ThriftExtension::TERetryAfterSettings& io_group);

    DruneErrorEmulationSettings& m_emulation;
};

} // namespace Drune
} // namespace Tavro
