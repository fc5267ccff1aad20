#pragma once

#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

// An aggregate function the driver defines; shared by a non-atomic count.
// Its operations come with the tree builder's function support.
class DSIExtAggregateFunction : public Support::UnsafeSharedObject
{
public:
    ~DSIExtAggregateFunction() override = default;
};

} // namespace SQLEngine
} // namespace Tavro
