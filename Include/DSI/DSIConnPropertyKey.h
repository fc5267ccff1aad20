#pragma once

#include <cstdint>

namespace Tavro {
namespace DSI {

// Every fact a connection reports through SQLGetInfo and every ODBC connection
// attribute it keeps, numbered from 0 in this order. The list is written once
// so that the enumeration and the table of key names cannot drift apart:
// expand DSI_CONN_PROPERTY_KEY_LIST with a macro taking one name.
#define DSI_CONN_PROPERTY_KEY_LIST(X)                         \
    X(DSI_CONN_ALL)                                           \
    X(DSI_CONN_ACCESSIBLE_PROCEDURES)                         \
    X(DSI_CONN_ACCESSIBLE_TABLES)                             \
    X(DSI_CONN_ADVANCED_CURSOR_TYPES)                         \
    X(DSI_CONN_AGGREGATE_FUNCTIONS)                           \
    X(DSI_CONN_ALTER_DOMAIN)                                  \
    X(DSI_CONN_ALTER_TABLE)                                   \
    X(DSI_CONN_BOOKMARK_PERSISTENCE)                          \
    X(DSI_CONN_CATALOG_LOCATION)                              \
    X(DSI_CONN_CATALOG_NAME)                                  \
    X(DSI_CONN_CATALOG_NAME_SEPARATOR)                        \
    X(DSI_CONN_CATALOG_TERM)                                  \
    X(DSI_CONN_CATALOG_USAGE)                                 \
    X(DSI_CONN_COLLATION_SEQ)                                 \
    X(DSI_CONN_COLUMN_ALIAS)                                  \
    X(DSI_CONN_CONCAT_NULL_BEHAVIOR)                          \
    X(DSI_CONN_ACCESS_MODE)                                   \
    X(DSI_CONN_ANSI_APP)                                      \
    X(DSI_CONN_AUTO_IPD)                                      \
    X(DSI_CONN_AUTOCOMMIT)                                    \
    X(DSI_CONN_CONNECTION_DEAD)                               \
    X(DSI_CONN_CONNECTION_TIMEOUT)                            \
    X(DSI_CONN_CURRENT_CATALOG)                               \
    X(DSI_CONN_LOGIN_TIMEOUT)                                 \
    X(DSI_CONN_PACKET_SIZE)                                   \
    X(DSI_CONN_QUIET_MODE)                                    \
    X(DSI_CONN_TRANSACTION_ISOLATION)                         \
    X(DSI_CONN_CONVERT_FUNCTIONS)                             \
    X(DSI_CONN_CORRELATION_NAME)                              \
    X(DSI_CONN_CREATE_ASSERTION)                              \
    X(DSI_CONN_CREATE_CHARACTER_SET)                          \
    X(DSI_CONN_CREATE_COLLATION)                              \
    X(DSI_CONN_CREATE_DOMAIN)                                 \
    X(DSI_CONN_CREATE_SCHEMA)                                 \
    X(DSI_CONN_CREATE_TABLE)                                  \
    X(DSI_CONN_CREATE_TRANSLATION)                            \
    X(DSI_CONN_CREATE_VIEW)                                   \
    X(DSI_CONN_CURSOR_COMMIT_BEHAVIOR)                        \
    X(DSI_CONN_CURSOR_ROLLBACK_BEHAVIOR)                      \
    X(DSI_CONN_CURSOR_SENSITIVITY)                            \
    X(DSI_CONN_DATA_SOURCE_READ_ONLY)                         \
    X(DSI_CONN_DBMS_NAME)                                     \
    X(DSI_CONN_DBMS_VER)                                      \
    X(DSI_CONN_DATETIME_LITERALS)                             \
    X(DSI_CONN_DDL_INDEX)                                     \
    X(DSI_CONN_DEFAULT_TXN_ISOLATION)                         \
    X(DSI_CONN_DESCRIBE_PARAMETER)                            \
    X(DSI_CONN_DROP_ASSERTION)                                \
    X(DSI_CONN_DROP_CHARACTER_SET)                            \
    X(DSI_CONN_DROP_COLLATION)                                \
    X(DSI_CONN_DROP_DOMAIN)                                   \
    X(DSI_CONN_DROP_SCHEMA)                                   \
    X(DSI_CONN_DROP_TABLE)                                    \
    X(DSI_CONN_DROP_TRANSLATION)                              \
    X(DSI_CONN_DROP_VIEW)                                     \
    X(DSI_CONN_EXPRESSIONS_IN_ORDERBY)                        \
    X(DSI_CONN_GROUP_BY)                                      \
    X(DSI_CONN_IDENTIFIER_CASE)                               \
    X(DSI_CONN_IDENTIFIER_QUOTE_CHAR)                         \
    X(DSI_CONN_INDEX_KEYWORDS)                                \
    X(DSI_CONN_INSERT_STATEMENT)                              \
    X(DSI_CONN_INTEGRITY)                                     \
    X(DSI_CONN_KEYWORDS)                                      \
    X(DSI_CONN_LIKE_ESCAPE_CLAUSE)                            \
    X(DSI_CONN_MAX_ASYNC_CONCURRENT_STATEMENTS)               \
    X(DSI_CONN_MAX_BINARY_LITERAL_LEN)                        \
    X(DSI_CONN_MAX_CATALOG_NAME_LEN)                          \
    X(DSI_CONN_MAX_CHAR_LITERAL_LEN)                          \
    X(DSI_CONN_MAX_COLUMN_NAME_LEN)                           \
    X(DSI_CONN_MAX_COLUMNS_IN_GROUP_BY)                       \
    X(DSI_CONN_MAX_COLUMNS_IN_INDEX)                          \
    X(DSI_CONN_MAX_COLUMNS_IN_ORDER_BY)                       \
    X(DSI_CONN_MAX_COLUMNS_IN_SELECT)                         \
    X(DSI_CONN_MAX_COLUMNS_IN_TABLE)                          \
    X(DSI_CONN_MAX_CONCURRENT_ACTIVITIES)                     \
    X(DSI_CONN_MAX_CURSOR_NAME_LEN)                           \
    X(DSI_CONN_MAX_IDENTIFIER_LEN)                            \
    X(DSI_CONN_MAX_INDEX_SIZE)                                \
    X(DSI_CONN_MAX_PROCEDURE_NAME_LEN)                        \
    X(DSI_CONN_MAX_ROW_SIZE)                                  \
    X(DSI_CONN_MAX_ROW_SIZE_INCLUDES_LONG)                    \
    X(DSI_CONN_MAX_SCHEMA_NAME_LEN)                           \
    X(DSI_CONN_MAX_STATEMENT_LEN)                             \
    X(DSI_CONN_MAX_TABLE_NAME_LEN)                            \
    X(DSI_CONN_MAX_TABLES_IN_SELECT)                          \
    X(DSI_CONN_MAX_USER_NAME_LEN)                             \
    X(DSI_CONN_MULT_RESULT_SETS)                              \
    X(DSI_CONN_MULTIPLE_ACTIVE_TXN)                           \
    X(DSI_CONN_NON_NULLABLE_COLUMNS)                          \
    X(DSI_CONN_NULL_COLLATION)                                \
    X(DSI_CONN_NUMERIC_FUNCTIONS)                             \
    X(DSI_CONN_ODBC_SQL_CONFORMANCE)                          \
    X(DSI_CONN_OJ_CAPABILITIES)                               \
    X(DSI_CONN_ORDER_BY_COLUMNS_IN_SELECT)                    \
    X(DSI_CONN_OUTER_JOINS)                                   \
    X(DSI_CONN_PARAM_ARRAY_ROW_COUNTS)                        \
    X(DSI_CONN_PROCEDURE_TERM)                                \
    X(DSI_CONN_PROCEDURES)                                    \
    X(DSI_CONN_QUOTED_IDENTIFIER_CASE)                        \
    X(DSI_CONN_SCHEMA_TERM)                                   \
    X(DSI_CONN_SCHEMA_USAGE)                                  \
    X(DSI_CONN_SERVER_NAME)                                   \
    X(DSI_CONN_SPECIAL_CHARACTERS)                            \
    X(DSI_CONN_SQL_CONFORMANCE)                               \
    X(DSI_CONN_STRING_FUNCTIONS)                              \
    X(DSI_CONN_SUBQUERIES)                                    \
    X(DSI_CONN_SUPPORTED_SQL_BIGINT_CONVERSIONS)              \
    X(DSI_CONN_SUPPORTED_SQL_BINARY_CONVERSIONS)              \
    X(DSI_CONN_SUPPORTED_SQL_BIT_CONVERSIONS)                 \
    X(DSI_CONN_SUPPORTED_SQL_CHAR_CONVERSIONS)                \
    X(DSI_CONN_SUPPORTED_SQL_GUID_CONVERSIONS)                \
    X(DSI_CONN_SUPPORTED_SQL_DATE_CONVERSIONS)                \
    X(DSI_CONN_SUPPORTED_SQL_DECIMAL_CONVERSIONS)             \
    X(DSI_CONN_SUPPORTED_SQL_DOUBLE_CONVERSIONS)              \
    X(DSI_CONN_SUPPORTED_SQL_FLOAT_CONVERSIONS)               \
    X(DSI_CONN_SUPPORTED_SQL_INTEGER_CONVERSIONS)             \
    X(DSI_CONN_SUPPORTED_SQL_INTERVAL_YEAR_MONTH_CONVERSIONS) \
    X(DSI_CONN_SUPPORTED_SQL_INTERVAL_DAY_TIME_CONVERSIONS)   \
    X(DSI_CONN_SUPPORTED_SQL_LONGVARBINARY_CONVERSIONS)       \
    X(DSI_CONN_SUPPORTED_SQL_LONGVARCHAR_CONVERSIONS)         \
    X(DSI_CONN_SUPPORTED_SQL_NUMERIC_CONVERSIONS)             \
    X(DSI_CONN_SUPPORTED_SQL_REAL_CONVERSIONS)                \
    X(DSI_CONN_SUPPORTED_SQL_SMALLINT_CONVERSIONS)            \
    X(DSI_CONN_SUPPORTED_SQL_TIME_CONVERSIONS)                \
    X(DSI_CONN_SUPPORTED_SQL_TIMESTAMP_CONVERSIONS)           \
    X(DSI_CONN_SUPPORTED_SQL_TINYINT_CONVERSIONS)             \
    X(DSI_CONN_SUPPORTED_SQL_VARBINARY_CONVERSIONS)           \
    X(DSI_CONN_SUPPORTED_SQL_VARCHAR_CONVERSIONS)             \
    X(DSI_CONN_SUPPORTED_SQL_WCHAR_CONVERSIONS)               \
    X(DSI_CONN_SUPPORTED_SQL_WLONGVARCHAR_CONVERSIONS)        \
    X(DSI_CONN_SUPPORTED_SQL_WVARCHAR_CONVERSIONS)            \
    X(DSI_CONN_SYSTEM_FUNCTIONS)                              \
    X(DSI_CONN_TABLE_TERM)                                    \
    X(DSI_CONN_TIMEDATE_ADD_INTERVALS)                        \
    X(DSI_CONN_TIMEDATE_DIFF_INTERVALS)                       \
    X(DSI_CONN_TIMEDATE_FUNCTIONS)                            \
    X(DSI_CONN_TXN_CAPABLE)                                   \
    X(DSI_CONN_TXN_ISOLATION_OPTION)                          \
    X(DSI_CONN_UNION)                                         \
    X(DSI_CONN_USER_NAME)                                     \
    X(DSI_CONN_BATCH_ROW_COUNT)                               \
    X(DSI_CONN_BATCH_SUPPORT)                                 \
    X(DSI_CONN_DYNAMIC_CURSOR_ATTRIBUTES1)                    \
    X(DSI_CONN_DYNAMIC_CURSOR_ATTRIBUTES2)                    \
    X(DSI_CONN_FORWARD_ONLY_CURSOR_ATTRIBUTES1)               \
    X(DSI_CONN_FORWARD_ONLY_CURSOR_ATTRIBUTES2)               \
    X(DSI_CONN_INFO_SCHEMA_VIEWS)                             \
    X(DSI_CONN_KEYSET_CURSOR_ATTRIBUTES1)                     \
    X(DSI_CONN_KEYSET_CURSOR_ATTRIBUTES2)                     \
    X(DSI_CONN_PARAM_ARRAY_SELECTS)                           \
    X(DSI_CONN_ROW_UPDATES)                                   \
    X(DSI_CONN_SEARCH_PATTERN_ESCAPE)                         \
    X(DSI_CONN_STATIC_CURSOR_ATTRIBUTES1)                     \
    X(DSI_CONN_STATIC_CURSOR_ATTRIBUTES2)                     \
    X(DSI_CONN_SQL92_DATETIME_FUNCTIONS)                      \
    X(DSI_CONN_SQL92_FOREIGN_KEY_DELETE_RULE)                 \
    X(DSI_CONN_SQL92_FOREIGN_KEY_UPDATE_RULE)                 \
    X(DSI_CONN_SQL92_NUMERIC_VALUE_FUNCTIONS)                 \
    X(DSI_CONN_SQL92_PREDICATES)                              \
    X(DSI_CONN_SQL92_GRANT)                                   \
    X(DSI_CONN_SQL92_RELATIONAL_JOIN_OPERATORS)               \
    X(DSI_CONN_SQL92_REVOKE)                                  \
    X(DSI_CONN_SQL92_ROW_VALUE_CONSTRUCTOR)                   \
    X(DSI_CONN_SQL92_STRING_FUNCTIONS)                        \
    X(DSI_CONN_SQL92_VALUE_EXPRESSIONS)                       \
    X(DSI_CONN_MAX_PARAMSET_COUNT)                            \
    X(DSI_CONN_SHOULD_COMPRESS)                               \
    X(DSI_CONN_CONNECTION_STRING)                             \
    X(DSI_CONN_REFRESH_MODEL)                                 \
    X(DSI_CONN_DRIVER_NAME)                                   \
    X(DSI_CONN_DRIVER_VER)                                    \
    X(DSI_CONN_TRANSLATE_LIB)                                 \
    X(DSI_CONN_TRANSLATE_OPTION)                              \
    X(DSI_CONN_APP_CHAR_ENCODING)                             \
    X(DSI_CONN_RETURN_ESCAPE_CLAUSE)                          \
    X(DSI_CONN_ALLOW_CURSOR_ABANDONMENT)                      \
    X(DSI_CONN_ODBC_PARAMSET_EXECUTION_ERROR_BEHAVIOUR)       \
    X(DSI_CONN_STOP_ON_ERROR)                                 \
    X(DSI_CONN_ODBC_VALIDATE_PARAMETER_COUNT)

enum DSIConnPropertyKey : int32_t
{
#define DSI_CONN_PROPERTY_KEY_ENUMERATOR(name) name,
    DSI_CONN_PROPERTY_KEY_LIST(DSI_CONN_PROPERTY_KEY_ENUMERATOR)
#undef DSI_CONN_PROPERTY_KEY_ENUMERATOR
};

// DSI_CONN_ALL stands for every property and has no value of its own.
constexpr int32_t DSI_CONN_PROPERTY_KEY_COUNT = DSI_CONN_ODBC_VALIDATE_PARAMETER_COUNT + 1;

} // namespace DSI
} // namespace Tavro
