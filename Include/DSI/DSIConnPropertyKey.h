/*
 * Keeps one macro list of connection properties and turns it into an enumeration and a key count.
 * The list produces nothing by itself: a user defines a macro with five parameters, passes its
 * name to the list, and the preprocessor applies it to each entry in turn. The enumeration is made
 * this way, and the count is then taken from its last enumerator, so valid keys run from 0 to the
 * count minus 1. An expansion that uses the information-type or attribute column needs those
 * names, including NO_INFO and NO_ATTR, to have a meaning where it is expanded. Macros ignore
 * namespaces, so the list is visible wherever this header is included.
 */
#pragma once

#include <cstdint>

namespace Tavro {
namespace DSI {

// Every fact a connection reports through SQLGetInfo and every ODBC connection
// attribute it keeps, numbered from 0 in this order. The list is written once
// and every table about connection properties is generated from it: the
// enumeration, the key names, the attribute and information-type maps and the
// defaults. Expand DSI_CONN_PROPERTY_KEY_LIST with a macro taking
//
//   (key, information type, attribute, default kind, default)
//
// - the information type is the SQLGetInfo type that reads the property, or
//   NO_INFO when the driver, the environment or the ODBC layer answers it, or
//   only the ODBC layer and the SQL engine read the key;
// - the attribute is the connection attribute that maps to it, or NO_ATTR;
//   CONN_ATTR_CONNECTION_STRING and CONN_ATTR_REFRESH_MODEL are the driver's
//   own attributes 122 and 123;
// - the default kind is the value's attribute type (WSTR, INT16, INT32,
//   UINT16, UINT32, UINT_NATIVE), COMPUTED for a default the connection works
//   out when it installs it, or NONE for the key that stands for all keys.
//
// Information types and attributes are only named here: a macro that expands
// the list for the names alone needs no ODBC header.
#define DSI_CONN_PROPERTY_KEY_LIST(X)                                                                                 \
    X(DSI_CONN_ALL, NO_INFO, NO_ATTR, NONE, 0)                                                                        \
    X(DSI_CONN_ACCESSIBLE_PROCEDURES, SQL_ACCESSIBLE_PROCEDURES, NO_ATTR, WSTR, "Y")                                  \
    X(DSI_CONN_ACCESSIBLE_TABLES, SQL_ACCESSIBLE_TABLES, NO_ATTR, WSTR, "Y")                                          \
    X(DSI_CONN_ADVANCED_CURSOR_TYPES, NO_INFO, NO_ATTR, UINT16, 0)                                                    \
    X(DSI_CONN_AGGREGATE_FUNCTIONS, SQL_AGGREGATE_FUNCTIONS, NO_ATTR, UINT32, 0x7F)                                   \
    X(DSI_CONN_ALTER_DOMAIN, SQL_ALTER_DOMAIN, NO_ATTR, UINT32, 1)                                                    \
    X(DSI_CONN_ALTER_TABLE, SQL_ALTER_TABLE, NO_ATTR, UINT32, 0x100)                                                  \
    X(DSI_CONN_BOOKMARK_PERSISTENCE, SQL_BOOKMARK_PERSISTENCE, NO_ATTR, UINT32, 0)                                    \
    X(DSI_CONN_CATALOG_LOCATION, SQL_CATALOG_LOCATION, NO_ATTR, UINT16, 1)                                            \
    X(DSI_CONN_CATALOG_NAME, SQL_CATALOG_NAME, NO_ATTR, WSTR, "Y")                                                    \
    X(DSI_CONN_CATALOG_NAME_SEPARATOR, SQL_CATALOG_NAME_SEPARATOR, NO_ATTR, WSTR, ".")                                \
    X(DSI_CONN_CATALOG_TERM, SQL_CATALOG_TERM, NO_ATTR, WSTR, "catalog")                                              \
    X(DSI_CONN_CATALOG_USAGE, SQL_CATALOG_USAGE, NO_ATTR, UINT32, 0x1F)                                               \
    X(DSI_CONN_COLLATION_SEQ, SQL_COLLATION_SEQ, NO_ATTR, COMPUTED, 0)                                                \
    X(DSI_CONN_COLUMN_ALIAS, SQL_COLUMN_ALIAS, NO_ATTR, WSTR, "Y")                                                    \
    X(DSI_CONN_CONCAT_NULL_BEHAVIOR, SQL_CONCAT_NULL_BEHAVIOR, NO_ATTR, UINT16, 0)                                    \
    X(DSI_CONN_ACCESS_MODE, NO_INFO, SQL_ATTR_ACCESS_MODE, UINT32, 0)                                                 \
    X(DSI_CONN_ANSI_APP, NO_INFO, SQL_ATTR_ANSI_APP, INT32, 0)                                                        \
    X(DSI_CONN_AUTO_IPD, NO_INFO, SQL_ATTR_AUTO_IPD, UINT32, 1)                                                       \
    X(DSI_CONN_AUTOCOMMIT, NO_INFO, SQL_ATTR_AUTOCOMMIT, UINT32, 1)                                                   \
    X(DSI_CONN_CONNECTION_DEAD, NO_INFO, SQL_ATTR_CONNECTION_DEAD, UINT32, 0)                                         \
    X(DSI_CONN_CONNECTION_TIMEOUT, NO_INFO, SQL_ATTR_CONNECTION_TIMEOUT, UINT32, 0)                                   \
    X(DSI_CONN_CURRENT_CATALOG, SQL_DATABASE_NAME, SQL_ATTR_CURRENT_CATALOG, WSTR, "")                                \
    X(DSI_CONN_LOGIN_TIMEOUT, NO_INFO, SQL_ATTR_LOGIN_TIMEOUT, UINT32, 0)                                             \
    X(DSI_CONN_PACKET_SIZE, NO_INFO, SQL_ATTR_PACKET_SIZE, UINT32, 4096)                                              \
    X(DSI_CONN_QUIET_MODE, NO_INFO, SQL_ATTR_QUIET_MODE, UINT_NATIVE, 0)                                              \
    X(DSI_CONN_TRANSACTION_ISOLATION, NO_INFO, SQL_ATTR_TXN_ISOLATION, UINT32, 1)                                     \
    X(DSI_CONN_CONVERT_FUNCTIONS, SQL_CONVERT_FUNCTIONS, NO_ATTR, UINT32, 3)                                          \
    X(DSI_CONN_CORRELATION_NAME, SQL_CORRELATION_NAME, NO_ATTR, UINT16, 2)                                            \
    X(DSI_CONN_CREATE_ASSERTION, SQL_CREATE_ASSERTION, NO_ATTR, UINT32, 0)                                            \
    X(DSI_CONN_CREATE_CHARACTER_SET, SQL_CREATE_CHARACTER_SET, NO_ATTR, UINT32, 0)                                    \
    X(DSI_CONN_CREATE_COLLATION, SQL_CREATE_COLLATION, NO_ATTR, UINT32, 0)                                            \
    X(DSI_CONN_CREATE_DOMAIN, SQL_CREATE_DOMAIN, NO_ATTR, UINT32, 0)                                                  \
    X(DSI_CONN_CREATE_SCHEMA, SQL_CREATE_SCHEMA, NO_ATTR, UINT32, 0)                                                  \
    X(DSI_CONN_CREATE_TABLE, SQL_CREATE_TABLE, NO_ATTR, UINT32, 0)                                                    \
    X(DSI_CONN_CREATE_TRANSLATION, SQL_CREATE_TRANSLATION, NO_ATTR, UINT32, 0)                                        \
    X(DSI_CONN_CREATE_VIEW, SQL_CREATE_VIEW, NO_ATTR, UINT32, 0)                                                      \
    X(DSI_CONN_CURSOR_COMMIT_BEHAVIOR, SQL_CURSOR_COMMIT_BEHAVIOR, NO_ATTR, UINT16, 1)                                \
    X(DSI_CONN_CURSOR_ROLLBACK_BEHAVIOR, SQL_CURSOR_ROLLBACK_BEHAVIOR, NO_ATTR, UINT16, 1)                            \
    X(DSI_CONN_CURSOR_SENSITIVITY, SQL_CURSOR_SENSITIVITY, NO_ATTR, UINT_NATIVE, 0)                                   \
    X(DSI_CONN_DATA_SOURCE_READ_ONLY, SQL_DATA_SOURCE_READ_ONLY, NO_ATTR, WSTR, "Y")                                  \
    X(DSI_CONN_DBMS_NAME, SQL_DBMS_NAME, NO_ATTR, WSTR, "TEXT")                                                       \
    X(DSI_CONN_DBMS_VER, SQL_DBMS_VER, NO_ATTR, WSTR, "00.00.0000")                                                   \
    X(DSI_CONN_DATETIME_LITERALS, SQL_DATETIME_LITERALS, NO_ATTR, UINT32, 0xFFFF)                                     \
    X(DSI_CONN_DDL_INDEX, SQL_DDL_INDEX, NO_ATTR, UINT32, 0)                                                          \
    X(DSI_CONN_DEFAULT_TXN_ISOLATION, SQL_DEFAULT_TXN_ISOLATION, NO_ATTR, UINT32, 1)                                  \
    X(DSI_CONN_DESCRIBE_PARAMETER, SQL_DESCRIBE_PARAMETER, NO_ATTR, WSTR, "Y")                                        \
    X(DSI_CONN_DROP_ASSERTION, SQL_DROP_ASSERTION, NO_ATTR, UINT32, 0)                                                \
    X(DSI_CONN_DROP_CHARACTER_SET, SQL_DROP_CHARACTER_SET, NO_ATTR, UINT32, 0)                                        \
    X(DSI_CONN_DROP_COLLATION, SQL_DROP_COLLATION, NO_ATTR, UINT32, 0)                                                \
    X(DSI_CONN_DROP_DOMAIN, SQL_DROP_DOMAIN, NO_ATTR, UINT32, 0)                                                      \
    X(DSI_CONN_DROP_SCHEMA, SQL_DROP_SCHEMA, NO_ATTR, UINT32, 0)                                                      \
    X(DSI_CONN_DROP_TABLE, SQL_DROP_TABLE, NO_ATTR, UINT32, 0)                                                        \
    X(DSI_CONN_DROP_TRANSLATION, SQL_DROP_TRANSLATION, NO_ATTR, UINT32, 0)                                            \
    X(DSI_CONN_DROP_VIEW, SQL_DROP_VIEW, NO_ATTR, UINT32, 0)                                                          \
    X(DSI_CONN_EXPRESSIONS_IN_ORDERBY, SQL_EXPRESSIONS_IN_ORDERBY, NO_ATTR, WSTR, "Y")                                \
    X(DSI_CONN_GROUP_BY, SQL_GROUP_BY, NO_ATTR, UINT16, 2)                                                            \
    X(DSI_CONN_IDENTIFIER_CASE, SQL_IDENTIFIER_CASE, NO_ATTR, UINT16, 4)                                              \
    X(DSI_CONN_IDENTIFIER_QUOTE_CHAR, SQL_IDENTIFIER_QUOTE_CHAR, NO_ATTR, WSTR, "\"")                                 \
    X(DSI_CONN_INDEX_KEYWORDS, SQL_INDEX_KEYWORDS, NO_ATTR, UINT32, 0)                                                \
    X(DSI_CONN_INSERT_STATEMENT, SQL_INSERT_STATEMENT, NO_ATTR, UINT32, 7)                                            \
    X(DSI_CONN_INTEGRITY, SQL_INTEGRITY, NO_ATTR, WSTR, "N")                                                          \
    X(DSI_CONN_KEYWORDS, SQL_KEYWORDS, NO_ATTR, WSTR, "")                                                             \
    X(DSI_CONN_LIKE_ESCAPE_CLAUSE, SQL_LIKE_ESCAPE_CLAUSE, NO_ATTR, WSTR, "Y")                                        \
    X(DSI_CONN_MAX_ASYNC_CONCURRENT_STATEMENTS, SQL_MAX_ASYNC_CONCURRENT_STATEMENTS, NO_ATTR, UINT32, 0)              \
    X(DSI_CONN_MAX_BINARY_LITERAL_LEN, SQL_MAX_BINARY_LITERAL_LEN, NO_ATTR, UINT32, 0)                                \
    X(DSI_CONN_MAX_CATALOG_NAME_LEN, SQL_MAX_CATALOG_NAME_LEN, NO_ATTR, UINT16, 0)                                    \
    X(DSI_CONN_MAX_CHAR_LITERAL_LEN, SQL_MAX_CHAR_LITERAL_LEN, NO_ATTR, UINT32, 0)                                    \
    X(DSI_CONN_MAX_COLUMN_NAME_LEN, SQL_MAX_COLUMN_NAME_LEN, NO_ATTR, UINT16, 0)                                      \
    X(DSI_CONN_MAX_COLUMNS_IN_GROUP_BY, SQL_MAX_COLUMNS_IN_GROUP_BY, NO_ATTR, UINT16, 0)                              \
    X(DSI_CONN_MAX_COLUMNS_IN_INDEX, SQL_MAX_COLUMNS_IN_INDEX, NO_ATTR, UINT16, 0)                                    \
    X(DSI_CONN_MAX_COLUMNS_IN_ORDER_BY, SQL_MAX_COLUMNS_IN_ORDER_BY, NO_ATTR, UINT16, 0)                              \
    X(DSI_CONN_MAX_COLUMNS_IN_SELECT, SQL_MAX_COLUMNS_IN_SELECT, NO_ATTR, UINT16, 0)                                  \
    X(DSI_CONN_MAX_COLUMNS_IN_TABLE, SQL_MAX_COLUMNS_IN_TABLE, NO_ATTR, UINT16, 0)                                    \
    X(DSI_CONN_MAX_CONCURRENT_ACTIVITIES, SQL_MAX_CONCURRENT_ACTIVITIES, NO_ATTR, UINT16, 0)                          \
    X(DSI_CONN_MAX_CURSOR_NAME_LEN, SQL_MAX_CURSOR_NAME_LEN, NO_ATTR, UINT16, 0)                                      \
    X(DSI_CONN_MAX_IDENTIFIER_LEN, SQL_MAX_IDENTIFIER_LEN, NO_ATTR, UINT16, 255)                                      \
    X(DSI_CONN_MAX_INDEX_SIZE, SQL_MAX_INDEX_SIZE, NO_ATTR, UINT32, 0)                                                \
    X(DSI_CONN_MAX_PROCEDURE_NAME_LEN, SQL_MAX_PROCEDURE_NAME_LEN, NO_ATTR, UINT16, 0)                                \
    X(DSI_CONN_MAX_ROW_SIZE, SQL_MAX_ROW_SIZE, NO_ATTR, UINT32, 0)                                                    \
    X(DSI_CONN_MAX_ROW_SIZE_INCLUDES_LONG, SQL_MAX_ROW_SIZE_INCLUDES_LONG, NO_ATTR, WSTR, "N")                        \
    X(DSI_CONN_MAX_SCHEMA_NAME_LEN, SQL_MAX_SCHEMA_NAME_LEN, NO_ATTR, UINT16, 256)                                    \
    X(DSI_CONN_MAX_STATEMENT_LEN, SQL_MAX_STATEMENT_LEN, NO_ATTR, UINT32, 0)                                          \
    X(DSI_CONN_MAX_TABLE_NAME_LEN, SQL_MAX_TABLE_NAME_LEN, NO_ATTR, UINT16, 0)                                        \
    X(DSI_CONN_MAX_TABLES_IN_SELECT, SQL_MAX_TABLES_IN_SELECT, NO_ATTR, UINT16, 0)                                    \
    X(DSI_CONN_MAX_USER_NAME_LEN, SQL_MAX_USER_NAME_LEN, NO_ATTR, UINT16, 0)                                          \
    X(DSI_CONN_MULT_RESULT_SETS, SQL_MULT_RESULT_SETS, NO_ATTR, WSTR, "N")                                            \
    X(DSI_CONN_MULTIPLE_ACTIVE_TXN, SQL_MULTIPLE_ACTIVE_TXN, NO_ATTR, WSTR, "Y")                                      \
    X(DSI_CONN_NON_NULLABLE_COLUMNS, SQL_NON_NULLABLE_COLUMNS, NO_ATTR, UINT16, 0)                                    \
    X(DSI_CONN_NULL_COLLATION, SQL_NULL_COLLATION, NO_ATTR, UINT16, 1)                                                \
    X(DSI_CONN_NUMERIC_FUNCTIONS, SQL_NUMERIC_FUNCTIONS, NO_ATTR, UINT32, 0xFFFFFF)                                   \
    X(DSI_CONN_ODBC_SQL_CONFORMANCE, SQL_ODBC_SQL_CONFORMANCE, NO_ATTR, INT16, 1)                                     \
    X(DSI_CONN_OJ_CAPABILITIES, SQL_OJ_CAPABILITIES, NO_ATTR, UINT32, 0x7F)                                           \
    X(DSI_CONN_ORDER_BY_COLUMNS_IN_SELECT, SQL_ORDER_BY_COLUMNS_IN_SELECT, NO_ATTR, WSTR, "N")                        \
    X(DSI_CONN_OUTER_JOINS, SQL_OUTER_JOINS, NO_ATTR, WSTR, "Y")                                                      \
    X(DSI_CONN_PARAM_ARRAY_ROW_COUNTS, SQL_PARAM_ARRAY_ROW_COUNTS, NO_ATTR, UINT32, 1)                                \
    X(DSI_CONN_PROCEDURE_TERM, SQL_PROCEDURE_TERM, NO_ATTR, WSTR, "")                                                 \
    X(DSI_CONN_PROCEDURES, SQL_PROCEDURES, NO_ATTR, WSTR, "N")                                                        \
    X(DSI_CONN_QUOTED_IDENTIFIER_CASE, SQL_QUOTED_IDENTIFIER_CASE, NO_ATTR, UINT16, 3)                                \
    X(DSI_CONN_SCHEMA_TERM, SQL_SCHEMA_TERM, NO_ATTR, WSTR, "schema")                                                 \
    X(DSI_CONN_SCHEMA_USAGE, SQL_SCHEMA_USAGE, NO_ATTR, UINT32, 0x1F)                                                 \
    X(DSI_CONN_SERVER_NAME, SQL_SERVER_NAME, NO_ATTR, WSTR, "")                                                       \
    X(DSI_CONN_SPECIAL_CHARACTERS, SQL_SPECIAL_CHARACTERS, NO_ATTR, WSTR, "")                                         \
    X(DSI_CONN_SQL_CONFORMANCE, SQL_SQL_CONFORMANCE, NO_ATTR, UINT32, 1)                                              \
    X(DSI_CONN_STRING_FUNCTIONS, SQL_STRING_FUNCTIONS, NO_ATTR, UINT32, 0x77FFF)                                      \
    X(DSI_CONN_SUBQUERIES, SQL_SUBQUERIES, NO_ATTR, UINT32, 0x1F)                                                     \
    X(DSI_CONN_SUPPORTED_SQL_BIGINT_CONVERSIONS, SQL_CONVERT_BIGINT, NO_ATTR, UINT32, 0xF87FFF)                       \
    X(DSI_CONN_SUPPORTED_SQL_BINARY_CONVERSIONS, SQL_CONVERT_BINARY, NO_ATTR, UINT32, 0xE40F01)                       \
    X(DSI_CONN_SUPPORTED_SQL_BIT_CONVERSIONS, SQL_CONVERT_BIT, NO_ATTR, UINT32, 0xE47FFF)                             \
    X(DSI_CONN_SUPPORTED_SQL_CHAR_CONVERSIONS, SQL_CONVERT_CHAR, NO_ATTR, UINT32, 0x1FFFFFF)                          \
    X(DSI_CONN_SUPPORTED_SQL_GUID_CONVERSIONS, SQL_CONVERT_GUID, NO_ATTR, UINT32, 0x1E00F01)                          \
    X(DSI_CONN_SUPPORTED_SQL_DATE_CONVERSIONS, SQL_CONVERT_DATE, NO_ATTR, UINT32, 0xE28F01)                           \
    X(DSI_CONN_SUPPORTED_SQL_DECIMAL_CONVERSIONS, SQL_CONVERT_DECIMAL, NO_ATTR, UINT32, 0xF863FF)                     \
    X(DSI_CONN_SUPPORTED_SQL_DOUBLE_CONVERSIONS, SQL_CONVERT_DOUBLE, NO_ATTR, UINT32, 0xF87FFF)                       \
    X(DSI_CONN_SUPPORTED_SQL_FLOAT_CONVERSIONS, SQL_CONVERT_FLOAT, NO_ATTR, UINT32, 0xF87FFF)                         \
    X(DSI_CONN_SUPPORTED_SQL_INTEGER_CONVERSIONS, SQL_CONVERT_INTEGER, NO_ATTR, UINT32, 0xF87FFF)                     \
    X(DSI_CONN_SUPPORTED_SQL_INTERVAL_YEAR_MONTH_CONVERSIONS, SQL_CONVERT_INTERVAL_YEAR_MONTH, NO_ATTR, UINT32,       \
      0xE86F1F)                                                                                                       \
    X(DSI_CONN_SUPPORTED_SQL_INTERVAL_DAY_TIME_CONVERSIONS, SQL_CONVERT_INTERVAL_DAY_TIME, NO_ATTR, UINT32, 0xF06F1F) \
    X(DSI_CONN_SUPPORTED_SQL_LONGVARBINARY_CONVERSIONS, SQL_CONVERT_LONGVARBINARY, NO_ATTR, UINT32, 0xE40F01)         \
    X(DSI_CONN_SUPPORTED_SQL_LONGVARCHAR_CONVERSIONS, SQL_CONVERT_LONGVARCHAR, NO_ATTR, UINT32, 0x1FBF3FF)            \
    X(DSI_CONN_SUPPORTED_SQL_NUMERIC_CONVERSIONS, SQL_CONVERT_NUMERIC, NO_ATTR, UINT32, 0xF863FF)                     \
    X(DSI_CONN_SUPPORTED_SQL_REAL_CONVERSIONS, SQL_CONVERT_REAL, NO_ATTR, UINT32, 0xF87FFF)                           \
    X(DSI_CONN_SUPPORTED_SQL_SMALLINT_CONVERSIONS, SQL_CONVERT_SMALLINT, NO_ATTR, UINT32, 0xF87FFF)                   \
    X(DSI_CONN_SUPPORTED_SQL_TIME_CONVERSIONS, SQL_CONVERT_TIME, NO_ATTR, UINT32, 0xE30F01)                           \
    X(DSI_CONN_SUPPORTED_SQL_TIMESTAMP_CONVERSIONS, SQL_CONVERT_TIMESTAMP, NO_ATTR, UINT32, 0xE38F01)                 \
    X(DSI_CONN_SUPPORTED_SQL_TINYINT_CONVERSIONS, SQL_CONVERT_TINYINT, NO_ATTR, UINT32, 0xF87FFF)                     \
    X(DSI_CONN_SUPPORTED_SQL_VARBINARY_CONVERSIONS, SQL_CONVERT_VARBINARY, NO_ATTR, UINT32, 0xE40F01)                 \
    X(DSI_CONN_SUPPORTED_SQL_VARCHAR_CONVERSIONS, SQL_CONVERT_VARCHAR, NO_ATTR, UINT32, 0x1FFFFFF)                    \
    X(DSI_CONN_SUPPORTED_SQL_WCHAR_CONVERSIONS, SQL_CONVERT_WCHAR, NO_ATTR, UINT32, 0x1FFFFFF)                        \
    X(DSI_CONN_SUPPORTED_SQL_WLONGVARCHAR_CONVERSIONS, SQL_CONVERT_WLONGVARCHAR, NO_ATTR, UINT32, 0x1FBF3FF)          \
    X(DSI_CONN_SUPPORTED_SQL_WVARCHAR_CONVERSIONS, SQL_CONVERT_WVARCHAR, NO_ATTR, UINT32, 0x1FFFFFF)                  \
    X(DSI_CONN_SYSTEM_FUNCTIONS, SQL_SYSTEM_FUNCTIONS, NO_ATTR, UINT32, 7)                                            \
    X(DSI_CONN_TABLE_TERM, SQL_TABLE_TERM, NO_ATTR, WSTR, "table")                                                    \
    X(DSI_CONN_TIMEDATE_ADD_INTERVALS, SQL_TIMEDATE_ADD_INTERVALS, NO_ATTR, UINT32, 0x1FF)                            \
    X(DSI_CONN_TIMEDATE_DIFF_INTERVALS, SQL_TIMEDATE_DIFF_INTERVALS, NO_ATTR, UINT32, 0x1FF)                          \
    X(DSI_CONN_TIMEDATE_FUNCTIONS, SQL_TIMEDATE_FUNCTIONS, NO_ATTR, UINT32, 0xFFFFF)                                  \
    X(DSI_CONN_TXN_CAPABLE, SQL_TXN_CAPABLE, NO_ATTR, UINT16, 0)                                                      \
    X(DSI_CONN_TXN_ISOLATION_OPTION, SQL_TXN_ISOLATION_OPTION, NO_ATTR, UINT32, 1)                                    \
    X(DSI_CONN_UNION, SQL_UNION, NO_ATTR, UINT32, 3)                                                                  \
    X(DSI_CONN_USER_NAME, SQL_USER_NAME, NO_ATTR, WSTR, "")                                                           \
    X(DSI_CONN_BATCH_ROW_COUNT, SQL_BATCH_ROW_COUNT, NO_ATTR, UINT32, 0)                                              \
    X(DSI_CONN_BATCH_SUPPORT, SQL_BATCH_SUPPORT, NO_ATTR, UINT32, 0)                                                  \
    X(DSI_CONN_DYNAMIC_CURSOR_ATTRIBUTES1, SQL_DYNAMIC_CURSOR_ATTRIBUTES1, NO_ATTR, UINT32, 0)                        \
    X(DSI_CONN_DYNAMIC_CURSOR_ATTRIBUTES2, SQL_DYNAMIC_CURSOR_ATTRIBUTES2, NO_ATTR, UINT32, 0)                        \
    X(DSI_CONN_FORWARD_ONLY_CURSOR_ATTRIBUTES1, SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1, NO_ATTR, UINT32, 0)              \
    X(DSI_CONN_FORWARD_ONLY_CURSOR_ATTRIBUTES2, SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2, NO_ATTR, UINT32, 0)              \
    X(DSI_CONN_INFO_SCHEMA_VIEWS, SQL_INFO_SCHEMA_VIEWS, NO_ATTR, UINT32, 0)                                          \
    X(DSI_CONN_KEYSET_CURSOR_ATTRIBUTES1, SQL_KEYSET_CURSOR_ATTRIBUTES1, NO_ATTR, UINT32, 0)                          \
    X(DSI_CONN_KEYSET_CURSOR_ATTRIBUTES2, SQL_KEYSET_CURSOR_ATTRIBUTES2, NO_ATTR, UINT32, 0)                          \
    X(DSI_CONN_PARAM_ARRAY_SELECTS, SQL_PARAM_ARRAY_SELECTS, NO_ATTR, UINT32, 3)                                      \
    X(DSI_CONN_ROW_UPDATES, SQL_ROW_UPDATES, NO_ATTR, WSTR, "N")                                                      \
    X(DSI_CONN_SEARCH_PATTERN_ESCAPE, SQL_SEARCH_PATTERN_ESCAPE, NO_ATTR, WSTR, "\\")                                 \
    X(DSI_CONN_STATIC_CURSOR_ATTRIBUTES1, SQL_STATIC_CURSOR_ATTRIBUTES1, NO_ATTR, UINT32, 0)                          \
    X(DSI_CONN_STATIC_CURSOR_ATTRIBUTES2, SQL_STATIC_CURSOR_ATTRIBUTES2, NO_ATTR, UINT32, 0)                          \
    X(DSI_CONN_SQL92_DATETIME_FUNCTIONS, SQL_SQL92_DATETIME_FUNCTIONS, NO_ATTR, UINT32, 7)                            \
    X(DSI_CONN_SQL92_FOREIGN_KEY_DELETE_RULE, SQL_SQL92_FOREIGN_KEY_DELETE_RULE, NO_ATTR, UINT32, 0)                  \
    X(DSI_CONN_SQL92_FOREIGN_KEY_UPDATE_RULE, SQL_SQL92_FOREIGN_KEY_UPDATE_RULE, NO_ATTR, UINT32, 0)                  \
    X(DSI_CONN_SQL92_NUMERIC_VALUE_FUNCTIONS, SQL_SQL92_NUMERIC_VALUE_FUNCTIONS, NO_ATTR, UINT32, 0)                  \
    X(DSI_CONN_SQL92_PREDICATES, SQL_SQL92_PREDICATES, NO_ATTR, UINT32, 0x3F07)                                       \
    X(DSI_CONN_SQL92_GRANT, SQL_SQL92_GRANT, NO_ATTR, UINT32, 16)                                                     \
    X(DSI_CONN_SQL92_RELATIONAL_JOIN_OPERATORS, SQL_SQL92_RELATIONAL_JOIN_OPERATORS, NO_ATTR, UINT32, 0x15A)          \
    X(DSI_CONN_SQL92_REVOKE, SQL_SQL92_REVOKE, NO_ATTR, UINT32, 16)                                                   \
    X(DSI_CONN_SQL92_ROW_VALUE_CONSTRUCTOR, SQL_SQL92_ROW_VALUE_CONSTRUCTOR, NO_ATTR, UINT32, 15)                     \
    X(DSI_CONN_SQL92_STRING_FUNCTIONS, SQL_SQL92_STRING_FUNCTIONS, NO_ATTR, UINT32, 6)                                \
    X(DSI_CONN_SQL92_VALUE_EXPRESSIONS, SQL_SQL92_VALUE_EXPRESSIONS, NO_ATTR, UINT32, 13)                             \
    X(DSI_CONN_MAX_PARAMSET_COUNT, NO_INFO, NO_ATTR, UINT32, 0)                                                       \
    X(DSI_CONN_SHOULD_COMPRESS, NO_INFO, NO_ATTR, UINT16, 0)                                                          \
    X(DSI_CONN_CONNECTION_STRING, NO_INFO, CONN_ATTR_CONNECTION_STRING, WSTR, "")                                     \
    X(DSI_CONN_REFRESH_MODEL, NO_INFO, CONN_ATTR_REFRESH_MODEL, INT16, 1)                                             \
    X(DSI_CONN_DRIVER_NAME, SQL_DRIVER_NAME, NO_ATTR, COMPUTED, 0)                                                    \
    X(DSI_CONN_DRIVER_VER, SQL_DRIVER_VER, NO_ATTR, COMPUTED, 0)                                                      \
    X(DSI_CONN_TRANSLATE_LIB, NO_INFO, SQL_ATTR_TRANSLATE_LIB, WSTR, "")                                              \
    X(DSI_CONN_TRANSLATE_OPTION, NO_INFO, SQL_ATTR_TRANSLATE_OPTION, UINT32, 0)                                       \
    X(DSI_CONN_APP_CHAR_ENCODING, NO_INFO, NO_ATTR, COMPUTED, 0)                                                      \
    X(DSI_CONN_RETURN_ESCAPE_CLAUSE, NO_INFO, NO_ATTR, UINT32, 0)                                                     \
    X(DSI_CONN_ALLOW_CURSOR_ABANDONMENT, NO_INFO, NO_ATTR, UINT32, 0)                                                 \
    X(DSI_CONN_ODBC_PARAMSET_EXECUTION_ERROR_BEHAVIOUR, NO_INFO, NO_ATTR, UINT32, 0)                                  \
    X(DSI_CONN_STOP_ON_ERROR, NO_INFO, NO_ATTR, UINT32, 0)                                                            \
    X(DSI_CONN_ODBC_VALIDATE_PARAMETER_COUNT, NO_INFO, NO_ATTR, UINT32, 0)

// A key's number is just its position in the list, so inserting, removing or moving an entry
// renumbers every key after it, and all code that uses the numbers must be rebuilt together. The
// order also matters to the installation of defaults, which changes its rule at
// DSI_CONN_CONNECTION_STRING: an entry moved across that key is installed in the other phase. The
// count below names the last enumerator, so a key appended at the end must replace it there. With
// int32_t as the fixed underlying type, a cast can yield a number that belongs to no key, so check
// the range before casting.
enum DSIConnPropertyKey : int32_t
{
// Keeps the first of the five arguments and drops the rest, which is why the enumeration compiles
// without the ODBC names being defined. The entry for DSI_CONN_PACKET_SIZE, for example, becomes
// just "DSI_CONN_PACKET_SIZE,": its 4096 is a default for other tables and does not become the
// enumerator's value. The comma belongs to the macro because the list puts no separator between
// entries; the one left after the last entry is allowed in an enumeration. All five parameters
// must stay even though four are unused, since each entry passes five arguments.
#define DSI_CONN_PROPERTY_KEY_ENUMERATOR(name, info, attribute, kind, value) name,
    // The macro's name is passed without parentheses, so it is not expanded as an argument but
    // only once the list has placed it before each entry's own arguments. With no explicit values,
    // counting starts at 0: DSI_CONN_ALL is 0, DSI_CONN_ACCESSIBLE_PROCEDURES 1,
    // DSI_CONN_ACCESSIBLE_TABLES 2 and DSI_CONN_ADVANCED_CURSOR_TYPES 3. A key listed twice fails
    // to compile here as a redefinition, but two entries sharing an information type or an
    // attribute go unnoticed, because those columns are dropped. The helper macro is undefined
    // right afterwards, so its name does not reach the files that include this header.
    DSI_CONN_PROPERTY_KEY_LIST(DSI_CONN_PROPERTY_KEY_ENUMERATOR)
#undef DSI_CONN_PROPERTY_KEY_ENUMERATOR
};

// DSI_CONN_ALL stands for every property and has no value of its own.
constexpr int32_t DSI_CONN_PROPERTY_KEY_COUNT = DSI_CONN_ODBC_VALIDATE_PARAMETER_COUNT + 1;

} // namespace DSI
} // namespace Tavro
