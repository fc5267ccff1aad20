// The published ODBC SQL and C type codes the typed-data support switches on,
// spelled once so the files that render, name and classify types agree. Kept
// apart from the ODBC headers, which this layer does not otherwise need. Not a
// public header.
#pragma once

#include <cstdint>

namespace Tavro {
namespace Support {
namespace OdbcTypeCodes {

enum SqlCode : int16_t
{
    SQL_GUID_CODE = -11,
    SQL_WLONGVARCHAR_CODE = -10,
    SQL_WVARCHAR_CODE = -9,
    SQL_WCHAR_CODE = -8,
    SQL_BIT_CODE = -7,
    SQL_TINYINT_CODE = -6,
    SQL_BIGINT_CODE = -5,
    SQL_LONGVARBINARY_CODE = -4,
    SQL_VARBINARY_CODE = -3,
    SQL_BINARY_CODE = -2,
    SQL_LONGVARCHAR_CODE = -1,
    SQL_CHAR_CODE = 1,
    SQL_NUMERIC_CODE = 2,
    SQL_DECIMAL_CODE = 3,
    SQL_INTEGER_CODE = 4,
    SQL_SMALLINT_CODE = 5,
    SQL_FLOAT_CODE = 6,
    SQL_REAL_CODE = 7,
    SQL_DOUBLE_CODE = 8,
    SQL_DATE_CODE = 9,
    SQL_TIME_CODE = 10,
    SQL_TIMESTAMP_CODE = 11,
    SQL_VARCHAR_CODE = 12,
    SQL_TYPE_DATE_CODE = 91,
    SQL_TYPE_TIME_CODE = 92,
    SQL_TYPE_TIMESTAMP_CODE = 93,
    SQL_INTERVAL_FIRST = 101,
    SQL_INTERVAL_MINUTE_CODE = 105,
    SQL_INTERVAL_SECOND_CODE = 106,
    SQL_INTERVAL_LAST = 113
};

enum CCode : int16_t
{
    C_UTINYINT = -28,
    C_UBIGINT = -27,
    C_STINYINT = -26,
    C_SBIGINT = -25,
    C_ULONG = -18,
    C_USHORT = -17,
    C_SLONG = -16,
    C_SSHORT = -15,
    C_GUID = -11,
    C_WCHAR = -8,
    C_BIT = -7,
    C_TINYINT = -6,
    C_BINARY = -2,
    C_CHAR = 1,
    C_NUMERIC = 2,
    C_LONG = 4,
    C_SHORT = 5,
    C_FLOAT = 7,
    C_DOUBLE = 8,
    C_DATE = 9,
    C_TIME = 10,
    C_TIMESTAMP = 11,
    C_TYPE_DATE = 91,
    C_TYPE_TIME = 92,
    C_TYPE_TIMESTAMP = 93,
    C_DEFAULT = 99,
    C_INTERVAL_FIRST = 101,
    C_INTERVAL_LAST = 113
};

} // namespace OdbcTypeCodes
} // namespace Support
} // namespace Tavro
