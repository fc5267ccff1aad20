#pragma once

#include "SQLEngine/DSIExt/IBooleanExprHandler.h"
#include "SQLEngine/DSIExt/IRelationalOperationHandlers.h"
#include "SQLEngine/DSIExtResultSet.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

enum AEJoinType : int32_t;

// Makes the handlers through which the optimizer passes operations (filters,
// joins, aggregations) down to the driver; owned by the query executor. Each
// creation answers a handler the caller owns and deletes when its one offer
// is over, or an empty pointer when the driver does not take that kind of
// operation, which the engine then executes itself. The tables given are
// those the operation reads.
class DSIExtOperationHandlerFactory
{
public:
    virtual ~DSIExtOperationHandlerFactory() = default;

    // The number of parameter sets the statement runs with; the answer is
    // not read.
    virtual bool SetParameterSetCount(uint64_t in_count) = 0;

    virtual Support::AutoPtr<IAggregationHandler>
    CreateAggregationHandler(Support::SharedPtr<DSIExtResultSet> in_table) = 0;
    virtual Support::AutoPtr<IBooleanExprHandler> CreateFilterHandler(Support::SharedPtr<DSIExtResultSet> in_table) = 0;
    // A cross join is offered as an inner join on TRUE.
    virtual Support::AutoPtr<IBooleanExprHandler> CreateJoinHandler(Support::SharedPtr<DSIExtResultSet> in_left,
                                                                    Support::SharedPtr<DSIExtResultSet> in_right,
                                                                    AEJoinType in_joinType) = 0;
    virtual Support::AutoPtr<IUnionHandler> CreateUnionHandler() = 0;
    virtual Support::AutoPtr<IUnpivotHandler> CreateUnpivotHandler(Support::SharedPtr<DSIExtResultSet> in_table) = 0;
    virtual Support::AutoPtr<IExceptHandler> CreateExceptHandler() = 0;
    virtual Support::AutoPtr<IIntersectHandler> CreateIntersectHandler() = 0;
    virtual Support::AutoPtr<IProjectHandler> CreateProjectHandler(Support::SharedPtr<DSIExtResultSet> in_table) = 0;
    // A projection without a table (its operand is the one-row dummy table).
    virtual Support::AutoPtr<IProjectHandler> CreateProjectHandlerWithoutTable() = 0;
    virtual Support::AutoPtr<IPivotHandler> CreatePivotHandler(Support::SharedPtr<DSIExtResultSet> in_table) = 0;
    virtual Support::AutoPtr<IDistinctHandler> CreateDistinctHandler() = 0;
    virtual Support::AutoPtr<INativeRelationalExprHandler> CreateNativeRelationalExprHandler() = 0;
    virtual Support::AutoPtr<ITopHandler> CreateTopHandler(Support::SharedPtr<DSIExtResultSet> in_table) = 0;
    virtual Support::AutoPtr<ISortHandler> CreateSortHandler(Support::SharedPtr<DSIExtResultSet> in_table) = 0;

protected:
    DSIExtOperationHandlerFactory() = default;
    DSIExtOperationHandlerFactory(const DSIExtOperationHandlerFactory&) = delete;
    DSIExtOperationHandlerFactory& operator=(const DSIExtOperationHandlerFactory&) = delete;
};

} // namespace SQLEngine
} // namespace Tavro
