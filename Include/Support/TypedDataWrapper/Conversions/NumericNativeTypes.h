// The native C++ types behind the numeric SQL and C types, and the range
// test of one integer type against another. The integer conversions in both
// directions are written once over (source, target) with these: a pair is
// a plain copy exactly when the whole source range lies inside the target's,
// otherwise the value is tested against the target's limits.
#pragma once

#include "Support/TypedDataWrapper/TDWType.h"
#include "Support/TypedDataWrapper/TDWTypeClasses.h"

#include <cstdint>
#include <limits>
#include <type_traits>

namespace Tavro {
namespace Support {

namespace Impl {

template <TDWType T>
struct NativeTypeOf
{
    typedef void type;
};

#define FERROW_NATIVE_TYPE(TDW, NATIVE)                                                                            \
    template <>                                                                                                    \
    struct NativeTypeOf<TDW>                                                                                       \
    {                                                                                                              \
        typedef NATIVE type;                                                                                       \
    }

FERROW_NATIVE_TYPE(TDW_SQL_BIT, uint8_t);
FERROW_NATIVE_TYPE(TDW_SQL_STINYINT, int8_t);
FERROW_NATIVE_TYPE(TDW_SQL_UTINYINT, uint8_t);
FERROW_NATIVE_TYPE(TDW_SQL_SSMALLINT, int16_t);
FERROW_NATIVE_TYPE(TDW_SQL_USMALLINT, uint16_t);
FERROW_NATIVE_TYPE(TDW_SQL_SINTEGER, int32_t);
FERROW_NATIVE_TYPE(TDW_SQL_UINTEGER, uint32_t);
FERROW_NATIVE_TYPE(TDW_SQL_SBIGINT, int64_t);
FERROW_NATIVE_TYPE(TDW_SQL_UBIGINT, uint64_t);
FERROW_NATIVE_TYPE(TDW_SQL_REAL, float);
FERROW_NATIVE_TYPE(TDW_SQL_FLOAT, double);
FERROW_NATIVE_TYPE(TDW_SQL_DOUBLE, double);
FERROW_NATIVE_TYPE(TDW_C_BIT, uint8_t);
FERROW_NATIVE_TYPE(TDW_C_STINYINT, int8_t);
FERROW_NATIVE_TYPE(TDW_C_UTINYINT, uint8_t);
// SQL_C_TINYINT is a signed char (a -1 bound or fetched stays -1).
FERROW_NATIVE_TYPE(TDW_C_TINYINT, int8_t);
FERROW_NATIVE_TYPE(TDW_C_SSHORT, int16_t);
FERROW_NATIVE_TYPE(TDW_C_USHORT, uint16_t);
FERROW_NATIVE_TYPE(TDW_C_SHORT, int16_t);
FERROW_NATIVE_TYPE(TDW_C_SLONG, int32_t);
FERROW_NATIVE_TYPE(TDW_C_ULONG, uint32_t);
FERROW_NATIVE_TYPE(TDW_C_LONG, int32_t);
FERROW_NATIVE_TYPE(TDW_C_SBIGINT, int64_t);
FERROW_NATIVE_TYPE(TDW_C_UBIGINT, uint64_t);
FERROW_NATIVE_TYPE(TDW_C_FLOAT, float);
FERROW_NATIVE_TYPE(TDW_C_DOUBLE, double);

#undef FERROW_NATIVE_TYPE

} // namespace Impl

/// The native type a value of T is held in (void for the others).
template <TDWType T>
using NativeType = typename Impl::NativeTypeOf<T>::type;

/// The six single-field interval types of each side.
constexpr bool IsCSingleFieldIntervalType(int32_t in_type)
{
    return TDW_C_INTERVAL_DAY == in_type || TDW_C_INTERVAL_HOUR == in_type || TDW_C_INTERVAL_MINUTE == in_type ||
           TDW_C_INTERVAL_MONTH == in_type || TDW_C_INTERVAL_SECOND == in_type || TDW_C_INTERVAL_YEAR == in_type;
}

constexpr bool IsCMultiFieldIntervalType(int32_t in_type)
{
    return IsCIntervalType(in_type) && !IsCSingleFieldIntervalType(in_type);
}

constexpr bool IsSqlSingleFieldIntervalType(int32_t in_type)
{
    return TDW_SQL_INTERVAL_DAY == in_type || TDW_SQL_INTERVAL_HOUR == in_type ||
           TDW_SQL_INTERVAL_MINUTE == in_type || TDW_SQL_INTERVAL_MONTH == in_type ||
           TDW_SQL_INTERVAL_SECOND == in_type || TDW_SQL_INTERVAL_YEAR == in_type;
}

/// The magnitude of an integer, the most negative value's included.
template <class T>
constexpr uint64_t IntegerMagnitude(T in_value)
{
    if constexpr (std::is_signed<T>::value)
    {
        // Two's complement negation also gives the magnitude of the minimum.
        return in_value < 0 ? 0 - static_cast<uint64_t>(in_value) : static_cast<uint64_t>(in_value);
    }
    else
    {
        return in_value;
    }
}

/// Where a value lies against a target type's range.
enum class IntegerRange
{
    FITS,
    TOO_LARGE,
    TOO_SMALL
};

/// Whether some value of From lies above To's maximum.
template <class From, class To>
constexpr bool CanExceedMaximum =
    static_cast<uint64_t>(std::numeric_limits<From>::max()) > static_cast<uint64_t>(std::numeric_limits<To>::max());

/// Whether some value of From lies below To's minimum.
template <class From, class To>
constexpr bool CanFallBelowMinimum =
    std::is_signed<From>::value &&
    static_cast<int64_t>(std::numeric_limits<From>::min()) < static_cast<int64_t>(std::numeric_limits<To>::min());

/// Whether every value of From is a value of To.
template <class From, class To>
constexpr bool IsWholeRangeInside = !CanExceedMaximum<From, To> && !CanFallBelowMinimum<From, To>;

/// The range test of an integer against the integer type To; only the
/// comparisons From can fail are made.
template <class To, class From>
constexpr IntegerRange CheckIntegerRange(From in_value)
{
    static_assert(std::is_integral<From>::value && std::is_integral<To>::value, "integers only");
    if constexpr (CanFallBelowMinimum<From, To>)
    {
        if (static_cast<int64_t>(in_value) < static_cast<int64_t>(std::numeric_limits<To>::min()))
        {
            return IntegerRange::TOO_SMALL;
        }
    }
    if constexpr (CanExceedMaximum<From, To>)
    {
        if (0 < in_value && static_cast<uint64_t>(in_value) > static_cast<uint64_t>(std::numeric_limits<To>::max()))
        {
            return IntegerRange::TOO_LARGE;
        }
    }
    (void)in_value;
    return IntegerRange::FITS;
}

} // namespace Support
} // namespace Tavro
