#pragma once

#include "Support/AutoPtr.h"
#include "Support/IHasher.h"

namespace Tavro {
namespace DSI {

class IColumn;

// Chooses the hasher of a column's values from its SQL type.
class DSIHasherFactory
{
public:
    // The bytes of every hash value a hasher gives (a 64-bit value).
    static constexpr unsigned int LENGTH_OF_HASH_VALUE = 8;

    // A hasher given the seed, or empty for a column whose type carries a
    // user data type (which no generic hasher knows): such a column must not
    // be hashed. Character columns hash through their collation.
    static Support::AutoPtr<Support::IHasher> CreateHasher(IColumn& in_column, unsigned int in_seed);
};

} // namespace DSI
} // namespace Tavro
