// The display name of each catalog function (for logs) and the DSI metadata
// table that answers it. One immutable instance for the process.
#pragma once

#include "DSI/DSIMetadataTableID.h"
#include "ODBC/CatalogFunctionId.h"

namespace Tavro {
namespace ODBC {

class CatalogFunctionInfo
{
public:
    static const CatalogFunctionInfo& GetInstance();

    CatalogFunctionInfo(const CatalogFunctionInfo&) = delete;
    CatalogFunctionInfo& operator=(const CatalogFunctionInfo&) = delete;

    /// An identifier that names no catalog function raises HY000
    /// "MetadataTableIDNotFoundForCatalogFunctionId".
    DSI::DSIMetadataTableID GetDSIMetadataTableIdForCatalogFunctionId(CatalogFunctionId in_id) const;

    /// "SQLTables", "SQLTables (catalogs)", ... "SQLGetTypeInfo"; the
    /// identifier must name a catalog function.
    const char* GetString(CatalogFunctionId in_id) const;

private:
    CatalogFunctionInfo() = default;
};

} // namespace ODBC
} // namespace Tavro
