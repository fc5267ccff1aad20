// Powers of ten as unsigned 64-bit integers, for scaling decimal digits.
#pragma once

#include "Tools/pow10.h"

#include <cstdint>

namespace Tavro {
namespace Support {
namespace Impl {

/// Raises "InvalidArgumentParam" naming "in_exponent".
[[noreturn]] void ThrowNegativePow10Exponent(int32_t in_exponent);

} // namespace Impl

/// 10 to the power min(in_exponent, 19): 10^19 is the largest that fits. A
/// negative exponent is a defect of the caller and raises.
inline uint64_t tavro_pow10(int32_t in_exponent)
{
    if (in_exponent < 0)
    {
        Impl::ThrowNegativePow10Exponent(in_exponent);
    }
    constexpr int32_t largest = static_cast<int32_t>(tavro_pow10_u64.size()) - 1;
    return tavro_pow10_u64[static_cast<size_t>(in_exponent > largest ? largest : in_exponent)];
}

} // namespace Support
} // namespace Tavro
