#include "driver/HiveClient/DruneResultFileDownloadManager.h"

#include "driver/Core/DruneConstants.h"

#include "Support/ILogger.h"

namespace Tavro {
namespace Drune {

DruneResultFileDownloadManager::DruneResultFileDownloadManager(Support::ILogger& in_log) : m_log(in_log)
{
    m_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, "DruneResultFileDownloadManager",
                              "DruneResultFileDownloadManager");
}

DruneResultFileDownloadManager::~DruneResultFileDownloadManager() = default;

} // namespace Drune
} // namespace Tavro
