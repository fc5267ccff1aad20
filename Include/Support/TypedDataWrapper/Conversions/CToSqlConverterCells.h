// The vocabulary of C-to-SQL conversions (parameters) as data: for each pair
// of an application C type and an SQL type, whether a bound value converts,
// which family of routines serves it and how its converter sizes the SQL
// value before the routine runs. The registration of the converter table,
// the converter's sizing and the tests all read this one table.
//
// A family registers its cells once its functors exist; until then the
// factory answers those pairs with the unsupported-conversion error.
#pragma once

#include "Support/TypedDataWrapper/Conversions/TypeSets.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWType.h"
#include "Support/TypedDataWrapper/TDWTypeClasses.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <array>
#include <cstdint>
#include <initializer_list>

namespace Tavro {
namespace Support {

/// The routines that serve a cell, by source C type.
enum class CToSqlFamily : uint8_t
{
    NONE,
    /// Text into text, CToSqlIdentCharCvtBuilder.
    CHARACTER_COPY,
    /// Text parsed into numbers, bits, bytes, dates, times, GUIDs, intervals.
    CHARACTER_PARSE,
    /// SQL_C_BIT, SQL_C_BINARY and SQL_C_GUID.
    BIT_BINARY_GUID,
    /// SQL_C_NUMERIC, SQL_C_FLOAT and SQL_C_DOUBLE.
    EXACT_AND_APPROXIMATE,
    DATETIME,
    /// The 8- and 16-bit integers.
    SMALL_INTEGER,
    /// The 32- and 64-bit integers.
    LARGE_INTEGER,
    SINGLE_FIELD_INTERVAL,
    MULTI_FIELD_INTERVAL
};

/// How the converter sizes the SQL value before it runs the routine.
enum class CToSqlForm : uint8_t
{
    /// No cell.
    NONE,
    /// The size of the SQL type's value.
    FIXED_LENGTH,
    /// A fixed count of code units of the SQL value's encoding.
    CODE_UNIT,
    /// The byte capacity its builder worked out, at most 4,294,967,295.
    VARIABLE_LENGTH,
    /// A capacity worked out from each value's length, at most 4,294,967,295.
    SOURCE_SIZED,
    /// Binary images of fixed-size values, taken without a routine.
    VALUE_IMAGE
};

struct CToSqlCell
{
    CToSqlForm form;
    CToSqlFamily family;
};

namespace CToSqlCells {

constexpr int32_t FIRST_C = TDW_C_CHAR;
constexpr int32_t LAST_C = TDW_C_GUID;
constexpr int32_t FIRST_SQL = TDW_SQL_CHAR;
constexpr int32_t LAST_SQL = TDW_SQL_GUID;

using TypeSets::Bits;
using TypeSets::Types;

/// Every C type of the first set converts into every SQL type of the second.
struct Row
{
    uint64_t cTypes;
    uint64_t sqlTypes;
};

constexpr Row Rows(std::initializer_list<Types> in_c, std::initializer_list<Types> in_sql)
{
    return Row{Bits(in_c, FIRST_C), Bits(in_sql, FIRST_SQL)};
}

constexpr Types CHARACTER{TDW_SQL_CHAR, TDW_SQL_WLONGVARCHAR};
constexpr Types NUMBERS{TDW_SQL_NUMERIC, TDW_SQL_DOUBLE};
constexpr Types EXACT_AND_INTEGERS{TDW_SQL_NUMERIC, TDW_SQL_UBIGINT};
constexpr Types DAY_TIME_INTERVALS{TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_MINUTE_TO_SECOND};
// The year-month intervals are MONTH and YEAR to YEAR TO MONTH.
constexpr Types MONTH{TDW_SQL_INTERVAL_MONTH};
constexpr Types YEARS{TDW_SQL_INTERVAL_YEAR, TDW_SQL_INTERVAL_YEAR_TO_MONTH};

// The supported pairs, a line per group of C types with the same targets.
// clang-format off
constexpr Row ROWS[] = {
    // Text and bytes reach every SQL type.
    Rows({{TDW_C_CHAR}, {TDW_C_WCHAR}, {TDW_C_BINARY}}, {{TDW_SQL_CHAR, TDW_SQL_GUID}}),
    // Bit and numbers: text, bit, numbers, the six single-field intervals.
    Rows({{TDW_C_BIT}, {TDW_C_NUMERIC, TDW_C_DOUBLE}},
         {CHARACTER, {TDW_SQL_BIT}, NUMBERS, {TDW_SQL_INTERVAL_DAY}, {TDW_SQL_INTERVAL_HOUR}, {TDW_SQL_INTERVAL_MINUTE},
          {TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_YEAR}}),
    Rows({{TDW_C_TYPE_DATE}}, {CHARACTER, {TDW_SQL_TYPE_DATE}, {TDW_SQL_TYPE_TIMESTAMP}}),
    Rows({{TDW_C_TYPE_TIME}}, {CHARACTER, {TDW_SQL_TYPE_TIME, TDW_SQL_TYPE_TIMESTAMP}}),
    Rows({{TDW_C_TYPE_TIMESTAMP}}, {CHARACTER, {TDW_SQL_TYPE_DATE, TDW_SQL_TYPE_TIMESTAMP}}),
    // Single-field day-time intervals: text, exact numbers and integers,
    // every day-time interval.
    Rows({{TDW_C_INTERVAL_DAY}, {TDW_C_INTERVAL_HOUR}, {TDW_C_INTERVAL_MINUTE}, {TDW_C_INTERVAL_SECOND}},
         {CHARACTER, EXACT_AND_INTEGERS, DAY_TIME_INTERVALS, {TDW_SQL_INTERVAL_SECOND}}),
    Rows({{TDW_C_INTERVAL_DAY_TO_HOUR, TDW_C_INTERVAL_DAY_TO_SECOND},
          {TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_C_INTERVAL_HOUR_TO_SECOND},
          {TDW_C_INTERVAL_MINUTE_TO_SECOND}},
         {CHARACTER, DAY_TIME_INTERVALS, {TDW_SQL_INTERVAL_SECOND}}),
    Rows({{TDW_C_INTERVAL_MONTH}, {TDW_C_INTERVAL_YEAR}}, {CHARACTER, EXACT_AND_INTEGERS, MONTH, YEARS}),
    Rows({{TDW_C_INTERVAL_YEAR_TO_MONTH}}, {CHARACTER, MONTH, YEARS}),
    Rows({{TDW_C_GUID}}, {CHARACTER, {TDW_SQL_GUID}}),
};
// clang-format on

constexpr CToSqlFamily FamilyOf(int32_t in_c, int32_t in_sql)
{
    switch (in_c)
    {
    case TDW_C_CHAR:
    case TDW_C_WCHAR:
        return IsSqlCharacterType(in_sql) ? CToSqlFamily::CHARACTER_COPY : CToSqlFamily::CHARACTER_PARSE;
    case TDW_C_BIT:
    case TDW_C_BINARY:
    case TDW_C_GUID:
        return CToSqlFamily::BIT_BINARY_GUID;
    case TDW_C_NUMERIC:
    case TDW_C_FLOAT:
    case TDW_C_DOUBLE:
        return CToSqlFamily::EXACT_AND_APPROXIMATE;
    case TDW_C_TYPE_DATE:
    case TDW_C_TYPE_TIME:
    case TDW_C_TYPE_TIMESTAMP:
        return CToSqlFamily::DATETIME;
    case TDW_C_STINYINT:
    case TDW_C_UTINYINT:
    case TDW_C_TINYINT:
    case TDW_C_SSHORT:
    case TDW_C_USHORT:
    case TDW_C_SHORT:
        return CToSqlFamily::SMALL_INTEGER;
    case TDW_C_SBIGINT:
    case TDW_C_UBIGINT:
    case TDW_C_SLONG:
    case TDW_C_ULONG:
    case TDW_C_LONG:
        return CToSqlFamily::LARGE_INTEGER;
    case TDW_C_INTERVAL_DAY:
    case TDW_C_INTERVAL_HOUR:
    case TDW_C_INTERVAL_MINUTE:
    case TDW_C_INTERVAL_SECOND:
    case TDW_C_INTERVAL_MONTH:
    case TDW_C_INTERVAL_YEAR:
        return CToSqlFamily::SINGLE_FIELD_INTERVAL;
    default:
        return CToSqlFamily::MULTI_FIELD_INTERVAL;
    }
}

/// The form of a supported pair. Bytes go into text and binary values by
/// their length and into other values as images; text is sized by its
/// length into text and binary values; one bit into wide text takes one
/// code unit; everything else into text, a GUID's text included, has a
/// capacity bounded by the column, and into other types the size of their
/// value.
constexpr CToSqlForm FormOf(int32_t in_c, int32_t in_sql)
{
    const bool textOrBytes = IsSqlCharacterType(in_sql) || IsSqlBinaryType(in_sql);
    if (TDW_C_BINARY == in_c)
    {
        return textOrBytes ? CToSqlForm::SOURCE_SIZED : CToSqlForm::VALUE_IMAGE;
    }
    if (IsCCharacterType(in_c))
    {
        return textOrBytes ? CToSqlForm::SOURCE_SIZED : CToSqlForm::FIXED_LENGTH;
    }
    if (!IsSqlCharacterType(in_sql))
    {
        return CToSqlForm::FIXED_LENGTH;
    }
    if (TDW_C_BIT == in_c)
    {
        return IsSqlWideCharacterType(in_sql) ? CToSqlForm::CODE_UNIT : CToSqlForm::FIXED_LENGTH;
    }
    return CToSqlForm::VARIABLE_LENGTH;
}

typedef std::array<std::array<CToSqlCell, TDW_TYPE_COUNT>, TDW_TYPE_COUNT> CellTable;

constexpr CellTable MakeCellTable()
{
    CellTable table{};
    for (const Row& row : ROWS)
    {
        for (int32_t c = FIRST_C; c <= LAST_C; ++c)
        {
            for (int32_t sql = FIRST_SQL; sql <= LAST_SQL; ++sql)
            {
                if ((row.cTypes >> (c - FIRST_C) & 1) && (row.sqlTypes >> (sql - FIRST_SQL) & 1))
                {
                    if (CToSqlForm::NONE != table[c][sql].form)
                    {
                        // Reached only while compiling: stops the build.
                        throw "a pair is listed in two rows";
                    }
                    table[c][sql] = CToSqlCell{FormOf(c, sql), FamilyOf(c, sql)};
                }
            }
        }
    }
    return table;
}

constexpr CellTable TABLE = MakeCellTable();

constexpr int32_t CountCells(CToSqlForm in_form)
{
    int32_t count = 0;
    for (const auto& row : TABLE)
    {
        for (const CToSqlCell& cell : row)
        {
            count += (CToSqlForm::NONE == in_form ? CToSqlForm::NONE != cell.form : in_form == cell.form) ? 1 : 0;
        }
    }
    return count;
}

/// Every supported pair.
constexpr int32_t CELL_COUNT = CountCells(CToSqlForm::NONE);

} // namespace CToSqlCells

/// The cell of a pair; form NONE for a pair without a converter and for
/// types outside the table.
constexpr CToSqlCell GetCToSqlCell(int32_t in_cType, int32_t in_sqlType)
{
    if (in_cType < 0 || in_cType >= TDW_TYPE_COUNT || in_sqlType < 0 || in_sqlType >= TDW_TYPE_COUNT)
    {
        return CToSqlCell{};
    }
    return CToSqlCells::TABLE[in_cType][in_sqlType];
}

/// The bytes of the value of an SQL type held by a fixed-size holder; 0 for
/// the text and binary types.
constexpr uint32_t GetSqlValueSize(int32_t in_sqlType)
{
    switch (in_sqlType)
    {
    case TDW_SQL_BIT:
    case TDW_SQL_STINYINT:
    case TDW_SQL_UTINYINT:
        return 1;
    case TDW_SQL_SSMALLINT:
    case TDW_SQL_USMALLINT:
        return 2;
    case TDW_SQL_SINTEGER:
    case TDW_SQL_UINTEGER:
        return 4;
    case TDW_SQL_SBIGINT:
    case TDW_SQL_UBIGINT:
        return 8;
    case TDW_SQL_REAL:
        return sizeof(float);
    case TDW_SQL_FLOAT:
    case TDW_SQL_DOUBLE:
        return sizeof(double);
    case TDW_SQL_NUMERIC:
    case TDW_SQL_DECIMAL:
        return sizeof(TDWExactNumericType);
    case TDW_SQL_TYPE_DATE:
        return sizeof(TDWDate);
    case TDW_SQL_TYPE_TIME:
        return sizeof(TDWTime);
    case TDW_SQL_TYPE_TIMESTAMP:
        return sizeof(TDWTimestamp);
    case TDW_SQL_INTERVAL_DAY:
    case TDW_SQL_INTERVAL_HOUR:
    case TDW_SQL_INTERVAL_MINUTE:
    case TDW_SQL_INTERVAL_MONTH:
    case TDW_SQL_INTERVAL_YEAR:
        return sizeof(TDWSingleFieldInterval);
    case TDW_SQL_INTERVAL_SECOND:
        return sizeof(TDWSecondInterval);
    case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
        return sizeof(TDWYearMonthInterval);
    case TDW_SQL_INTERVAL_DAY_TO_HOUR:
        return sizeof(TDWDayHourInterval);
    case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
        return sizeof(TDWDayMinuteInterval);
    case TDW_SQL_INTERVAL_DAY_TO_SECOND:
        return sizeof(TDWDaySecondInterval);
    case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
        return sizeof(TDWHourMinuteInterval);
    case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
        return sizeof(TDWHourSecondInterval);
    case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
        return sizeof(TDWMinuteSecondInterval);
    case TDW_SQL_GUID:
        return sizeof(TDWGuid);
    default:
        return 0;
    }
}

/// What the form of a cell asks of the SQL value: the bytes of the fixed
/// form (one byte for a bit into narrow text, else the value's size) and
/// the code units of the code-unit form (one, for a bit); 0 for the other
/// forms.
constexpr uint32_t GetCToSqlFormLength(int32_t in_cType, int32_t in_sqlType)
{
    switch (GetCToSqlCell(in_cType, in_sqlType).form)
    {
    case CToSqlForm::FIXED_LENGTH:
        return IsSqlCharacterType(in_sqlType) ? 1 : GetSqlValueSize(in_sqlType);
    case CToSqlForm::CODE_UNIT:
        return 1;
    default:
        return 0;
    }
}

} // namespace Support
} // namespace Tavro
