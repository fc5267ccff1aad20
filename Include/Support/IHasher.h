#pragma once

#include <cstdint>

namespace Tavro {
namespace Support {

// Hashes stored values of one kind (a column's SQL type, a collation's
// encoding) for hash joins, grouping and duplicate removal. Values equal
// under the kind's comparison hash alike. Used by one thread at a time.
class IHasher
{
public:
    virtual ~IHasher() = default;

    virtual uint64_t Hash(const unsigned char* in_data, unsigned int in_length) = 0;

    // Set once after creation; every later hash uses it.
    virtual void Seed(unsigned int in_seed) = 0;
};

} // namespace Support
} // namespace Tavro
