// Powers of ten that fit an unsigned 64-bit integer, computed at compile time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tools_detail
{
constexpr std::array<uint64_t, 20> MakePowersOfTen()
{
    std::array<uint64_t, 20> powers{};
    uint64_t power = 1;
    for (std::size_t i = 0; i < powers.size(); ++i)
    {
        powers[i] = power;
        power *= 10;
    }
    return powers;
}
} // namespace tools_detail

// tavro_pow10_u64[n] is 10^n for n from 0 to 19.
inline constexpr std::array<uint64_t, 20> tavro_pow10_u64 = tools_detail::MakePowersOfTen();
static_assert(tavro_pow10_u64[19] == 10000000000000000000ull, "10^19 is the largest that fits");
