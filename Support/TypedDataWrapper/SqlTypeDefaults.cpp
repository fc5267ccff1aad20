/*
 * Holds a constant table with the standard settings of 40 SQL type codes and hands out pointers
 * into it. Find maps a code to its row, while Begin and End let a caller walk the rows in table
 * order. No metadata object is touched here: SqlTypeMetadataFactory reads a row and applies it,
 * both when it makes new metadata and when it resets existing metadata. The table is constant, so
 * lookups need no set-up call and share no changing state.
 */
#include "SqlTypeDefaults.h"

namespace Tavro {
namespace Support {

namespace {

using Row = SqlTypeDefaults::Row;
using TM = TypeMetadata;

// Has a meaning only in the three size columns, where ApplySizes skips the setter on seeing it.
// Precision, scale and length are applied without such a test, and in the unsigned length column
// -1 would not even compile, as brace initialization forbids that narrowing.
constexpr int64_t K = SqlTypeDefaults::KEEP;
constexpr auto U = SqlTypeDefaults::SIGN_UNSIGNED;
constexpr auto S = SqlTypeDefaults::SIGN_SIGNED;
// Marks the integer rows, whose TDWType and local type name depend on the sign. For them the
// factory calls SetStandardTypeSign with the caller's choice; the other two signs lead to
// SetIsUnsigned with a fixed value.
constexpr auto A = SqlTypeDefaults::SIGN_FROM_ARGUMENT;

// The masks count on a reset, not on new metadata, which takes length, precision and scale
// straight from the row. KEEP_ALL is 1 + 2 + 4 = 7, so a reset to such a row puts all three old
// values back over the row's.
constexpr uint8_t KEEP_ALL = SqlTypeDefaults::KEEP_ALL;
constexpr uint8_t KEEP_SCALE = SqlTypeDefaults::KEEP_SCALE;
constexpr uint8_t KEEP_LENGTH = SqlTypeDefaults::KEEP_LENGTH;
constexpr uint8_t KEEP_NOTHING = SqlTypeDefaults::KEEP_NOTHING;

constexpr uint16_t CHARACTER = TM::TYPE_FLAG_CHARACTER;
// The wide rows set this bit without CHARACTER. Row::IsWide tests it to choose the wide encoding,
// so a wide row without it would get the narrow one.
constexpr uint16_t WIDE = TM::TYPE_FLAG_WIDE_CHARACTER;
constexpr uint16_t BINARY = TM::TYPE_FLAG_BINARY;
constexpr uint16_t LOB = TM::TYPE_FLAG_LOB;
constexpr uint16_t EXACT = TM::TYPE_FLAG_EXACT_NUMERIC;
constexpr uint16_t INTEGER = TM::TYPE_FLAG_INTEGER;
constexpr uint16_t APPROXIMATE = TM::TYPE_FLAG_APPROXIMATE_NUMERIC;
constexpr uint16_t DATETIME = TM::TYPE_FLAG_DATETIME;
// Carries both bits, so time and timestamp rows still count as date-time. The date rows have
// DATETIME alone, having no fraction digits to declare.
constexpr uint16_t TIME = TM::TYPE_FLAG_DATETIME | TM::TYPE_FLAG_TIME;
constexpr uint16_t INTERVAL = TM::TYPE_FLAG_INTERVAL;

const tavro_wstring* const QUOTE = &SINGLE_QUOTE_WSTR;
// Binary rows pair this prefix with a null suffix, which the factory turns into the empty text.
const tavro_wstring* const HEX = &BINARY_LITERAL_PREFIX_WSTR;

// Columns: code, TDWType, type name, local type name, create parameters,
// literal prefix and suffix, column size, display size, octet length,
// precision, scale, length, radix, sign, flags, ownership from the argument,
// verbose type from the utilities, kept over a reset. Interval column and
// display sizes are computed from the precisions, so the rows keep them.
// clang-format off
#define INTERVAL_ROW(code, tdw, name, fraction) \
    {code, tdw, &TN_##name, &LTN_##name, &CP_PRECISION, nullptr, nullptr, K, K, 34, fraction, 0, 2, 0, U, INTERVAL, false, false, KEEP_SCALE}

// Values are matched to the members of Row by position, so two swapped columns of the same type
// compile without complaint. Codes must be unique, because Find stops at the first match. BIGINT
// states its display size of 20 here, unlike the other integers, because SetStandardTypeSign
// leaves that size alone for BIGINT and sets it for the others. An interval row starts with 2
// leading digits, held in the length column, and with 6 fraction digits if it ends in seconds,
// otherwise 0.
const Row ROWS[] = {
    {0, TDW_SQL_NOTYPE, nullptr, nullptr, nullptr, nullptr, nullptr, K, K, K, 1, 0, 1, 0, U, 0, false, false, KEEP_NOTHING},
    {1, TDW_SQL_CHAR, &TN_CHAR, &LTN_CHAR, &CP_LENGTH, QUOTE, QUOTE, K, K, K, 1, 0, 1, 0, U, CHARACTER, true, false, KEEP_SCALE},
    {12, TDW_SQL_VARCHAR, &TN_VARCHAR, &LTN_VARCHAR, &CP_LENGTH, QUOTE, QUOTE, K, K, K, 1, 0, 1, 0, U, CHARACTER, true, false, KEEP_SCALE},
    {-1, TDW_SQL_LONGVARCHAR, &TN_LONGVARCHAR, &LTN_LONGVARCHAR, &CP_LENGTH, QUOTE, QUOTE, K, K, K, 1, 0, 1, 0, U, LOB | CHARACTER, true, false, KEEP_ALL},
    {-8, TDW_SQL_WCHAR, &TN_WCHAR, &LTN_WCHAR, &CP_MAX_LENGTH, QUOTE, QUOTE, K, K, K, 0, 0, 0, 0, U, WIDE, true, false, KEEP_ALL},
    {-9, TDW_SQL_WVARCHAR, &TN_WVARCHAR, &LTN_WVARCHAR, &CP_LENGTH, QUOTE, QUOTE, K, K, K, 0, 0, 0, 0, U, WIDE, true, false, KEEP_ALL},
    {-10, TDW_SQL_WLONGVARCHAR, &TN_WLONGVARCHAR, &LTN_WLONGVARCHAR, &CP_LENGTH, QUOTE, QUOTE, K, K, K, 0, 0, 0, 0, U, LOB | WIDE, true, false, KEEP_ALL},
    {-7, TDW_SQL_BIT, &TN_BIT, &LTN_BIT, nullptr, nullptr, nullptr, 1, 1, 1, 1, 0, 1, 0, U, 0, false, false, KEEP_ALL},
    {-2, TDW_SQL_BINARY, &TN_BINARY, &LTN_BINARY, &CP_LENGTH, HEX, nullptr, K, K, K, 1, 0, 1, 0, U, BINARY, true, false, KEEP_SCALE},
    {-3, TDW_SQL_VARBINARY, &TN_VARBINARY, &LTN_VARBINARY, &CP_LENGTH, HEX, nullptr, K, K, K, 1, 0, 1, 0, U, BINARY, true, false, KEEP_SCALE},
    {-4, TDW_SQL_LONGVARBINARY, &TN_LONGVARBINARY, &LTN_LONGVARBINARY, &CP_LENGTH, HEX, nullptr, K, K, K, 1, 0, 1, 0, U, LOB | BINARY, true, false, KEEP_SCALE},
    // The octet lengths (40, 136) come from setting the precision.
    {2, TDW_SQL_NUMERIC, &TN_NUMERIC, &LTN_NUMERIC, &CP_PREC_SCALE, nullptr, nullptr, K, K, K, 38, 0, 38, 10, S, EXACT, false, false, KEEP_NOTHING},
    {3, TDW_SQL_DECIMAL, &TN_DECIMAL, &LTN_DECIMAL, &CP_PREC_SCALE, nullptr, nullptr, K, K, K, 38, 0, 38, 10, S, EXACT, false, false, KEEP_NOTHING},
    // Integers: the signedness change sets TDWType, display size and local
    // type name (and the column size and precision of BIGINT).
    {-6, TDW_SQL_STINYINT, &TN_TINYINT, &LTN_STINYINT, nullptr, nullptr, nullptr, 3, K, 1, 3, 0, 3, 10, A, INTEGER, false, false, KEEP_ALL},
    {5, TDW_SQL_SSMALLINT, &TN_SMALLINT, &LTN_SSMALLINT, nullptr, nullptr, nullptr, 5, K, 2, 5, 0, 5, 10, A, INTEGER, false, false, KEEP_ALL},
    {4, TDW_SQL_SINTEGER, &TN_INTEGER, &LTN_SINTEGER, nullptr, nullptr, nullptr, 10, K, 4, 10, 0, 10, 10, A, INTEGER, false, false, KEEP_ALL},
    {-5, TDW_SQL_SBIGINT, &TN_BIGINT, &LTN_SBIGINT, nullptr, nullptr, nullptr, 19, 20, 20, 19, 0, 19, 10, A, INTEGER, false, false, KEEP_ALL},
    {7, TDW_SQL_REAL, &TN_REAL, &LTN_REAL, nullptr, nullptr, nullptr, 7, 14, 4, 24, 0, 14, 2, S, APPROXIMATE, false, false, KEEP_SCALE},
    {6, TDW_SQL_FLOAT, &TN_FLOAT, &LTN_FLOAT, nullptr, nullptr, nullptr, 15, 24, 8, 53, 0, 24, 2, S, APPROXIMATE, false, false, KEEP_SCALE},
    {8, TDW_SQL_DOUBLE, &TN_DOUBLE, &LTN_DOUBLE, nullptr, nullptr, nullptr, 15, 24, 8, 53, 0, 24, 2, S, APPROXIMATE, false, false, KEEP_SCALE},
    {9, TDW_SQL_TYPE_DATE, &TN_DATE, &LTN_DATE, nullptr, QUOTE, QUOTE, 10, 10, 6, 0, 0, 10, 0, U, DATETIME, false, true, KEEP_LENGTH},
    {91, TDW_SQL_TYPE_DATE, &TN_TYPE_DATE, &LTN_TYPE_DATE, nullptr, QUOTE, QUOTE, 10, 10, 6, 0, 0, 10, 0, U, DATETIME, false, true, KEEP_LENGTH},
    {10, TDW_SQL_TYPE_TIME, &TN_TIME, &LTN_TIME, nullptr, QUOTE, QUOTE, 8, 8, 6, 0, 0, 8, 0, U, TIME, false, true, KEEP_LENGTH},
    {92, TDW_SQL_TYPE_TIME, &TN_TYPE_TIME, &LTN_TYPE_TIME, nullptr, QUOTE, QUOTE, 8, 8, 6, 0, 0, 8, 0, U, TIME, false, true, KEEP_LENGTH},
    {11, TDW_SQL_TYPE_TIMESTAMP, &TN_TIMESTAMP, &LTN_TIMESTAMP, nullptr, QUOTE, QUOTE, 26, 26, 16, 6, 0, 26, 0, U, TIME, false, true, KEEP_LENGTH},
    {93, TDW_SQL_TYPE_TIMESTAMP, &TN_TYPE_TIMESTAMP, &LTN_TYPE_TIMESTAMP, nullptr, QUOTE, QUOTE, 26, 26, 16, 6, 0, 26, 0, U, TIME, false, true, KEEP_LENGTH},
    INTERVAL_ROW(101, TDW_SQL_INTERVAL_YEAR, INTERVAL_YEAR, 0),
    INTERVAL_ROW(102, TDW_SQL_INTERVAL_MONTH, INTERVAL_MONTH, 0),
    INTERVAL_ROW(103, TDW_SQL_INTERVAL_DAY, INTERVAL_DAY, 0),
    INTERVAL_ROW(104, TDW_SQL_INTERVAL_HOUR, INTERVAL_HOUR, 0),
    INTERVAL_ROW(105, TDW_SQL_INTERVAL_MINUTE, INTERVAL_MINUTE, 0),
    INTERVAL_ROW(106, TDW_SQL_INTERVAL_SECOND, INTERVAL_SECOND, 6),
    INTERVAL_ROW(107, TDW_SQL_INTERVAL_YEAR_TO_MONTH, INTERVAL_YEAR_TO_MONTH, 0),
    INTERVAL_ROW(108, TDW_SQL_INTERVAL_DAY_TO_HOUR, INTERVAL_DAY_TO_HOUR, 0),
    INTERVAL_ROW(109, TDW_SQL_INTERVAL_DAY_TO_MINUTE, INTERVAL_DAY_TO_MINUTE, 0),
    INTERVAL_ROW(110, TDW_SQL_INTERVAL_DAY_TO_SECOND, INTERVAL_DAY_TO_SECOND, 6),
    INTERVAL_ROW(111, TDW_SQL_INTERVAL_HOUR_TO_MINUTE, INTERVAL_HOUR_TO_MINUTE, 0),
    INTERVAL_ROW(112, TDW_SQL_INTERVAL_HOUR_TO_SECOND, INTERVAL_HOUR_TO_SECOND, 6),
    INTERVAL_ROW(113, TDW_SQL_INTERVAL_MINUTE_TO_SECOND, INTERVAL_MINUTE_TO_SECOND, 6),
    {-11, TDW_SQL_GUID, &TN_GUID, &LTN_GUID, nullptr, nullptr, nullptr, 36, 36, 16, 16, 0, 36, 0, U, 0, false, false, KEEP_SCALE},
};

#undef INTERVAL_ROW
// clang-format on

// Code 0, the 9 character and binary codes and BIT, the 2 exact and 4
// integer codes, the 3 approximate codes, the 6 date-time codes, the 13 intervals
// and GUID.
constexpr size_t ROW_COUNT = sizeof(ROWS) / sizeof(ROWS[0]);
// The groups add up to 40. A new row needs its group's term raised too, or the build stops. Only
// the number is checked: a repeated code would pass here.
static_assert(ROW_COUNT == 1 + 10 + 2 + 4 + 3 + 6 + 13 + 1, "one row per standard SQL type code");

} // namespace

// Scans the rows in order and returns a pointer into the table, which stays valid for the whole
// run and must not be freed. Code 0 has a row of its own, with TDW_SQL_NOTYPE, so a non-null
// result does not yet mean a real type.
const SqlTypeDefaults::Row* SqlTypeDefaults::Find(int16_t in_sqlType)
{
    for (const Row& row : ROWS)
    {
        if (row.m_sqlType == in_sqlType)
        {
            return &row;
        }
    }
    return nullptr;
}

const SqlTypeDefaults::Row* SqlTypeDefaults::Begin()
{
    return ROWS;
}

// Points one past the last row and must not be dereferenced; a walk starts at Begin and stops when
// it reaches this address.
const SqlTypeDefaults::Row* SqlTypeDefaults::End()
{
    return ROWS + ROW_COUNT;
}

} // namespace Support
} // namespace Tavro
