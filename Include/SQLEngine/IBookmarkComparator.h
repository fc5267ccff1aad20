#pragma once

#include "SQLEngine/DSIExtCellComparatorFactory.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// Orders the bookmarks of a driver table, compared as cells. Bookmarks have
// one fixed size, so the lengths given to Compare may be 0.
class IBookmarkComparator : public ICellComparator
{
public:
    ~IBookmarkComparator() override = default;

    // The size in bytes of every bookmark of the table.
    virtual uint16_t GetBookmarkSize() const = 0;

    // An order that Compare is known to follow, so that merges and sorts of
    // many bookmarks compare them inline instead of calling Compare for each
    // pair. A comparator answering other than BO_CUSTOM must order exactly
    // so; integer orders hold only for bookmarks of 1, 2, 4 or 8 bytes (of
    // another size the answer is not used).
    enum BookmarkOrder
    {
        // Only Compare tells the order.
        BO_CUSTOM = 0,
        // An unsigned integer of the bookmark's size, in the platform's byte
        // order.
        BO_UNSIGNED_INTEGER = 1,
        // A two's-complement signed integer of the bookmark's size, in the
        // platform's byte order.
        BO_SIGNED_INTEGER = 2,
        // The bytes as unsigned values, the first most significant (memcmp).
        BO_BYTES = 3
    };
    virtual BookmarkOrder GetBookmarkOrder() const { return BO_CUSTOM; }
};

} // namespace SQLEngine
} // namespace Tavro
