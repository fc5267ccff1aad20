/*
 * Classifies and names ODBC C type codes, and decides whether a C type settles the signedness of a
 * SQL type. The answers come from comparisons with fixed codes and from one name table, so the
 * methods keep no state. SqlCTypeMetadataFactory asks here whether a type needs a precision and
 * whether a custom code is supported.
 */
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"

#include "OdbcTypeCodes.h"

#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Tavro {
namespace Support {

namespace {

using namespace OdbcTypeCodes;

struct CTypeName
{
    int16_t m_cType;
    const char* m_name;
};

// SQL_C_GUID and SQL_C_DEFAULT are named by their decimal text.
constexpr CTypeName C_TYPE_NAMES[] = {
    {C_CHAR, "SQL_C_CHAR"},
    {C_NUMERIC, "SQL_C_NUMERIC"},
    {C_LONG, "SQL_C_LONG"},
    {C_SHORT, "SQL_C_SHORT"},
    {C_FLOAT, "SQL_C_FLOAT"},
    {C_DOUBLE, "SQL_C_DOUBLE"},
    {C_DATE, "SQL_C_DATE"},
    {C_TIME, "SQL_C_TIME"},
    {C_TIMESTAMP, "SQL_C_TIMESTAMP"},
    {C_TYPE_DATE, "SQL_C_TYPE_DATE"},
    {C_TYPE_TIME, "SQL_C_TYPE_TIME"},
    {C_TYPE_TIMESTAMP, "SQL_C_TYPE_TIMESTAMP"},
    {101, "SQL_C_INTERVAL_YEAR"},
    {102, "SQL_C_INTERVAL_MONTH"},
    {103, "SQL_C_INTERVAL_DAY"},
    {104, "SQL_C_INTERVAL_HOUR"},
    {105, "SQL_C_INTERVAL_MINUTE"},
    {106, "SQL_C_INTERVAL_SECOND"},
    {107, "SQL_C_INTERVAL_YEAR_TO_MONTH"},
    {108, "SQL_C_INTERVAL_DAY_TO_HOUR"},
    {109, "SQL_C_INTERVAL_DAY_TO_MINUTE"},
    {110, "SQL_C_INTERVAL_DAY_TO_SECOND"},
    {111, "SQL_C_INTERVAL_HOUR_TO_MINUTE"},
    {112, "SQL_C_INTERVAL_HOUR_TO_SECOND"},
    {113, "SQL_C_INTERVAL_MINUTE_TO_SECOND"},
    {C_UTINYINT, "SQL_C_UTINYINT"},
    {C_UBIGINT, "SQL_C_UBIGINT"},
    {C_STINYINT, "SQL_C_STINYINT"},
    {C_SBIGINT, "SQL_C_SBIGINT"},
    {C_ULONG, "SQL_C_ULONG"},
    {C_USHORT, "SQL_C_USHORT"},
    {C_SLONG, "SQL_C_SLONG"},
    {C_SSHORT, "SQL_C_SSHORT"},
    {C_WCHAR, "SQL_C_WCHAR"},
    {C_BIT, "SQL_C_BIT"},
    {C_TINYINT, "SQL_C_TINYINT"},
    {C_BINARY, "SQL_C_BINARY"},
};

// Catches a row lost or added by accident; the count has to change together with the table.
static_assert(sizeof(C_TYPE_NAMES) / sizeof(C_TYPE_NAMES[0]) == 37, "37 named C type codes");

} // namespace

SqlCDataTypeUtilities::SqlCDataTypeUtilities() = default;

SqlCDataTypeUtilities::~SqlCDataTypeUtilities() = default;

bool SqlCDataTypeUtilities::IsCharacterOrBinaryType(int16_t in_cType) const
{
    return C_CHAR == in_cType || C_WCHAR == in_cType || C_BINARY == in_cType;
}

bool SqlCDataTypeUtilities::IsApproximateNumericType(int16_t in_cType) const
{
    return C_FLOAT == in_cType || C_DOUBLE == in_cType;
}

// Only the numeric structure counts as exact here; the integer codes are answered by
// IsIntegerType.
bool SqlCDataTypeUtilities::IsExactNumericType(int16_t in_cType) const
{
    return C_NUMERIC == in_cType;
}

bool SqlCDataTypeUtilities::IsDatetimeType(int16_t in_cType) const
{
    return C_TYPE_DATE == in_cType || C_TYPE_TIME == in_cType || IsTimeType(in_cType);
}

bool SqlCDataTypeUtilities::IsIntegerType(int16_t in_cType) const
{
    switch (in_cType)
    {
    case C_UTINYINT:
    case C_UBIGINT:
    case C_STINYINT:
    case C_SBIGINT:
    case C_ULONG:
    case C_USHORT:
    case C_SLONG:
    case C_SSHORT:
    case C_TINYINT:
    case C_LONG:
    case C_SHORT:
        return true;
    default:
        return false;
    }
}

// Relies on the interval codes being contiguous: 101 and 113 are both inside, 100 and 114 are not.
bool SqlCDataTypeUtilities::IsIntervalType(int16_t in_cType) const
{
    return in_cType >= C_INTERVAL_FIRST && in_cType <= C_INTERVAL_LAST;
}

// With this answer the factory takes the standard path even for codes in the custom range.
bool SqlCDataTypeUtilities::IsSupportedCustomType(int16_t) const
{
    return false;
}

bool SqlCDataTypeUtilities::IsSupportedCustomMetadataField(int16_t, int16_t) const
{
    return false;
}

AttributeType SqlCDataTypeUtilities::GetCustomMetadataFieldType(int16_t) const
{
    return ATTR_UINT32;
}

// Timestamps count as time types because they carry a time of day; pure dates do not.
bool SqlCDataTypeUtilities::IsTimeType(int16_t in_cType) const
{
    return C_TIME == in_cType || C_TIMESTAMP == in_cType || C_TYPE_TIME == in_cType || C_TYPE_TIMESTAMP == in_cType;
}

// Searches the table in order and falls back to the number itself, so the result is never an
// error: 4 gives "SQL_C_LONG", while -11 gives "-11".
tavro_wstring SqlCDataTypeUtilities::GetStringForCType(int16_t in_cType) const
{
    for (const CTypeName& entry : C_TYPE_NAMES)
    {
        if (entry.m_cType == in_cType)
        {
            return tavro_wstring(entry.m_name, -1, ENC_UTF_8);
        }
    }
    return NumberConverter::ConvertInt16ToWString(in_cType);
}

bool SqlCDataTypeUtilities::RequiresPrecision(int16_t in_cType) const
{
    // The integers, character and binary buffers, dates and SQL_C_DEFAULT
    // have no precision of their own.
    switch (in_cType)
    {
    case C_UTINYINT:
    case C_UBIGINT:
    case C_STINYINT:
    case C_SBIGINT:
    case C_ULONG:
    case C_USHORT:
    case C_SLONG:
    case C_SSHORT:
    case C_WCHAR:
    case C_TINYINT:
    case C_BINARY:
    case C_CHAR:
    case C_LONG:
    case C_SHORT:
    case C_DATE:
    case C_TYPE_DATE:
    case C_DEFAULT:
        return false;
    // Whatever is not listed needs a precision, which covers the numeric, approximate, time,
    // timestamp and interval codes, but also any unknown code.
    default:
        return true;
    }
}

bool SqlCDataTypeUtilities::IsUnsigned(int16_t in_cType) const
{
    return C_UTINYINT == in_cType || C_UBIGINT == in_cType || C_ULONG == in_cType || C_USHORT == in_cType;
}

// Returns true when the C type settles the signedness, which is then in out_isUnsigned. On false
// the output must be ignored: some branches leave it untouched, others have already written it.
// Unsigned C types always settle it, whereas most signed ones do so only for certain SQL types.
bool SqlCDataTypeUtilities::ChangeSignedness(const SqlCTypeMetadata& in_cMetadata,
                                             const SqlTypeMetadata& in_sqlMetadata, bool& out_isUnsigned) const
{
    const int16_t sqlType = in_sqlMetadata.GetSqlType();
    const bool wideSqlInteger = SQL_BIGINT_CODE == sqlType || SQL_INTEGER_CODE == sqlType;
    switch (in_cMetadata.GetSqlCType())
    {
    case C_UTINYINT:
    case C_UBIGINT:
    case C_ULONG:
    case C_USHORT:
        out_isUnsigned = true;
        return true;
    case C_STINYINT:
        out_isUnsigned = false;
        return true;
    // A signed 64-bit buffer says something only about BIGINT; for SQL_INTEGER the result is
    // false.
    case C_SBIGINT:
        if (SQL_BIGINT_CODE != sqlType)
        {
            return false;
        }
        out_isUnsigned = false;
        return true;
    case C_SLONG:
        if (!wideSqlInteger)
        {
            return false;
        }
        out_isUnsigned = false;
        return true;
    // Excludes TINYINT alone, so every other SQL type passes, not just the integers.
    case C_SSHORT:
        if (SQL_TINYINT_CODE == sqlType)
        {
            return false;
        }
        out_isUnsigned = false;
        return true;
    case C_TINYINT:
        out_isUnsigned = IsUnsigned(C_TINYINT);
        return true;
    // The codes without explicit sign take it from IsUnsigned, which answers false for them.
    // C_LONG therefore behaves like C_SLONG: with SQL_INTEGER it returns true and signed, with
    // SQL_SMALLINT it returns false although the output was set.
    case C_LONG:
        out_isUnsigned = IsUnsigned(C_LONG);
        return out_isUnsigned || wideSqlInteger;
    case C_SHORT:
        out_isUnsigned = IsUnsigned(C_SHORT);
        return out_isUnsigned || SQL_TINYINT_CODE != sqlType;
    default:
        return false;
    }
}

} // namespace Support
} // namespace Tavro
