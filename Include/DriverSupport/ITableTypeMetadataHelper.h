#pragma once

#include "Support/tavro_wstring.h"

#include <string>

namespace Tavro {
namespace DriverSupport {

// What the driver knows of a table's type beyond the SQL engine ("TABLE",
// "VIEW", ...), for the TABLE_TYPE column of SQLTables. Implemented by the
// product's metadata cache.
class ITableTypeMetadataHelper
{
public:
    virtual ~ITableTypeMetadataHelper() = default;

    // The type of the table; the reference stays valid while the helper
    // lives and is not asked again.
    virtual const std::string& GetTableType(const Support::tavro_wstring& in_catalog,
                                            const Support::tavro_wstring& in_schema,
                                            const Support::tavro_wstring& in_table) = 0;
};

} // namespace DriverSupport
} // namespace Tavro
