#pragma once

#include "Support/tavro_wstring.h"

namespace Tavro {
namespace SQLEngine {

// A table name as written: each part with whether it was a quoted
// identifier. A part not written is empty.
struct AEQTableName
{
    Support::tavro_wstring m_catalogName;
    bool m_isCatalogQuoted = false;
    Support::tavro_wstring m_schemaName;
    bool m_isSchemaQuoted = false;
    Support::tavro_wstring m_tableName;
    bool m_isTableQuoted = false;
};

// A column name as written, with the table name that qualifies it; a column
// name stands wherever a table name is expected.
struct AEQColumnName : AEQTableName
{
    Support::tavro_wstring m_columnName;
    bool m_isColumnQuoted = false;
};

} // namespace SQLEngine
} // namespace Tavro
