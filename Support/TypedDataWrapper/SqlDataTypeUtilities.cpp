/*
 * Answers questions about ODBC SQL type codes: which family a code belongs to, its column size,
 * its name, its OLE DB type, and how it splits into a verbose type and a subcode. The answers come
 * from the arguments and constant tables, so instances hold no data that these methods use. Names
 * are translated both ways from one list: by a scan of the array from code to name, and through a
 * map built once from name to code. Date and time tests accept both the ODBC 2 and the ODBC 3
 * codes.
 */
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

#include "OdbcTypeCodes.h"

namespace Tavro {
namespace Support {

namespace {

using namespace OdbcTypeCodes;

// OLE DB type codes.
enum DbType : uint16_t
{
    DBTYPE_NONE = 0,
    DBTYPE_I2 = 2,
    DBTYPE_I4 = 3,
    DBTYPE_R4 = 4,
    DBTYPE_R8 = 5,
    DBTYPE_BOOL = 11,
    DBTYPE_DECIMAL = 14,
    DBTYPE_I1 = 16,
    DBTYPE_UI1 = 17,
    DBTYPE_UI2 = 18,
    DBTYPE_UI4 = 19,
    DBTYPE_I8 = 20,
    DBTYPE_UI8 = 21,
    DBTYPE_GUID = 72,
    DBTYPE_BYTES = 128,
    DBTYPE_STR = 129,
    DBTYPE_WSTR = 130,
    DBTYPE_NUMERIC = 131,
    DBTYPE_DBDATE = 133,
    DBTYPE_DBTIME = 134,
    DBTYPE_DBTIMESTAMP = 135
};

// Relies on the interval codes forming one unbroken range, 101 to 113 in ODBC; both ends are
// included.
bool IsIntervalCode(int16_t in_sqlType)
{
    return in_sqlType >= SQL_INTERVAL_FIRST && in_sqlType <= SQL_INTERVAL_LAST;
}

// Holds the address of the name, so filling the table reads no string; the text is read only when
// a lookup runs.
struct TypeNameEntry
{
    const tavro_wstring* m_name;
    int16_t m_sqlType;
};

// Turns each (name, code) pair of TDW_SQL_TYPE_NAMES into an entry pointing to the matching TN_
// constant, so the list of names is kept in one place.
#define TDW_TYPE_NAME_ENTRY(name, code) {&TN_##name, code},
const TypeNameEntry TYPE_NAME_ENTRIES[] = {TDW_SQL_TYPE_NAMES(TDW_TYPE_NAME_ENTRY)};
#undef TDW_TYPE_NAME_ENTRY

// Adding or removing a name in the list breaks the build until this count is changed with it.
static_assert(sizeof(TYPE_NAME_ENTRIES) / sizeof(TYPE_NAME_ENTRIES[0]) == 39, "39 standard type names");

// Display length for two digits in the leading field and six fractional digits where there are
// seconds. Code 106 is "ss.ffffff", 2 + 1 + 6 = 9; code 109 is "dd hh:mm", 8; code 110 is "dd
// hh:mm:ss.ffffff", 8 + 1 + 9 = 18. Call it only for interval codes, as any other code falls into
// the default and gets 2.
uint32_t IntervalColumnSize(int16_t in_sqlType)
{
    switch (in_sqlType)
    {
    case 106:
        return 9;
    case 107:
    case 108:
    case 111:
        return 5;
    case 109:
        return 8;
    case 110:
        return 18;
    case 112:
        return 15;
    case 113:
        return 12;
    default:
        return 2; // 101 to 105: the two digits of the leading field.
    }
}

uint16_t SignedOrUnsigned(bool in_isSigned, DbType in_signed, DbType in_unsigned)
{
    return in_isSigned ? in_signed : in_unsigned;
}

} // namespace

SqlDataTypeUtilities::SqlDataTypeUtilities()
{
    // Built with the first instance, so that no later question pays for it.
    StandardTypeNames();
}

SqlDataTypeUtilities::~SqlDataTypeUtilities() = default;

const std::map<tavro_wstring, int16_t>& SqlDataTypeUtilities::StandardTypeNames()
{
    // Built once per process and read in place by every instance (a driver
    // and each of its connections make these utilities): the names never
    // change.
    static const std::map<tavro_wstring, int16_t> s_standard = [] {
        std::map<tavro_wstring, int16_t> standard;
        for (const TypeNameEntry& entry : TYPE_NAME_ENTRIES)
        {
            // emplace keeps the first entry if a name occurs twice, so the order of the list
            // decides which code wins.
            standard.emplace(*entry.m_name, entry.m_sqlType);
        }
        return standard;
    }();
    return s_standard;
}

bool SqlDataTypeUtilities::IsAnyCharacterType(int16_t in_sqlType) const
{
    return IsCharacterType(in_sqlType) || IsWideCharacterType(in_sqlType);
}

bool SqlDataTypeUtilities::IsApproximateNumericType(int16_t in_sqlType) const
{
    return SQL_FLOAT_CODE == in_sqlType || SQL_REAL_CODE == in_sqlType || SQL_DOUBLE_CODE == in_sqlType;
}

bool SqlDataTypeUtilities::IsBinaryType(int16_t in_sqlType) const
{
    return SQL_BINARY_CODE == in_sqlType || SQL_VARBINARY_CODE == in_sqlType || SQL_LONGVARBINARY_CODE == in_sqlType;
}

// Narrow types only; use IsAnyCharacterType when wide ones should count too.
bool SqlDataTypeUtilities::IsCharacterType(int16_t in_sqlType) const
{
    return SQL_CHAR_CODE == in_sqlType || SQL_VARCHAR_CODE == in_sqlType || SQL_LONGVARCHAR_CODE == in_sqlType;
}

bool SqlDataTypeUtilities::IsCharacterOrBinaryType(int16_t in_sqlType) const
{
    return IsBinaryType(in_sqlType) || IsCharacterType(in_sqlType) || IsWideCharacterType(in_sqlType);
}

// Adds the two date codes to IsTimeType, which already covers times and timestamps.
bool SqlDataTypeUtilities::IsDatetimeType(int16_t in_sqlType) const
{
    return SQL_DATE_CODE == in_sqlType || SQL_TYPE_DATE_CODE == in_sqlType || IsTimeType(in_sqlType);
}

bool SqlDataTypeUtilities::IsExactNumericType(int16_t in_sqlType) const
{
    return SQL_NUMERIC_CODE == in_sqlType || SQL_DECIMAL_CODE == in_sqlType;
}

bool SqlDataTypeUtilities::IsIntegerType(int16_t in_sqlType) const
{
    return SQL_TINYINT_CODE == in_sqlType || SQL_BIGINT_CODE == in_sqlType || SQL_INTEGER_CODE == in_sqlType ||
           SQL_SMALLINT_CODE == in_sqlType;
}

bool SqlDataTypeUtilities::IsIntervalType(int16_t in_sqlType) const
{
    return IsIntervalCode(in_sqlType);
}

// Covers the long variants only, so each of these codes is also a character or binary type.
bool SqlDataTypeUtilities::IsLOBType(int16_t in_sqlType) const
{
    return SQL_LONGVARCHAR_CODE == in_sqlType || SQL_LONGVARBINARY_CODE == in_sqlType ||
           SQL_WLONGVARCHAR_CODE == in_sqlType;
}

bool SqlDataTypeUtilities::IsNumericType(int16_t in_sqlType) const
{
    return IsApproximateNumericType(in_sqlType) || IsExactNumericType(in_sqlType) || IsIntegerType(in_sqlType);
}

// No custom types here; a yes would make IsSupportedType accept the code even when no family test
// does.
bool SqlDataTypeUtilities::IsSupportedCustomType(int16_t) const
{
    return false;
}

bool SqlDataTypeUtilities::IsSupportedType(int16_t in_sqlType) const
{
    return IsCharacterOrBinaryType(in_sqlType) || IsNumericType(in_sqlType) || IsDatetimeType(in_sqlType) ||
           IsIntervalType(in_sqlType) || IsGUIDType(in_sqlType) || IsSupportedCustomType(in_sqlType);
}

bool SqlDataTypeUtilities::IsTimeType(int16_t in_sqlType) const
{
    return SQL_TIME_CODE == in_sqlType || SQL_TIMESTAMP_CODE == in_sqlType || SQL_TYPE_TIME_CODE == in_sqlType ||
           SQL_TYPE_TIMESTAMP_CODE == in_sqlType;
}

bool SqlDataTypeUtilities::IsGUIDType(int16_t in_sqlType) const
{
    return SQL_GUID_CODE == in_sqlType;
}

bool SqlDataTypeUtilities::IsWideCharacterType(int16_t in_sqlType) const
{
    return SQL_WCHAR_CODE == in_sqlType || SQL_WVARCHAR_CODE == in_sqlType || SQL_WLONGVARCHAR_CODE == in_sqlType;
}

bool SqlDataTypeUtilities::IsSupportedCustomMetadataField(int16_t, int16_t) const
{
    return false;
}

// The same answer for any field. Ask IsSupportedCustomMetadataField first, which accepts none
// here.
AttributeType SqlDataTypeUtilities::GetCustomMetadataFieldType(int16_t) const
{
    return ATTR_UINT32;
}

// Decimal digits for numbers, characters for dates, GUIDs and intervals. Only BIGINT depends on
// the sign: 9223372036854775807 has 19 digits, 18446744073709551615 has 20. A result of 0 means
// that the code alone gives no size, as for character types, whose length is set per column.
uint32_t SqlDataTypeUtilities::GetColumnSizeForSqlType(int16_t in_sqlType, bool in_isUnsigned) const
{
    switch (in_sqlType)
    {
    case SQL_INTEGER_CODE:
        return 10;
    case SQL_SMALLINT_CODE:
        return 5;
    case SQL_TINYINT_CODE:
        return 3;
    case SQL_BIGINT_CODE:
        return in_isUnsigned ? 20 : 19;
    case SQL_BIT_CODE:
        return 1;
    case SQL_REAL_CODE:
        return 7;
    case SQL_DOUBLE_CODE:
        return 15;
    case SQL_DATE_CODE:
    case SQL_TYPE_DATE_CODE:
        return 10;
    case SQL_GUID_CODE:
        return 36;
    default:
        return IsIntervalCode(in_sqlType) ? IntervalColumnSize(in_sqlType) : 0;
    }
}

// Scans the array and returns the first match, so if several names share a code, the earliest in
// the list is the one reported.
tavro_wstring SqlDataTypeUtilities::GetStringForSqlType(int16_t in_sqlType) const
{
    for (const TypeNameEntry& entry : TYPE_NAME_ENTRIES)
    {
        if (entry.m_sqlType == in_sqlType)
        {
            return *entry.m_name;
        }
    }
    return TN_UNKNOWN;
}

// The range check comes before the description lookup; C types and values outside the range get
// the name of TDW_SQL_NOTYPE instead.
tavro_wstring SqlDataTypeUtilities::GetStringForTDWType(TDWType in_type) const
{
    if (IsSqlTDWType(in_type) && in_type < TDW_TYPE_COUNT)
    {
        return tavro_wstring(GetTDWTypeDescription(in_type).m_name, -1, ENC_UTF_8);
    }
    return tavro_wstring(GetTDWTypeDescription(TDW_SQL_NOTYPE).m_name, -1, ENC_UTF_8);
}

// Takes in_isSigned, the opposite sense of the flag of GetColumnSizeForSqlType, so do not pass one
// flag to both. The sign matters only for the four integer types. An unknown code gives
// DBTYPE_NONE, which is 0.
uint16_t SqlDataTypeUtilities::GetDBTYPEForSQLType(int16_t in_sqlType, bool in_isSigned) const
{
    switch (in_sqlType)
    {
    case SQL_CHAR_CODE:
    case SQL_VARCHAR_CODE:
    case SQL_LONGVARCHAR_CODE:
        return DBTYPE_STR;
    case SQL_NUMERIC_CODE:
        return DBTYPE_NUMERIC;
    case SQL_DECIMAL_CODE:
        return DBTYPE_DECIMAL;
    case SQL_INTEGER_CODE:
        return SignedOrUnsigned(in_isSigned, DBTYPE_I4, DBTYPE_UI4);
    case SQL_SMALLINT_CODE:
        return SignedOrUnsigned(in_isSigned, DBTYPE_I2, DBTYPE_UI2);
    case SQL_TINYINT_CODE:
        return SignedOrUnsigned(in_isSigned, DBTYPE_I1, DBTYPE_UI1);
    case SQL_BIGINT_CODE:
        return SignedOrUnsigned(in_isSigned, DBTYPE_I8, DBTYPE_UI8);
    case SQL_FLOAT_CODE:
    case SQL_REAL_CODE:
        return DBTYPE_R4;
    case SQL_DOUBLE_CODE:
        return DBTYPE_R8;
    case SQL_DATE_CODE:
    case SQL_TYPE_DATE_CODE:
        return DBTYPE_DBDATE;
    case SQL_TIME_CODE:
    case SQL_TYPE_TIME_CODE:
        return DBTYPE_DBTIME;
    case SQL_TIMESTAMP_CODE:
    case SQL_TYPE_TIMESTAMP_CODE:
        return DBTYPE_DBTIMESTAMP;
    case SQL_GUID_CODE:
        return DBTYPE_GUID;
    case SQL_WCHAR_CODE:
    case SQL_WVARCHAR_CODE:
    case SQL_WLONGVARCHAR_CODE:
        return DBTYPE_WSTR;
    case SQL_BIT_CODE:
        return DBTYPE_BOOL;
    case SQL_BINARY_CODE:
    case SQL_VARBINARY_CODE:
    case SQL_LONGVARBINARY_CODE:
        return DBTYPE_BYTES;
    default:
        break;
    }
    // Year, month, day, hour and minute are codes 101 to 105, so a single comparison separates
    // them: 105 gives DBTYPE_I4, while 106, seconds, gives DBTYPE_STR.
    if (IsIntervalCode(in_sqlType))
    {
        // Single-field intervals without seconds are 4-byte integers; the
        // others travel as text.
        return (in_sqlType <= SQL_INTERVAL_MINUTE_CODE) ? DBTYPE_I4 : DBTYPE_STR;
    }
    return DBTYPE_NONE;
}

// Folds the date, time and interval codes into their family code and returns any other code
// unchanged. Together with GetIntervalCodeFromConciseType it splits a concise code: 93, a
// timestamp, becomes 9 with subcode 3, and 110, day to second, becomes 10 with subcode 10.
int16_t SqlDataTypeUtilities::GetVerboseTypeFromConciseType(int16_t in_sqlType) const
{
    switch (in_sqlType)
    {
    case SQL_DATE_CODE:
    case SQL_TIME_CODE:
    case SQL_TIMESTAMP_CODE:
    case SQL_TYPE_DATE_CODE:
    case SQL_TYPE_TIME_CODE:
    case SQL_TYPE_TIMESTAMP_CODE:
        return 9; // SQL_DATETIME
    default:
        return IsIntervalCode(in_sqlType) ? 10 : in_sqlType; // SQL_INTERVAL
    }
}

// The ODBC 2 and ODBC 3 codes of a type give the same subcode, so 9 and 91 both give 1 for a date.
// Intervals subtract 100, so 101 gives 1 and 113 gives 13. A result of 0 means the type has no
// subcode.
int16_t SqlDataTypeUtilities::GetIntervalCodeFromConciseType(int16_t in_sqlType) const
{
    switch (in_sqlType)
    {
    case SQL_DATE_CODE:
    case SQL_TYPE_DATE_CODE:
        return 1;
    case SQL_TIME_CODE:
    case SQL_TYPE_TIME_CODE:
        return 2;
    case SQL_TIMESTAMP_CODE:
    case SQL_TYPE_TIMESTAMP_CODE:
        return 3;
    default:
        return IsIntervalCode(in_sqlType) ? static_cast<int16_t>(in_sqlType - 100) : 0;
    }
}

// Looks the name up as given, with no trimming or change of case here. On failure out_sqlType is
// left untouched, so read it only after a true result.
bool SqlDataTypeUtilities::GetSqlTypeForTypeName(const tavro_wstring& in_typeName, int16_t& out_sqlType) const
{
    const std::map<tavro_wstring, int16_t>& names = StandardTypeNames();
    const auto found = names.find(in_typeName);
    if (found == names.end())
    {
        return false;
    }
    out_sqlType = found->second;
    return true;
}

} // namespace Support
} // namespace Tavro
