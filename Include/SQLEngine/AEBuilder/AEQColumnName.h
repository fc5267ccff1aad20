#pragma once

#include "Support/tavro_wstring.h"

namespace Tavro {
namespace SQLEngine {

// A qualified table name as written: catalog, schema and table, each with
// whether it was a quoted identifier. A part not written is empty.
class AEQTableName
{
public:
    // Copies of the shared empty string: a name is made for every column
    // reference, and decoding empty wide text would cost a conversion each.
    AEQTableName()
        : m_catalogName(Support::EMPTY_WSTR), m_schemaName(Support::EMPTY_WSTR), m_tableName(Support::EMPTY_WSTR)
    {
    }

    Support::tavro_wstring m_catalogName;
    bool m_isCatalogNameQuoted = false;
    Support::tavro_wstring m_schemaName;
    bool m_isSchemaNameQuoted = false;
    Support::tavro_wstring m_tableName;
    bool m_isTableNameQuoted = false;
};

// A qualified column name as written: the qualifier, then the column and
// whether it was quoted.
class AEQColumnName : public AEQTableName
{
public:
    AEQColumnName() : m_columnName(Support::EMPTY_WSTR) {}

    Support::tavro_wstring m_columnName;
    bool m_isColumnNameQuoted = false;
};

} // namespace SQLEngine
} // namespace Tavro
