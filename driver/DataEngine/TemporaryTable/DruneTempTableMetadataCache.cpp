#include "driver/DataEngine/TemporaryTable/DruneTempTableMetadataCache.h"

namespace Tavro {
namespace Drune {

DruneTempTableMetadataCache::DruneTempTableMetadataCache(IDruneHiveClient& in_client,
                                                         DruneTemporaryTableManager& in_manager,
                                                         DruneSettings& in_settings, Support::ILogger& in_log,
                                                         const std::string& in_currentCatalog)
    : DruneMetadataCache(in_client, in_settings, in_log, in_currentCatalog), m_manager(in_manager)
{
}

} // namespace Drune
} // namespace Tavro
