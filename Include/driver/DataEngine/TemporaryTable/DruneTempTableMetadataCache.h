// The metadata cache of a data engine on a connection with temporary tables:
// it will answer for the connection's emulated tables beside the server's.
// Until those tables are emulated it answers as the plain cache does.
#pragma once

#include "driver/DataEngine/DruneMetadataCache.h"

namespace Tavro {
namespace Drune {

class DruneTemporaryTableManager;

class DruneTempTableMetadataCache : public DruneMetadataCache
{
public:
    // The manager is the connection's and outlives the cache.
    DruneTempTableMetadataCache(IDruneHiveClient& in_client, DruneTemporaryTableManager& in_manager,
                                DruneSettings& in_settings, Support::ILogger& in_log,
                                const std::string& in_currentCatalog);

private:
    DruneTemporaryTableManager& m_manager;
};

} // namespace Drune
} // namespace Tavro
