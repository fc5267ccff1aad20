// The fault-emulation decorator the pool puts around every HiveServer2
// connection when a test turns error emulation on. It owns the connection
// it wraps and passes every call on to it; the emulated faults themselves
// are injected around these calls.
#pragma once

#include "Support/AutoPtr.h"
#include "driver/HiveClient/DruneTCLIServiceIf.h"

namespace Tavro {
namespace Drune {

struct DruneErrorEmulationSettings;

class DruneTCLIServiceTestClient : virtual public DruneTCLIServiceIf
{
public:
    // Owns in_inner; in_socket is the inner connection's socket slot, which
    // lives as long as in_inner.
    DruneTCLIServiceTestClient(apache::hive::service::cli::thrift::TCLIServiceIf* in_inner, Support::ILogger* in_log,
                               DruneErrorEmulationSettings& in_settings, TSocket*& in_socket);

    ~DruneTCLIServiceTestClient() override;

#define DRUNE_TCLI_CALL(name, logsHandle)                                                   \
    void name(apache::hive::service::cli::thrift::T##name##Resp& out_response,              \
              const apache::hive::service::cli::thrift::T##name##Req& in_request) override;
#include "driver/HiveClient/DruneTCLIServiceCalls.def"
#undef DRUNE_TCLI_CALL

private:
    Support::AutoPtr<apache::hive::service::cli::thrift::TCLIServiceIf> m_inner;
    DruneErrorEmulationSettings& m_settings;
};

} // namespace Drune
} // namespace Tavro
