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
};

} // namespace SQLEngine
} // namespace Tavro
