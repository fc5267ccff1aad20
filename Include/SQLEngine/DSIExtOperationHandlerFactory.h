#pragma once

namespace Tavro {
namespace SQLEngine {

// Makes the handlers through which the optimizer passes operations (filters,
// joins, aggregations) down to the driver; owned by the query executor. Its
// operations come with the optimizer.
class DSIExtOperationHandlerFactory
{
public:
    virtual ~DSIExtOperationHandlerFactory() = default;
};

} // namespace SQLEngine
} // namespace Tavro
