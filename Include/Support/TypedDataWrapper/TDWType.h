// The value-type enumeration of the typed data model: one value for every
// application C buffer type and every SQL type, with the ODBC code, the name
// and the default C type of each, and the shared texts (type names, local type
// names, create-parameter texts, literal decorations, special numbers).
#pragma once

#include "Support/tavro_wstring.h"

#include <cstdint>
#include <string>

namespace Tavro {
namespace Support {

/// Values 0 to 38 are C types (38 is never a type), 39 to 80 SQL types.
/// Converter tables are TDW_TYPE_COUNT by TDW_TYPE_COUNT, indexed by value.
enum TDWType : int32_t
{
    TDW_C_CHAR = 0,
    TDW_C_BIT = 1,
    TDW_C_WCHAR = 2,
    TDW_C_BINARY = 3,
    TDW_C_NUMERIC = 4,
    TDW_C_STINYINT = 5,
    TDW_C_UTINYINT = 6,
    TDW_C_TINYINT = 7,
    TDW_C_SBIGINT = 8,
    TDW_C_UBIGINT = 9,
    TDW_C_SSHORT = 10,
    TDW_C_USHORT = 11,
    TDW_C_SHORT = 12,
    TDW_C_SLONG = 13,
    TDW_C_ULONG = 14,
    TDW_C_LONG = 15,
    TDW_C_FLOAT = 16,
    TDW_C_DOUBLE = 17,
    TDW_C_TYPE_DATE = 18,
    TDW_C_TYPE_TIME = 19,
    TDW_C_TYPE_TIMESTAMP = 20,
    // The C intervals run in alphabetical order of their names.
    TDW_C_INTERVAL_DAY = 21,
    TDW_C_INTERVAL_DAY_TO_HOUR = 22,
    TDW_C_INTERVAL_DAY_TO_MINUTE = 23,
    TDW_C_INTERVAL_DAY_TO_SECOND = 24,
    TDW_C_INTERVAL_HOUR = 25,
    TDW_C_INTERVAL_HOUR_TO_MINUTE = 26,
    TDW_C_INTERVAL_HOUR_TO_SECOND = 27,
    TDW_C_INTERVAL_MINUTE = 28,
    TDW_C_INTERVAL_MINUTE_TO_SECOND = 29,
    TDW_C_INTERVAL_MONTH = 30,
    TDW_C_INTERVAL_SECOND = 31,
    TDW_C_INTERVAL_YEAR = 32,
    TDW_C_INTERVAL_YEAR_TO_MONTH = 33,
    TDW_C_GUID = 34,
    /// The default C type of the SQL type at the other end of a conversion.
    TDW_C_DEFAULT = 35,
    /// Has a name and nothing else: no code maps to it, no converter exists.
    TDW_C_XML = 36,
    /// A driver-defined C type, converted through the factory's custom hooks.
    TDW_C_CUSTOM = 37,

