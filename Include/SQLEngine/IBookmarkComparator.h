#pragma once

#include "SQLEngine/DSIExtCellComparatorFactory.h"

namespace Tavro {
namespace SQLEngine {

// Orders the bookmarks of a driver table, compared as cells.
class IBookmarkComparator : public ICellComparator
{
public:
    ~IBookmarkComparator() override = default;
};

} // namespace SQLEngine
} // namespace Tavro
