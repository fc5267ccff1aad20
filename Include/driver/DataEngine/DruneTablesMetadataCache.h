#pragma once

#include "DSI/DSIResultSetColumns.h"
#include "Support/AutoPtr.h"
#include "Support/tavro_wstring.h"
#include "driver/DataEngine/DruneTableDescription.h"
#include "driver/Utils/DruneUtils.h"

#include <map>
#include <set>
#include <string>

namespace Tavro {
namespace Drune {

// The cached columns of one table, with their remarks.
class DruneTableMetadata
{
public:
    DruneTableMetadata() : m_columns(new DSI::DSIResultSetColumns(true)) {}

    DruneTableMetadata(const DruneTableMetadata&) = delete;
    DruneTableMetadata& operator=(const DruneTableMetadata&) = delete;

    // Owns its columns; never null.
    Support::AutoPtr<DSI::DSIResultSetColumns> m_columns;

    // By column name, each remark owned; a missing or null remark means the
    // column has none. Filled by DruneUtils::RetrieveColumnRemarks.
    DruneColumnRemarks m_columnRemarks;
};

// The tables of one schema. Once m_isFetched is set the table list is
// complete and the server is not asked again.
class DruneTablesMetadataCache
{
public:
    DruneTablesMetadataCache() = default;

    DruneTablesMetadataCache(const DruneTablesMetadataCache&) = delete;
    DruneTablesMetadataCache& operator=(const DruneTablesMetadataCache&) = delete;

    std::set<DruneTableDescription> m_tables;

    bool m_isFetched = false;

    // By table name (UTF-8, byte order); only tables whose columns were read.
    std::map<std::string, Support::AutoPtr<DruneTableMetadata>> m_tableMetadata;
};

} // namespace Drune
} // namespace Tavro
