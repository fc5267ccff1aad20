#include "driver/DataEngine/DruneFetchHeartbeatHandler.h"

#include "driver/Core/DruneConstants.h"
#include "driver/HiveClient/DruneTCLIServiceClient.h"

#include "Support/ILogger.h"
#include "Tools/trace.h"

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
      m_isActive(true),
      m_log(in_log)
{
    m_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "DruneFetchHeartbeatHandler");
    m_log.LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, "DruneFetchHeartbeatHandler", "Creating heartbeat handler %s.",
                   m_uniqueId.c_str());
}

// The heartbeat manager deletes a stopped handler at its next due time, when
// the owner's logger may be gone: the line goes to the trace channel only.
DruneFetchHeartbeatHandler::~DruneFetchHeartbeatHandler()
{
    TAVRO_TRACE(3, "Destroying heartbeat handler %s.", m_uniqueId.c_str());
}

const std::string& DruneFetchHeartbeatHandler::GetUniqueId()
{
    m_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetUniqueId");
    return m_uniqueId;
}

uint64_t DruneFetchHeartbeatHandler::GetHeartbeatInterval() const
{
    return m_interval;
}

void DruneFetchHeartbeatHandler::HandleSendHeartbeat()
{
    if (m_isActive)
    {
        m_isActive = m_client.SendFetchHeartbeat(m_operationHandle);
    }
}

} // namespace Drune
} // namespace Tavro
