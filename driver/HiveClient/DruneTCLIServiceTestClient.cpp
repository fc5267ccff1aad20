#include "driver/HiveClient/DruneTCLIServiceTestClient.h"

#include "driver/Core/DruneSettings.h"

namespace Tavro {
namespace Drune {

namespace cli = apache::hive::service::cli::thrift;

DruneTCLIServiceTestClient::DruneTCLIServiceTestClient(cli::TCLIServiceIf* in_inner, Support::ILogger* in_log,
                                                       DruneErrorEmulationSettings& in_settings, TSocket*& in_socket)
    : DruneTCLIServiceIf(in_socket, *in_log), m_inner(in_inner), m_settings(in_settings)
{
}

DruneTCLIServiceTestClient::~DruneTCLIServiceTestClient() = default;

#define DRUNE_TCLI_CALL(name, logsHandle)                                                                \
    void DruneTCLIServiceTestClient::name(cli::T##name##Resp& out_response, const cli::T##name##Req& in_request) \
    {                                                                                                    \
        m_inner->name(out_response, in_request);                                                         \
    }
#include "driver/HiveClient/DruneTCLIServiceCalls.def"
#undef DRUNE_TCLI_CALL

} // namespace Drune
} // namespace Tavro
