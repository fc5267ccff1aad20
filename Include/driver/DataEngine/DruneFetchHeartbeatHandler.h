// Keeps a finished server operation alive while the application reads its
// rows slowly: a periodic job of the driver's heartbeat manager that asks
// the server for the operation's status, until the first answer that is not
// a finished operation.
#pragma once

#include "DriverSupport/DSHeartbeatHandler.h"

#include <thrift-generated/TCLIService_types.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace Tavro {
namespace Drune {

class DruneTCLIServiceClient;

class DruneFetchHeartbeatHandler : public DriverSupport::DSHeartbeatHandler
{
public:
    // Copies the handle and makes a random (version 4) UUID as the handler's
    // id. The client must outlive the handler's last send: the execution
    // context stops it before the client ends.
    DruneFetchHeartbeatHandler(DruneTCLIServiceClient& in_client, uint32_t in_intervalSeconds,
                               const apache::hive::service::cli::thrift::TOperationHandle& in_handle,
                               Support::ILogger& in_log);
    ~DruneFetchHeartbeatHandler() override;

    const std::string& GetUniqueId() override;
    uint64_t GetHeartbeatInterval() const override;

    // False once a heartbeat failed: nothing more is sent, though the handler
    // stays registered until its owner stops it.
    bool IsActive() const { return m_isActive.load(); }

protected:
    void HandleSendHeartbeat() override;

private:
    std::string m_uniqueId;
    DruneTCLIServiceClient& m_client;
    apache::hive::service::cli::thrift::TOperationHandle m_operationHandle;
    uint32_t m_interval;
    // Written on the manager's thread; atomic for readers elsewhere.
    std::atomic<bool> m_isActive;
};

} // namespace Drune
} // namespace Tavro
