// Sets of TDWType values as bit masks, from which the compact tables of
// converter cells are written: a set lists single types and inclusive
// ranges, and becomes the bits of its types counted from a first type.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace Tavro {
namespace Support {
namespace TypeSets {

/// One type or an inclusive range of types.
struct Types
{
    int32_t first;
    int32_t last = -1;
};

/// The bit (type - in_base) of every type of the set.
constexpr uint64_t Bits(std::initializer_list<Types> in_types, int32_t in_base)
{
    uint64_t bits = 0;
    for (const Types& types : in_types)
    {
        const int32_t last = types.last < 0 ? types.first : types.last;
        for (int32_t type = types.first; type <= last; ++type)
        {
            bits |= uint64_t{1} << (type - in_base);
        }
    }
    return bits;
}

} // namespace TypeSets
} // namespace Support
} // namespace Tavro
