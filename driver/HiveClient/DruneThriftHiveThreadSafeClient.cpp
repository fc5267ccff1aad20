#include "driver/HiveClient/DruneThriftHiveThreadSafeClient.h"

#include "DruneClientLog.h"
#include "driver/Core/DruneConstants.h"

#include "Support/CriticalSectionLock.h"

namespace Tavro {
namespace Drune {

namespace {

const char CLASS_NAME[] = "FOThriftHiveThreadSafeClient";

} // namespace

DruneThriftHiveThreadSafeClient::DruneThriftHiveThreadSafeClient(
    std::shared_ptr<apache::thrift::protocol::TProtocol> in_protocol, Support::ILogger* in_log)
    : ThriftHiveClient(std::move(in_protocol)), m_log(in_log)
{
}

void DruneThriftHiveThreadSafeClient::execute(const std::string& in_query)
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "execute");
    Support::CriticalSectionLock lock(m_mutex);
    ThriftHiveClient::execute(in_query);
}

void DruneThriftHiveThreadSafeClient::clean()
{
    ClientLog::Entrance(*m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "clean");
    Support::CriticalSectionLock lock(m_mutex);
    ThriftHiveClient::clean();
}

} // namespace Drune
} // namespace Tavro
