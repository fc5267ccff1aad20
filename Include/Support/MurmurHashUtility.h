// The one hash of stored values: hash joins, grouping and duplicate removal
// hash column bytes with it, and the typed value classes hash their own
// bytes (or, for exact numerics, a canonical text) with it.
#pragma once

#include <cstdint>

namespace Tavro {
namespace Support {

class MurmurHashUtility
{
public:
    // MurmurHash3 in its x64 128-bit form over in_length bytes; the result is
    // the first 64-bit half of the digest. A null in_data returns the seed.
    // Data at any address hashes alike (no alignment is assumed).
    static uint64_t Hash(const unsigned char* in_data, unsigned int in_length, unsigned int in_seed) noexcept;
};

} // namespace Support
} // namespace Tavro
