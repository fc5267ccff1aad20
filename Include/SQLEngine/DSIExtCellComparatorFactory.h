#pragma once

#include "Support/AutoPtr.h"

namespace Tavro {
namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

// Compares two cells of one type for sorting, grouping and joins. Its
// operations come with the execution tree.
class ICellComparator
{
public:
    virtual ~ICellComparator() = default;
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
