#pragma once

#include "Support/AutoPtr.h"
#include "Support/IHasher.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace Support {
class SqlTypeMetadata;
} // namespace Support
namespace DSI {

class IColumn;
class ICollation;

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
    // The same for values of a type with no column behind them; text that
    // carries a user data type hashes through the collation all the same,
    // since the engine compares it by the collation. A character type
    // without a collation is an internal assertion.
    static Support::AutoPtr<Support::IHasher> CreateHasher(const Support::SqlTypeMetadata& in_metadata,
                                                           const Support::SharedPtr<ICollation>& in_collation,
                                                           unsigned int in_seed);
};

} // namespace DSI
} // namespace Tavro
