// The one place where result columns are typed: a Hive type name (as DESC
// rows give it) or a TTypeId with qualifiers (as the protocol's metadata
// gives it) becomes an SqlTypeMetadata and a DSIColumnMetadata wrapped in a
// DSIResultSetColumn, with the settings deciding lengths, Unicode types and
// the ODBC version's date codes. Also the statement-kind and declaration
// checks that belong to the same decisions. Stateless.
#pragma once

#include "DSI/DSIColumn.h"
#include "Support/AutoPtr.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <map>
#include <string>

namespace Tavro {
namespace Support {
class ILogger;
class SqlTypeMetadata;
} // namespace Support

namespace DSI {
class DSIResultSetColumns;
class IColumns;
} // namespace DSI

namespace SQLEngine {
class AEQuery;
}

namespace Drune {

class DruneSettings;

// Orders ASCII text without regard to case.
struct DruneCaseInsensitiveLess
{
    bool operator()(const std::string& in_left, const std::string& in_right) const;
};

// Hive type name to ODBC SQL type; a name not in it is a VARCHAR (string,
// void and the complex types).
extern const std::map<std::string, int16_t, DruneCaseInsensitiveLess> HIVE_TYPE_TO_SQL_TYPE_MAP;
// TTypeId to ODBC SQL type; STRING_TYPE, NULL_TYPE and the other absent ids
// are typed by the schema code.
extern const std::map<int32_t, int16_t> HIVE_TYPE_ID_TO_SQL_TYPE_MAP;

// The catalog, schema and table names of the columns of one result,
// converted once for all of them.
struct DruneColumnNames
{
    DruneColumnNames(const std::string& in_catalog, const std::string& in_schema, const std::string& in_table)
        : m_catalog(in_catalog), m_schema(in_schema), m_table(in_table)
    {
    }

    Support::tavro_wstring m_catalog;
    Support::tavro_wstring m_schema;
    Support::tavro_wstring m_table;
};

class DruneHiveResultSetUtilities
{
public:
    using ColumnPtr = Support::AutoPtr<DSI::DSIResultSetColumn>;

    // The builders below over names converted beforehand.
    static ColumnPtr CreateResultSetBasicColumn(const DruneColumnNames& in_names,
                                                const Support::tavro_wstring& in_columnName, int16_t in_sqlType,
                                                const DruneSettings& in_settings);
    static ColumnPtr CreateResultSetCharColumn(const DruneColumnNames& in_names,
                                               const Support::tavro_wstring& in_columnName,
                                               const DruneSettings& in_settings, int32_t in_length);
    static ColumnPtr CreateResultSetVarcharColumn(const DruneColumnNames& in_names,
                                                  const Support::tavro_wstring& in_columnName,
                                                  const DruneSettings& in_settings, int32_t in_length);
    static ColumnPtr CreateResultSetDecimalColumn(const DruneColumnNames& in_names,
                                                  const Support::tavro_wstring& in_columnName,
                                                  const DruneSettings& in_settings, int16_t in_precision,
                                                  int16_t in_scale);
    static ColumnPtr CreateResultSetIntervalColumn(const DruneColumnNames& in_names,
                                                   const Support::tavro_wstring& in_columnName, int16_t in_sqlType,
                                                   const DruneSettings& in_settings);

    // The column of a Hive type name such as "decimal(10,2)" or
    // "varchar(64)". A negative decimal precision raises the type
    // metadata's bad-precision error.
    static ColumnPtr CreateSelectColumn(const std::string& in_catalog, const std::string& in_schema,
                                        const std::string& in_table, const std::string& in_columnName,
                                        const std::string& in_typeName, Support::ILogger& in_log,
                                        const DruneSettings& in_settings);
    static ColumnPtr CreateSelectColumn(const DruneColumnNames& in_names, const Support::tavro_wstring& in_columnName,
                                        const std::string& in_typeName, Support::ILogger& in_log,
                                        const DruneSettings& in_settings);

    static ColumnPtr CreateResultSetBasicColumn(const std::string& in_catalog, const std::string& in_schema,
                                                const std::string& in_table, const std::string& in_columnName,
                                                int16_t in_sqlType, const DruneSettings& in_settings);
    static ColumnPtr CreateResultSetCharColumn(const std::string& in_catalog, const std::string& in_schema,
                                               const std::string& in_table, const std::string& in_columnName,
                                               const DruneSettings& in_settings, int32_t in_length);
    static ColumnPtr CreateResultSetVarcharColumn(const std::string& in_catalog, const std::string& in_schema,
                                                  const std::string& in_table, const std::string& in_columnName,
                                                  const DruneSettings& in_settings, int32_t in_length);
    static ColumnPtr CreateResultSetDecimalColumn(const std::string& in_catalog, const std::string& in_schema,
                                                  const std::string& in_table, const std::string& in_columnName,
                                                  const DruneSettings& in_settings, int16_t in_precision,
                                                  int16_t in_scale);
    // in_sqlType is one of the ODBC interval codes.
    static ColumnPtr CreateResultSetIntervalColumn(const std::string& in_catalog, const std::string& in_schema,
                                                   const std::string& in_table, const std::string& in_columnName,
                                                   int16_t in_sqlType, const DruneSettings& in_settings);

    // The result columns of a statement the SQL engine prepared, rebuilt
    // from the engine's; with unique names and a query, each column of a
    // table is named "table.column". in_query may be null.
    static Support::AutoPtr<DSI::DSIResultSetColumns>
    CreateResultSetColumns(DSI::IColumns* in_columns, const DruneSettings& in_settings, Support::ILogger& in_log,
                           bool in_uniqueColumnNames, const SQLEngine::AEQuery* in_query);

    // The type name and local type name of the metadata's SQL type.
    static void RectifyTypeName(Support::SqlTypeMetadata& io_metadata);
    static void RectifySqlCharacterTypes(int16_t& io_sqlType, const DruneSettings& in_settings);
    static void RectifySqlTypeBaseOnOdbcVer(int16_t& io_sqlType, const DruneSettings& in_settings);

    // Drops the "LIMIT_ZERO." alias prefix of a LIMIT 0 schema query.
    static void RectifyLimitZeroResultSetColumnName(std::string& io_name);

    // True when running the statement yields a row count and no result set.
    static bool HasRowCountResult(const std::string& in_query, const DruneSettings& in_settings);

    // Declarations the driver may write into CREATE TABLE.
    static bool IsValidCharColLen(int64_t in_length);
    static bool IsValidVarcharColLen(int64_t in_length);
    static bool IsValidDecimalType(int64_t in_precision, int64_t in_scale);
};

} // namespace Drune
} // namespace Tavro
