#pragma once

#include "Support/AutoPtr.h"
#include "driver/DataEngine/DruneTablesMetadataCache.h"

#include <map>
#include <set>
#include <string>

namespace Tavro {
namespace Drune {

// The schemas of one catalog. Once m_isFetched is set the schema list is
// complete and the server is not asked again.
class DruneSchemasMetadataCache
{
public:
    DruneSchemasMetadataCache() = default;
    virtual ~DruneSchemasMetadataCache() = default;

    DruneSchemasMetadataCache(const DruneSchemasMetadataCache&) = delete;
    DruneSchemasMetadataCache& operator=(const DruneSchemasMetadataCache&) = delete;

    // UTF-8, byte order.
    std::set<std::string> m_schemas;

    bool m_isFetched = false;

    // By schema name; a node may exist for a schema not (yet) in m_schemas.
    std::map<std::string, Support::AutoPtr<DruneTablesMetadataCache>> m_tablesBySchema;
};

} // namespace Drune
} // namespace Tavro
