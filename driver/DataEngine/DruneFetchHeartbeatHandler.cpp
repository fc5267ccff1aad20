#include "driver/DataEngine/DruneFetchHeartbeatHandler.h"

#include "driver/Core/DruneConstants.h"
#include "driver/HiveClient/DruneTCLIServiceClient.h"

#include "Support/ILogger.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

namespace Tavro {
namespace Drune {

namespace {
const char CLASS_NAME[] = "DruneFetchHeartbeatHandler";
}

DruneFetchHeartbeatHandler::DruneFetchHeartbeatHandler(
    DruneTCLIServiceClient& in_client, uint32_t in_intervalSeconds,
    const apache::hive::service::cli::thrift::TOperationHandle& in_handle, Support::ILogger& in_log)
    : DSHeartbeatHandler(in_log),
      m_uniqueId(boost::uuids::to_string(boost::uuids::random_generator()())),
      m_client(in_client),
      m_operationHandle(in_handle),
      m_interval(in_intervalSeconds),
      m_isActive(true)
{
    in_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "DruneFetchHeartbeatHandler");
    in_log.LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, "DruneFetchHeartbeatHandler", "Creating heartbeat handler %s.",
                    m_uniqueId.c_str());
}

// The heartbeat manager deletes a stopped handler at its next due time, when
// the owner's logger may be gone: the lines go to the logger of the moment.
DruneFetchHeartbeatHandler::~DruneFetchHeartbeatHandler()
{
    WithCurrentLogger([this](Support::ILogger& in_log) {
        in_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "~DruneFetchHeartbeatHandler");
        in_log.LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, "~DruneFetchHeartbeatHandler",
                        "Destroying heartbeat handler %s.", m_uniqueId.c_str());
    });
}

// The base asks for the id on the manager's thread after the handler was
// stopped, too.
const std::string& DruneFetchHeartbeatHandler::GetUniqueId()
{
    WithCurrentLogger([](Support::ILogger& in_log) {
        in_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetUniqueId");
    });
    return m_uniqueId;
}

uint64_t DruneFetchHeartbeatHandler::GetHeartbeatInterval() const
{
    return m_interval;
}

void DruneFetchHeartbeatHandler::HandleSendHeartbeat()
{
    if (m_isActive.load())
    {
        m_isActive.store(m_client.SendFetchHeartbeat(m_operationHandle));
    }
}

} // namespace Drune
} // namespace Tavro