    TDW_SQL_CHAR = 39,
    TDW_SQL_VARCHAR = 40,
    TDW_SQL_LONGVARCHAR = 41,
    TDW_SQL_WCHAR = 42,
    TDW_SQL_WVARCHAR = 43,
    TDW_SQL_WLONGVARCHAR = 44,
    TDW_SQL_BIT = 45,
    TDW_SQL_BINARY = 46,
    TDW_SQL_VARBINARY = 47,
    TDW_SQL_LONGVARBINARY = 48,
    TDW_SQL_NUMERIC = 49,
    TDW_SQL_DECIMAL = 50,
    TDW_SQL_STINYINT = 51,
    TDW_SQL_UTINYINT = 52,
    TDW_SQL_SSMALLINT = 53,
    TDW_SQL_USMALLINT = 54,
    TDW_SQL_SINTEGER = 55,
    TDW_SQL_UINTEGER = 56,
    TDW_SQL_SBIGINT = 57,
    TDW_SQL_UBIGINT = 58,
    TDW_SQL_REAL = 59,
    TDW_SQL_FLOAT = 60,
    TDW_SQL_DOUBLE = 61,
    TDW_SQL_TYPE_DATE = 62,
    TDW_SQL_TYPE_TIME = 63,
    TDW_SQL_TYPE_TIMESTAMP = 64,
    TDW_SQL_INTERVAL_DAY = 65,
    TDW_SQL_INTERVAL_DAY_TO_HOUR = 66,
    TDW_SQL_INTERVAL_DAY_TO_MINUTE = 67,
    TDW_SQL_INTERVAL_DAY_TO_SECOND = 68,
    TDW_SQL_INTERVAL_HOUR = 69,
    TDW_SQL_INTERVAL_HOUR_TO_MINUTE = 70,
    TDW_SQL_INTERVAL_HOUR_TO_SECOND = 71,
    TDW_SQL_INTERVAL_MINUTE = 72,
    TDW_SQL_INTERVAL_MINUTE_TO_SECOND = 73,
    TDW_SQL_INTERVAL_MONTH = 74,
    TDW_SQL_INTERVAL_SECOND = 75,
    TDW_SQL_INTERVAL_YEAR = 76,
    TDW_SQL_INTERVAL_YEAR_TO_MONTH = 77,
    TDW_SQL_GUID = 78,
    /// No type: fills the empty slots of the code tables; the bound of the
    /// types for which converters exist.
    TDW_SQL_NOTYPE = 79,
    /// A driver-defined SQL type, converted through the custom hooks.
    TDW_SQL_CUSTOM = 80
};

/// The dimension of every converter table.
constexpr int32_t TDW_TYPE_COUNT = 81;

/// The value between the C and the SQL types; never a type, named "UNKNOWN".
constexpr int32_t TDW_NOT_A_TYPE = 38;

/// A value is an SQL type exactly when it is above 38.
constexpr bool IsSqlTDWType(TDWType in_type)
{
    return in_type > TDW_NOT_A_TYPE;
}

/// What the typed data model knows of one TDWType value.
struct TDWTypeDescription
{
    TDWType m_type;
    /// The C or SQL type code reported for the value; 0 for TDW_SQL_NOTYPE,
    /// TDW_SQL_CUSTOM and the C types without one.
    int16_t m_odbcCode;
    /// "SQL_C_CHAR" for C types, the enumerator name ("TDW_SQL_CHAR") for SQL
    /// types. Null for TDW_C_CUSTOM, whose name is that of the buffer's own C
    /// code.
    const char* m_name;
    /// The C type used for SQL_C_DEFAULT; TDW_SQL_NOTYPE for C types and for
    /// TDW_SQL_NOTYPE, which have none.
    TDWType m_defaultCType;
};

/// The description of a value from 0 to 80; another value ends the process.
const TDWTypeDescription& GetTDWTypeDescription(TDWType in_type);

/// "INFINITY", "-INFINITY" and "NaN": how the number converter reads and
/// writes the special floating-point values. Built at library load.
extern const std::string POS_INF_STR;
extern const std::string NEG_INF_STR;
extern const std::string NAN_STR;
extern const tavro_wstring POS_INF_WSTR;
extern const tavro_wstring NEG_INF_WSTR;
extern const tavro_wstring NAN_WSTR;

/// "'" and "0x": literal decorations of character and binary types.
extern const tavro_wstring SINGLE_QUOTE_WSTR;
extern const tavro_wstring BINARY_LITERAL_PREFIX_WSTR;

/// Create-parameter texts: "length", "max length", "precision,scale",
/// "precision".
extern const tavro_wstring CP_LENGTH;
extern const tavro_wstring CP_MAX_LENGTH;
extern const tavro_wstring CP_PREC_SCALE;
extern const tavro_wstring CP_PRECISION;

/// The ODBC SQL type names and their codes; TN_<name> holds "SQL_<name>".
// clang-format off
#define TDW_SQL_TYPE_NAMES(X)                                                                          \
    X(BIGINT, -5) X(BINARY, -2) X(BIT, -7) X(CHAR, 1) X(DATE, 9) X(DECIMAL, 3) X(DOUBLE, 8)            \
    X(FLOAT, 6) X(GUID, -11) X(INTEGER, 4) X(INTERVAL_DAY, 103) X(INTERVAL_DAY_TO_HOUR, 108)           \
    X(INTERVAL_DAY_TO_MINUTE, 109) X(INTERVAL_DAY_TO_SECOND, 110) X(INTERVAL_HOUR, 104)                \
    X(INTERVAL_HOUR_TO_MINUTE, 111) X(INTERVAL_HOUR_TO_SECOND, 112) X(INTERVAL_MINUTE, 105)            \
    X(INTERVAL_MINUTE_TO_SECOND, 113) X(INTERVAL_MONTH, 102) X(INTERVAL_SECOND, 106)                   \
    X(INTERVAL_YEAR, 101) X(INTERVAL_YEAR_TO_MONTH, 107) X(LONGVARBINARY, -4) X(LONGVARCHAR, -1)       \
    X(NUMERIC, 2) X(REAL, 7) X(SMALLINT, 5) X(TIME, 10) X(TIMESTAMP, 11) X(TINYINT, -6)                \
    X(TYPE_DATE, 91) X(TYPE_TIME, 92) X(TYPE_TIMESTAMP, 93) X(VARBINARY, -3) X(VARCHAR, 12)            \
    X(WCHAR, -8) X(WLONGVARCHAR, -10) X(WVARCHAR, -9)

/// The local type names; LTN_<name> holds "<name>".
#define TDW_LOCAL_TYPE_NAMES(X)                                                                        \
    X(BINARY) X(BIT) X(CHAR) X(DECIMAL) X(DOUBLE) X(FLOAT) X(GUID) X(NUMERIC) X(REAL)                  \
    X(LONGVARBINARY) X(LONGVARCHAR) X(VARBINARY) X(VARCHAR) X(WCHAR) X(WLONGVARCHAR) X(WVARCHAR)       \
    X(DATE) X(TIME) X(TIMESTAMP) X(TYPE_DATE) X(TYPE_TIME) X(TYPE_TIMESTAMP) X(INTERVAL_DAY)           \
    X(INTERVAL_DAY_TO_HOUR) X(INTERVAL_DAY_TO_MINUTE) X(INTERVAL_DAY_TO_SECOND) X(INTERVAL_HOUR)       \
    X(INTERVAL_HOUR_TO_MINUTE) X(INTERVAL_HOUR_TO_SECOND) X(INTERVAL_MINUTE)                           \
    X(INTERVAL_MINUTE_TO_SECOND) X(INTERVAL_MONTH) X(INTERVAL_SECOND) X(INTERVAL_YEAR)                 \
    X(INTERVAL_YEAR_TO_MONTH) X(STINYINT) X(UTINYINT) X(SSMALLINT) X(USMALLINT) X(SINTEGER)            \
    X(UINTEGER) X(SBIGINT) X(UBIGINT)
// clang-format on

#define TDW_DECLARE_TYPE_NAME(name, code) extern const tavro_wstring TN_##name;
TDW_SQL_TYPE_NAMES(TDW_DECLARE_TYPE_NAME)
#undef TDW_DECLARE_TYPE_NAME

/// "UNKNOWN": the name of every SQL type code without a TN_ constant.
extern const tavro_wstring TN_UNKNOWN;

#define TDW_DECLARE_LOCAL_TYPE_NAME(name) extern const tavro_wstring LTN_##name;
TDW_LOCAL_TYPE_NAMES(TDW_DECLARE_LOCAL_TYPE_NAME)
#undef TDW_DECLARE_LOCAL_TYPE_NAME

} // namespace Support
} // namespace Tavro
