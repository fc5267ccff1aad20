#pragma once

#include "Support/AutoPtr.h"
#include "Support/tavro_wstring.h"
#include "driver/DataEngine/DruneSchemasMetadataCache.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace Tavro {
namespace Drune {

// The root of one metadata cache; the backend client fills it directly
// during a bulk table load.
class DruneCatalogMetadataCache
{
public:
    DruneCatalogMetadataCache() = default;
    virtual ~DruneCatalogMetadataCache() = default;

    DruneCatalogMetadataCache(const DruneCatalogMetadataCache&) = delete;
    DruneCatalogMetadataCache& operator=(const DruneCatalogMetadataCache&) = delete;

    // By catalog name (UTF-8, byte order).
    std::map<std::string, Support::AutoPtr<DruneSchemasMetadataCache>> m_schemasByCatalog;

    // May hold the empty name, which stands for the server's temporary
    // schemas when it supports catalogs.
    std::set<std::string> m_catalogs;

    // The non-empty names of m_catalogs in set order, built once for
    // catalog-only table lists.
    std::vector<Support::tavro_wstring> m_catalogList;

    bool m_areCatalogsFetched = false;
    bool m_isCatalogListBuilt = false;
};

} // namespace Drune
} // namespace Tavro
