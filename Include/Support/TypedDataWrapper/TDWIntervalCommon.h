// What the nine interval value classes share: the limits of their fields, the
// fractional-second units, the slicing of interval text into fields and the
// widening of the narrow number types they are multiplied and divided by.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Tavro {
namespace Support {

/// The largest leading field of a valid interval value.
constexpr uint32_t TDW_INTERVAL_MAX_LEADING_FIELD = 999999999;

/// The largest fractional-seconds precision of an interval type.
constexpr int16_t TDW_INTERVAL_MAX_FRACTION_PRECISION = 9;

/// 10^p for the fractional-seconds precisions p = 0 to 9: the fraction units
/// in one second.
constexpr uint32_t FRACTIONS_PER_SECOND_PREC[TDW_INTERVAL_MAX_FRACTION_PRECISION + 1] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

/// Converts the slices of in_source between the separator positions
/// in_indices (ascending byte offsets, in_count of them, in_count < N) into
/// the N fields: one slice before each separator and one after the last; the
/// fields after the last slice become 0. Each slice is read by the strict
/// unsigned 32-bit conversion of NumberConverter, whose errors pass to the
/// caller; the fields before a failing slice keep what they received.
template <size_t N>
void ConvertSlices(const char* in_source, size_t in_length, const size_t* in_indices, size_t in_count,
                   uint32_t* const (&in_fields)[N]);

extern template void ConvertSlices<2>(const char*, size_t, const size_t*, size_t, uint32_t* const (&)[2]);
extern template void ConvertSlices<3>(const char*, size_t, const size_t*, size_t, uint32_t* const (&)[3]);
extern template void ConvertSlices<4>(const char*, size_t, const size_t*, size_t, uint32_t* const (&)[4]);
extern template void ConvertSlices<5>(const char*, size_t, const size_t*, size_t, uint32_t* const (&)[5]);

/// The operand type that an interval multiplication or division by a number
/// of type T works in: unsigned integers widen to unsigned long long, signed
/// integers to long long, float to double.
template <class T>
using TDWIntervalWideOperand =
    std::conditional_t<std::is_floating_point<T>::value, double,
                       std::conditional_t<std::is_signed<T>::value, long long, unsigned long long>>;

/// True for the number types that an interval operator widens before it
/// works: every arithmetic type except bool and the three wide ones.
template <class T>
constexpr bool TDWIntervalNarrowOperand =
    std::is_arithmetic<T>::value && !std::is_same<T, bool>::value && !std::is_same<T, TDWIntervalWideOperand<T>>::value;

} // namespace Support
} // namespace Tavro
