#pragma once

#include "Support/AutoPtr.h"

#include <cstdint>

namespace Tavro {
namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

// Compares two cells of one type for sorting, grouping and joins: negative,
// zero or positive as the left cell sorts before, with or after the right
// one. Neither cell is NULL (the row comparison decides NULLs); the bytes
// may lie unaligned in a row block.
class ICellComparator
{
public:
    virtual ~ICellComparator() = default;

    virtual int32_t Compare(const unsigned char* in_left, uint32_t in_leftLength, const unsigned char* in_right,
                            uint32_t in_rightLength) const = 0;
};

// Makes the driver's comparator of a type, or none so the engine compares.
class ICellComparatorFactory
{
public:
    virtual ~ICellComparatorFactory() = default;
    virtual Support::AutoPtr<ICellComparator> MakeNewCellComparator(Support::SqlTypeMetadata* in_type) = 0;
};

// The engine's default: no comparator of its own for any type.
class DSIExtCellComparatorFactory : public ICellComparatorFactory
{
public:
    Support::AutoPtr<ICellComparator> MakeNewCellComparator(Support::SqlTypeMetadata* in_type) override;
};

} // namespace SQLEngine
} // namespace Tavro
