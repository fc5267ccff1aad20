#pragma once

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// The smallest power of two strictly greater than in_value, and 2 for 0: the
// bucket count of a hash table of in_value rows, which keeps chains short.
// Wide enough for every 32-bit argument.
inline uint64_t SmallestLargerPowerOfTwo(uint32_t in_value)
{
    uint64_t power = 2;
    while (power <= in_value)
    {
        power <<= 1;
    }
    return power;
}

} // namespace SQLEngine
} // namespace Tavro
