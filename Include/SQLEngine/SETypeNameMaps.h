#pragma once

#include "Support/tavro_wstring.h"

#include <cstdint>
#include <map>

namespace Tavro {
namespace SQLEngine {

// The type names that SQL text may give as the target of CAST and CONVERT,
// mapped to ODBC SQL type codes: the ODBC names ("SQL_INTEGER") and the SQL-92
// names ("INTEGER"). Names match with case ignored. Both maps are built on
// first use and read-only afterwards, so lookups take no lock.
class SETypeNameMaps
{
public:
    // The code of an ODBC type name, or 0 when the name is none.
    static int16_t TypeNameToSQLType(const Support::tavro_wstring& in_typeName);

    // The code of an SQL-92 type name, or 0 when the name is none.
    static int16_t SQL92TypeNameToSQLType(const Support::tavro_wstring& in_typeName);

private:
    using NameMap = std::map<Support::tavro_wstring, int16_t, Support::tavro_wstring::CaseInsensitiveComparator>;

    SETypeNameMaps();

    static const SETypeNameMaps& GetInstance();
    static int16_t Find(const NameMap& in_map, const Support::tavro_wstring& in_typeName);

    NameMap m_odbcTypeNames;
    NameMap m_sql92TypeNames;
};

} // namespace SQLEngine
} // namespace Tavro
