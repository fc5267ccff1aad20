/*
 * Maps a SQL type to the engine's kind of fixed value, and a type code to its name. The kind comes
 * from a constant table searched by type code, with signedness choosing between two columns. A
 * type without a row is reported by a false result, not by an exception. A static assertion ties
 * the number of kinds to the macro list of value types, so a type added to one side alone stops
 * the build.
 */
#include "SQLEngine/SEFixedValueTypes.h"

#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <iterator>

namespace Tavro {
namespace SQLEngine {

namespace {

#define SE_COUNT_TYPE(T) +1
// The macro drops its argument, so a list of three types would expand to 0 +1 +1 +1. Addition
// binds tighter than ==, so the count is compared with the whole sum. Only the number is checked,
// not the order of the kinds.
static_assert(SE_VALUE_FIXED_COUNT == 0 SE_FIXED_VALUE_TYPES(SE_COUNT_TYPE), "one kind per fixed value type");
#undef SE_COUNT_TYPE

// One SQL type code with its kinds. Both kinds are filled in even where a sign has no meaning, so
// the lookup needs no special case for such types.
struct KindRow
{
    int16_t m_sqlType;
    SEValueKind m_signed;
    // Differs from m_signed only for INTEGER, SMALLINT, BIGINT and TINYINT; BIT has the unsigned
    // tiny kind in both columns.
    SEValueKind m_unsigned;
};

// Codes of ODBC 2 and 3 alike (dates, times and timestamps have both).
const KindRow KIND_TABLE[] = {
    {1, SE_VALUE_CHARACTER, SE_VALUE_CHARACTER},                           // CHAR
    {12, SE_VALUE_CHARACTER, SE_VALUE_CHARACTER},                          // VARCHAR
    {-1, SE_VALUE_CHARACTER, SE_VALUE_CHARACTER},                          // LONGVARCHAR
    {-8, SE_VALUE_CHARACTER, SE_VALUE_CHARACTER},                          // WCHAR
    {-9, SE_VALUE_CHARACTER, SE_VALUE_CHARACTER},                          // WVARCHAR
    {-10, SE_VALUE_CHARACTER, SE_VALUE_CHARACTER},                         // WLONGVARCHAR
    {-2, SE_VALUE_BINARY, SE_VALUE_BINARY},                                // BINARY
    {-3, SE_VALUE_BINARY, SE_VALUE_BINARY},                                // VARBINARY
    {-4, SE_VALUE_BINARY, SE_VALUE_BINARY},                                // LONGVARBINARY
    {2, SE_VALUE_EXACT_NUMERIC, SE_VALUE_EXACT_NUMERIC},                   // NUMERIC
    {3, SE_VALUE_EXACT_NUMERIC, SE_VALUE_EXACT_NUMERIC},                   // DECIMAL
    {4, SE_VALUE_SINTEGER, SE_VALUE_UINTEGER},                             // INTEGER
    {5, SE_VALUE_SSMALLINT, SE_VALUE_USMALLINT},                           // SMALLINT
    {-5, SE_VALUE_SBIGINT, SE_VALUE_UBIGINT},                              // BIGINT
    {-6, SE_VALUE_STINYINT, SE_VALUE_UTINYINT},                            // TINYINT
    {-7, SE_VALUE_UTINYINT, SE_VALUE_UTINYINT},                            // BIT
    {7, SE_VALUE_REAL, SE_VALUE_REAL},                                     // REAL
    {6, SE_VALUE_DOUBLE, SE_VALUE_DOUBLE},                                 // FLOAT
    {8, SE_VALUE_DOUBLE, SE_VALUE_DOUBLE},                                 // DOUBLE
    {9, SE_VALUE_DATE, SE_VALUE_DATE},                                     // DATE
    {91, SE_VALUE_DATE, SE_VALUE_DATE},                                    // TYPE_DATE
    {10, SE_VALUE_TIME, SE_VALUE_TIME},                                    // TIME
    {92, SE_VALUE_TIME, SE_VALUE_TIME},                                    // TYPE_TIME
    {11, SE_VALUE_TIMESTAMP, SE_VALUE_TIMESTAMP},                          // TIMESTAMP
    {93, SE_VALUE_TIMESTAMP, SE_VALUE_TIMESTAMP},                          // TYPE_TIMESTAMP
    {-11, SE_VALUE_GUID, SE_VALUE_GUID},                                   // GUID
    {101, SE_VALUE_SINGLE_FIELD_INTERVAL, SE_VALUE_SINGLE_FIELD_INTERVAL}, // YEAR
    {102, SE_VALUE_SINGLE_FIELD_INTERVAL, SE_VALUE_SINGLE_FIELD_INTERVAL}, // MONTH
    {103, SE_VALUE_SINGLE_FIELD_INTERVAL, SE_VALUE_SINGLE_FIELD_INTERVAL}, // DAY
    {104, SE_VALUE_SINGLE_FIELD_INTERVAL, SE_VALUE_SINGLE_FIELD_INTERVAL}, // HOUR
    {105, SE_VALUE_SINGLE_FIELD_INTERVAL, SE_VALUE_SINGLE_FIELD_INTERVAL}, // MINUTE
    {106, SE_VALUE_SECOND_INTERVAL, SE_VALUE_SECOND_INTERVAL},
    {107, SE_VALUE_YEAR_MONTH_INTERVAL, SE_VALUE_YEAR_MONTH_INTERVAL},
    {108, SE_VALUE_DAY_HOUR_INTERVAL, SE_VALUE_DAY_HOUR_INTERVAL},
    {109, SE_VALUE_DAY_MINUTE_INTERVAL, SE_VALUE_DAY_MINUTE_INTERVAL},
    {110, SE_VALUE_DAY_SECOND_INTERVAL, SE_VALUE_DAY_SECOND_INTERVAL},
    {111, SE_VALUE_HOUR_MINUTE_INTERVAL, SE_VALUE_HOUR_MINUTE_INTERVAL},
    {112, SE_VALUE_HOUR_SECOND_INTERVAL, SE_VALUE_HOUR_SECOND_INTERVAL},
    {113, SE_VALUE_MINUTE_SECOND_INTERVAL, SE_VALUE_MINUTE_SECOND_INTERVAL},
};

} // namespace

// Code -5 gives SE_VALUE_UBIGINT for an unsigned type and SE_VALUE_SBIGINT otherwise. When no row
// matches, out_kind is left untouched, so the caller must test the result before reading it.
bool FindValueKind(const Support::SqlTypeMetadata& in_type, SEValueKind& out_kind)
{
    for (const KindRow& row : KIND_TABLE)
    {
        if (row.m_sqlType == in_type.GetSqlType())
        {
            out_kind = in_type.IsUnsigned() ? row.m_unsigned : row.m_signed;
            return true;
        }
    }
    return false;
}

// The utilities object comes from a singleton wrapper, so none is constructed for each call.
Support::tavro_wstring GetSqlTypeName(int16_t in_sqlType)
{
    return Support::SingletonWrapperT<Support::SqlDataTypeUtilities>::GetInstance()->GetStringForSqlType(in_sqlType);
}

} // namespace SQLEngine
} // namespace Tavro
