// The classes of TDWType values the conversions dispatch on: character,
// binary, integer, approximate and interval types of either side. Each is
// a range of the enumeration, so the checks live beside one another here
// rather than be written out again by every family.
#pragma once

#include "Support/TypedDataWrapper/TDWType.h"

#include <cstdint>

namespace Tavro {
namespace Support {

/// SQL_C_CHAR and SQL_C_WCHAR.
constexpr bool IsCCharacterType(int32_t in_type)
{
    return TDW_C_CHAR == in_type || TDW_C_WCHAR == in_type;
}

/// The signed, unsigned and sign-less C integers, tiny to long.
constexpr bool IsCIntegerType(int32_t in_type)
{
    return TDW_C_STINYINT <= in_type && in_type <= TDW_C_LONG;
}

constexpr bool IsCIntervalType(int32_t in_type)
{
    return TDW_C_INTERVAL_DAY <= in_type && in_type <= TDW_C_INTERVAL_YEAR_TO_MONTH;
}

/// Narrow or wide, fixed, varying or long.
constexpr bool IsSqlCharacterType(int32_t in_type)
{
    return TDW_SQL_CHAR <= in_type && in_type <= TDW_SQL_WLONGVARCHAR;
}

constexpr bool IsSqlNarrowCharacterType(int32_t in_type)
{
    return TDW_SQL_CHAR <= in_type && in_type <= TDW_SQL_LONGVARCHAR;
}

constexpr bool IsSqlWideCharacterType(int32_t in_type)
{
    return TDW_SQL_WCHAR <= in_type && in_type <= TDW_SQL_WLONGVARCHAR;
}

constexpr bool IsSqlBinaryType(int32_t in_type)
{
    return TDW_SQL_BINARY <= in_type && in_type <= TDW_SQL_LONGVARBINARY;
}

/// Tiny to big, signed and unsigned; not bit.
constexpr bool IsSqlIntegerType(int32_t in_type)
{
    return TDW_SQL_STINYINT <= in_type && in_type <= TDW_SQL_UBIGINT;
}

/// REAL, FLOAT and DOUBLE.
constexpr bool IsSqlApproximateType(int32_t in_type)
{
    return TDW_SQL_REAL <= in_type && in_type <= TDW_SQL_DOUBLE;
}

constexpr bool IsSqlIntervalType(int32_t in_type)
{
    return TDW_SQL_INTERVAL_DAY <= in_type && in_type <= TDW_SQL_INTERVAL_YEAR_TO_MONTH;
}

} // namespace Support
} // namespace Tavro
