/*
 * Answers questions about descriptor field codes and SQL type codes without keeping any changing
 * state. Two constant tables, sorted by field code and checked at compile time, give a field's
 * value type and its name through one binary search. The other methods convert between the three
 * ways a datetime or interval type is written: the concise type, the verbose type and the subcode.
 * They also swap the ODBC 2 and ODBC 3 datetime codes. Codes with no valid conversion either raise
 * a diagnostic or come back unchanged, depending on the method.
 */
#include "ODBC/DescriptorHelper.h"

#include "ODBC/ODBCInternalException.h"
#include "ODBC/TavroWStringHelper.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/LocalizableDiagnostic.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

#include <sqlext.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace Tavro {
namespace ODBC {

using Support::ErrorException;
using Support::ODBC_ERROR;
using Support::tavro_wstring;

const tavro_wstring OdbcErrDescFieldNotSupported(L"DescFieldNotSupported");
const tavro_wstring OdbcErrInvalidOutputBuff(L"InvalidOutputBuff");
const tavro_wstring OdbcErrInvalidDescCount(L"InvalidDescCount");

namespace {

// One row of the type table. The member must be called field, since InFieldOrder and FindField are
// templates that reach it by that name in both tables.
struct FieldEntry
{
    int16_t field;
    DescFieldType type;
};

// The fields whose value type is fixed whatever the driver; in field order.
constexpr FieldEntry FIELD_TYPES[] = {
    {SQL_DESC_CONCISE_TYPE, DESC_FIELD_TYPE_INT16},                // 2
    {SQL_COLUMN_LENGTH, DESC_FIELD_TYPE_INT_NATIVE},               // 3
    {SQL_COLUMN_PRECISION, DESC_FIELD_TYPE_INT32},                 // 4
    {SQL_COLUMN_SCALE, DESC_FIELD_TYPE_INT16},                     // 5
    {SQL_DESC_DISPLAY_SIZE, DESC_FIELD_TYPE_INT_NATIVE},           // 6
    {SQL_DESC_UNSIGNED, DESC_FIELD_TYPE_INT16},                    // 8
    {SQL_DESC_FIXED_PREC_SCALE, DESC_FIELD_TYPE_INT16},            // 9
    {SQL_DESC_UPDATABLE, DESC_FIELD_TYPE_INT16},                   // 10
    {SQL_DESC_AUTO_UNIQUE_VALUE, DESC_FIELD_TYPE_INT32},           // 11
    {SQL_DESC_CASE_SENSITIVE, DESC_FIELD_TYPE_INT32},              // 12
    {SQL_DESC_SEARCHABLE, DESC_FIELD_TYPE_INT16},                  // 13
    {SQL_DESC_TYPE_NAME, DESC_FIELD_TYPE_STRING},                  // 14
    {SQL_DESC_TABLE_NAME, DESC_FIELD_TYPE_STRING},                 // 15
    {SQL_DESC_SCHEMA_NAME, DESC_FIELD_TYPE_STRING},                // 16
    {SQL_DESC_CATALOG_NAME, DESC_FIELD_TYPE_STRING},               // 17
    {SQL_DESC_LABEL, DESC_FIELD_TYPE_STRING},                      // 18
    {SQL_DESC_ARRAY_SIZE, DESC_FIELD_TYPE_UINT_NATIVE},            // 20
    {SQL_DESC_ARRAY_STATUS_PTR, DESC_FIELD_TYPE_POINTER},          // 21
    {SQL_DESC_BASE_COLUMN_NAME, DESC_FIELD_TYPE_STRING},           // 22
    {SQL_DESC_BASE_TABLE_NAME, DESC_FIELD_TYPE_STRING},            // 23
    {SQL_DESC_BIND_OFFSET_PTR, DESC_FIELD_TYPE_POINTER},           // 24
    {SQL_DESC_BIND_TYPE, DESC_FIELD_TYPE_UINT_NATIVE},             // 25
    {SQL_DESC_DATETIME_INTERVAL_PRECISION, DESC_FIELD_TYPE_INT32}, // 26
    {SQL_DESC_LITERAL_PREFIX, DESC_FIELD_TYPE_STRING},             // 27
    {SQL_DESC_LITERAL_SUFFIX, DESC_FIELD_TYPE_STRING},             // 28
    {SQL_DESC_LOCAL_TYPE_NAME, DESC_FIELD_TYPE_STRING},            // 29
    {SQL_DESC_NUM_PREC_RADIX, DESC_FIELD_TYPE_INT32},              // 32
    {SQL_DESC_PARAMETER_TYPE, DESC_FIELD_TYPE_INT16},              // 33
    {SQL_DESC_ROWS_PROCESSED_PTR, DESC_FIELD_TYPE_POINTER},        // 34
    {SQL_DESC_ROWVER, DESC_FIELD_TYPE_INT16},                      // 35
    {SQL_DESC_COUNT, DESC_FIELD_TYPE_INT16},                       // 1001
    {SQL_DESC_TYPE, DESC_FIELD_TYPE_INT16},                        // 1002
    {SQL_DESC_LENGTH, DESC_FIELD_TYPE_UINT_NATIVE},                // 1003
    {SQL_DESC_OCTET_LENGTH_PTR, DESC_FIELD_TYPE_POINTER},          // 1004
    {SQL_DESC_PRECISION, DESC_FIELD_TYPE_INT16},                   // 1005
    {SQL_DESC_SCALE, DESC_FIELD_TYPE_INT16},                       // 1006
    {SQL_DESC_DATETIME_INTERVAL_CODE, DESC_FIELD_TYPE_INT16},      // 1007
    {SQL_DESC_NULLABLE, DESC_FIELD_TYPE_INT16},                    // 1008
    {SQL_DESC_INDICATOR_PTR, DESC_FIELD_TYPE_POINTER},             // 1009
    {SQL_DESC_DATA_PTR, DESC_FIELD_TYPE_POINTER},                  // 1010
    {SQL_DESC_NAME, DESC_FIELD_TYPE_STRING},                       // 1011
    {SQL_DESC_UNNAMED, DESC_FIELD_TYPE_INT16},                     // 1012
    {SQL_DESC_OCTET_LENGTH, DESC_FIELD_TYPE_INT_NATIVE},           // 1013
    {SQL_DESC_ALLOC_TYPE, DESC_FIELD_TYPE_INT16},                  // 1099
    {DESC_FIELD_DATA_SOURCE_TYPE, DESC_FIELD_TYPE_INT16},          // 16385
    {DESC_FIELD_VALUE_ENCODING, DESC_FIELD_TYPE_INT32},            // 16386
    {DESC_FIELD_DATA_TYPE_VERSION, DESC_FIELD_TYPE_INT16},         // 16387
};

// One row of the name table; name points at a string literal, so it stays valid for the life of
// the program and must not be freed.
struct FieldName
{
    int16_t field;
    const char* name;
};

// The # operator takes the argument as written, before it is expanded, so SQL_DESC_COUNT gives
// {1001, "SQL_DESC_COUNT"}. Wrapping this in another macro would turn the name into its number.
#define FERROW_FIELD_NAME(code) {code, #code}

// The names of the trace and log lines: the ODBC 3 descriptor fields, the
// three ODBC 2 column attributes that have no ODBC 3 twin of the same code,
// and the driver's data-source type. In field order.
constexpr FieldName FIELD_NAMES[] = {
    FERROW_FIELD_NAME(SQL_DESC_CONCISE_TYPE),
    FERROW_FIELD_NAME(SQL_COLUMN_LENGTH),
    FERROW_FIELD_NAME(SQL_COLUMN_PRECISION),
    FERROW_FIELD_NAME(SQL_COLUMN_SCALE),
    FERROW_FIELD_NAME(SQL_DESC_DISPLAY_SIZE),
    FERROW_FIELD_NAME(SQL_DESC_UNSIGNED),
    FERROW_FIELD_NAME(SQL_DESC_FIXED_PREC_SCALE),
    FERROW_FIELD_NAME(SQL_DESC_UPDATABLE),
    FERROW_FIELD_NAME(SQL_DESC_AUTO_UNIQUE_VALUE),
    FERROW_FIELD_NAME(SQL_DESC_CASE_SENSITIVE),
    FERROW_FIELD_NAME(SQL_DESC_SEARCHABLE),
    FERROW_FIELD_NAME(SQL_DESC_TYPE_NAME),
    FERROW_FIELD_NAME(SQL_DESC_TABLE_NAME),
    FERROW_FIELD_NAME(SQL_DESC_SCHEMA_NAME),
    FERROW_FIELD_NAME(SQL_DESC_CATALOG_NAME),
    FERROW_FIELD_NAME(SQL_DESC_LABEL),
    FERROW_FIELD_NAME(SQL_DESC_ARRAY_SIZE),
    FERROW_FIELD_NAME(SQL_DESC_ARRAY_STATUS_PTR),
    FERROW_FIELD_NAME(SQL_DESC_BASE_COLUMN_NAME),
    FERROW_FIELD_NAME(SQL_DESC_BASE_TABLE_NAME),
    FERROW_FIELD_NAME(SQL_DESC_BIND_OFFSET_PTR),
    FERROW_FIELD_NAME(SQL_DESC_BIND_TYPE),
    FERROW_FIELD_NAME(SQL_DESC_DATETIME_INTERVAL_PRECISION),
    FERROW_FIELD_NAME(SQL_DESC_LITERAL_PREFIX),
    FERROW_FIELD_NAME(SQL_DESC_LITERAL_SUFFIX),
    FERROW_FIELD_NAME(SQL_DESC_LOCAL_TYPE_NAME),
    FERROW_FIELD_NAME(SQL_DESC_MAXIMUM_SCALE),
    FERROW_FIELD_NAME(SQL_DESC_MINIMUM_SCALE),
    FERROW_FIELD_NAME(SQL_DESC_NUM_PREC_RADIX),
    FERROW_FIELD_NAME(SQL_DESC_PARAMETER_TYPE),
    FERROW_FIELD_NAME(SQL_DESC_ROWS_PROCESSED_PTR),
    FERROW_FIELD_NAME(SQL_DESC_ROWVER),
    FERROW_FIELD_NAME(SQL_DESC_COUNT),
    FERROW_FIELD_NAME(SQL_DESC_TYPE),
    FERROW_FIELD_NAME(SQL_DESC_LENGTH),
    FERROW_FIELD_NAME(SQL_DESC_OCTET_LENGTH_PTR),
    FERROW_FIELD_NAME(SQL_DESC_PRECISION),
    FERROW_FIELD_NAME(SQL_DESC_SCALE),
    FERROW_FIELD_NAME(SQL_DESC_DATETIME_INTERVAL_CODE),
    FERROW_FIELD_NAME(SQL_DESC_NULLABLE),
    FERROW_FIELD_NAME(SQL_DESC_INDICATOR_PTR),
    FERROW_FIELD_NAME(SQL_DESC_DATA_PTR),
    FERROW_FIELD_NAME(SQL_DESC_NAME),
    FERROW_FIELD_NAME(SQL_DESC_UNNAMED),
    FERROW_FIELD_NAME(SQL_DESC_OCTET_LENGTH),
    FERROW_FIELD_NAME(SQL_DESC_ALLOC_TYPE),
    {DESC_FIELD_DATA_SOURCE_TYPE, "SQL_DESC_DATA_SOURCE_TYPE"},
};

#undef FERROW_FIELD_NAME

// Runs at compile time, for the assertions below. A table of one row counts as ordered.
template <class Entry, size_t N>
constexpr bool InFieldOrder(const Entry (&in_entries)[N])
{
    for (size_t i = 1; i < N; ++i)
    {
        // Equal neighbours fail too, so a field code listed twice stops the build just as a
        // misplaced one does.
        if (in_entries[i - 1].field >= in_entries[i].field)
        {
            return false;
        }
    }
    return true;
}

// A row put in the wrong place would make std::lower_bound miss fields that are present, with no
// error at run time; here it breaks the build instead.
static_assert(InFieldOrder(FIELD_TYPES), "looked up by binary search");
static_assert(InFieldOrder(FIELD_NAMES), "looked up by binary search");
// A new name needs this number raised as well, which catches a row lost or added by accident.
static_assert(47 == sizeof(FIELD_NAMES) / sizeof(FIELD_NAMES[0]), "every named field once");

// Returns a pointer into the constant table, or null when the code is not listed. Taking the table
// by reference lets N supply its end.
template <class Entry, size_t N>
const Entry* FindField(const Entry (&in_entries)[N], int16_t in_field)
{
    const Entry* end = in_entries + N;
    // Finds the first row whose code is not below in_field, which need not be a match: 7 is not in
    // FIELD_TYPES, so the search stops at the row for 8.
    const Entry* found = std::lower_bound(in_entries, end, in_field,
                                          [](const Entry& in_entry, int16_t in_key) { return in_entry.field < in_key; });
    // The end test must come first, because a code above the last row gives end, which must not be
    // read.
    return (end != found && in_field == found->field) ? found : nullptr;
}

// The noreturn mark lets callers end a switch branch with this call and return nothing there.
[[noreturn]] void ThrowInconsistent(const wchar_t* in_key)
{
    TAVROTHROW(ErrorException(Support::DIAG_INCONSISTENT_DSCPTR_INFO, ODBC_ERROR, tavro_wstring(in_key)));
}

} // namespace

// The table wins over the driver: the utilities are asked about a field only when the table does
// not list it, so a driver cannot change the type of a standard field found here.
DescFieldType DescriptorHelper::GetFieldType(int16_t in_field, const Support::SqlDataTypeUtilities& in_utilities)
{
    const FieldEntry* known = FindField(FIELD_TYPES, in_field);
    if (nullptr != known)
    {
        return known->type;
    }
    // SQL_DESC_MAXIMUM_SCALE, for example, has a name in FIELD_NAMES but no row in FIELD_TYPES, so
    // its type is asked for here.
    return MapToDescFieldType(in_utilities.GetCustomMetadataFieldType(in_field));
}

// Translates the attribute types a descriptor field can have, one to one. The switch has no
// default; whatever it does not list drops out of it to the throw at the end.
DescFieldType DescriptorHelper::MapToDescFieldType(Support::AttributeType in_type)
{
    switch (in_type)
    {
    case Support::ATTR_POINTER:
        return DESC_FIELD_TYPE_POINTER;
    case Support::ATTR_WSTRING:
        return DESC_FIELD_TYPE_STRING;
    case Support::ATTR_INT32:
        return DESC_FIELD_TYPE_INT32;
    case Support::ATTR_UINT32:
        return DESC_FIELD_TYPE_UINT32;
    case Support::ATTR_INT16:
        return DESC_FIELD_TYPE_INT16;
    case Support::ATTR_UINT16:
        return DESC_FIELD_TYPE_UINT16;
    case Support::ATTR_INT_NATIVE:
        return DESC_FIELD_TYPE_INT_NATIVE;
    case Support::ATTR_UINT_NATIVE:
        return DESC_FIELD_TYPE_UINT_NATIVE;
    }
    // Reported as an unknown field identifier, not as a bad type, because the caller asked about a
    // field.
    TAVROTHROW(ErrorException(Support::DIAG_INVALID_DSCPTR_FIELD_IDENT, ODBC_ERROR,
                              tavro_wstring(L"InvalidDescFieldIdent")));
}

// Takes the subcodes 1, 2 and 3 to the ODBC 3 concise types 91, 92 and 93. The ODBC 2 codes are
// not produced here; AdaptConciseTypeWithOdbcVersion does that for an application that wants them.
int16_t DescriptorHelper::GetConciseTypeForDatetimeSubcode(int16_t in_subcode)
{
    switch (in_subcode)
    {
    case SQL_CODE_DATE:
        return SQL_TYPE_DATE;
    case SQL_CODE_TIME:
        return SQL_TYPE_TIME;
    case SQL_CODE_TIMESTAMP:
        return SQL_TYPE_TIMESTAMP;
    default:
        ThrowInconsistent(L"InvalidDatetimeSubcodeIdent");
    }
}

// The reverse of GetIntervalCodeFromConciseType for intervals.
int16_t DescriptorHelper::GetConciseTypeForIntervalSubcode(int16_t in_subcode)
{
    // The check must precede the sum, which would otherwise turn any number into something that
    // looks like a concise type.
    if (!IsIntervalCode(in_subcode))
    {
        ThrowInconsistent(L"InvalidIntevalSubcodeIdent");
    }
    // Concise interval types lie 100 above their subcodes: 1 (year) becomes 101 and 13 (minute to
    // second) becomes 113.
    return static_cast<int16_t>(100 + in_subcode);
}

// Looks at the fixed table alone, so a driver's custom field gives false even when GetFieldType
// would report it as a string.
bool DescriptorHelper::IsStringField(int16_t in_field)
{
    // SQL_COLUMN_NAME (1) names a column too, but travels as ODBC 2 did.
    const FieldEntry* known = FindField(FIELD_TYPES, in_field);
    return (nullptr != known) && (DESC_FIELD_TYPE_STRING == known->type);
}

// in_lengthsInChars chooses the unit for the lengths: characters when true, bytes when false. The
// same flag must suit both in_bufferLength and the caller's reading of out_stringLength.
void DescriptorHelper::ExtractStringData(Support::IWarningListener* in_listener, const tavro_wstring& in_text,
                                         int32_t in_bufferLength, void* out_value, int32_t* out_stringLength,
                                         bool in_lengthsInChars)
{
    // The helper takes its arguments in another order than this method: the unit flag comes second
    // and the buffer goes before its length.
    TavroWStringHelper::ExtractWStringForODBCReturnValue(in_text, in_lengthsInChars, out_value, in_bufferLength,
                                                         out_stringLength, in_listener, nullptr);
}

// Expects a concise type, not a verbose one. The codes overlap: 9 is both SQL_DATE and
// SQL_DATETIME, and 10 is both SQL_TIME and SQL_INTERVAL, so passing SQL_INTERVAL would come back
// as SQL_DATETIME.
int16_t DescriptorHelper::GetDescTypeFromConciseType(int16_t in_conciseType)
{
    switch (in_conciseType)
    {
    case SQL_DATE:
    case SQL_TIME:
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
        return SQL_DATETIME;
    default:
        // Concise types 101 to 113 are the intervals. For the rest the verbose and concise types
        // are the same number, so SQL_INTEGER returns itself, as do custom types.
        return (in_conciseType >= SQL_INTERVAL_YEAR && in_conciseType <= SQL_INTERVAL_MINUTE_TO_SECOND) ? SQL_INTERVAL
                                                                                                          : in_conciseType;
    }
}

// Gives 0 for a type that is neither datetime nor interval. A subcode means nothing without its
// verbose type: 1 is a date under SQL_DATETIME but a year under SQL_INTERVAL.
int16_t DescriptorHelper::GetIntervalCodeFromConciseType(int16_t in_conciseType)
{
    switch (in_conciseType)
    {
    case SQL_DATE:
    case SQL_TYPE_DATE:
        return SQL_CODE_DATE;
    case SQL_TIME:
    case SQL_TYPE_TIME:
        return SQL_CODE_TIME;
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
        return SQL_CODE_TIMESTAMP;
    default:
        // The interval subcodes follow the interval codes: 101 is 1, 113 is 13.
        return (in_conciseType >= SQL_INTERVAL_YEAR && in_conciseType <= SQL_INTERVAL_MINUTE_TO_SECOND)
                   ? static_cast<int16_t>(in_conciseType - 100)
                   : 0;
    }
}

// Swaps the three datetime codes for the form the application's ODBC version knows and leaves
// other types alone. Applying it twice with the same version changes nothing more.
int16_t DescriptorHelper::AdaptConciseTypeWithOdbcVersion(int16_t in_conciseType, uint32_t in_odbcVersion)
{
    switch (in_odbcVersion)
    {
    case SQL_OV_ODBC2:
        // ODBC 2 applications know dates, times and timestamps as 9, 10 and 11, so 93 becomes 11.
        switch (in_conciseType)
        {
        case SQL_TYPE_DATE:
            return SQL_DATE;
        case SQL_TYPE_TIME:
            return SQL_TIME;
        case SQL_TYPE_TIMESTAMP:
            return SQL_TIMESTAMP;
        default:
            return in_conciseType;
        }
    case SQL_OV_ODBC3:
    case SQL_OV_ODBC3_80:
        // The opposite direction: 9, 10 and 11 become 91, 92 and 93. This is right for concise
        // types only, since a verbose SQL_DATETIME is also 9 and would turn into a date.
        switch (in_conciseType)
        {
        case SQL_DATE:
            return SQL_TYPE_DATE;
        case SQL_TIME:
            return SQL_TYPE_TIME;
        case SQL_TIMESTAMP:
            return SQL_TYPE_TIMESTAMP;
        default:
            return in_conciseType;
        }
    // An unset or unknown version raises an error even for types that need no change, because the
    // version is examined before the type.
    default:
        TAVROTHROW(ODBCInternalException(Support::LocalizableDiagnostic(
            ODBC_ERROR, tavro_wstring(L"GenErr1"),
            std::vector<tavro_wstring>{tavro_wstring(L"Invalid ODBC version value.")})));
    }
}

// Null means that the field has no name in the table, so a caller has to test before printing.
// DESC_FIELD_VALUE_ENCODING, for one, has a type but no name.
const char* DescriptorHelper::GetFieldName(int16_t in_field)
{
    const FieldName* found = FindField(FIELD_NAMES, in_field);
    return (nullptr != found) ? found->name : nullptr;
}

} // namespace ODBC
} // namespace Tavro
