#pragma once

#include "SQLEngine/DSIExtResultSet.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

class AEAggregate;
class AEDistinct;
class AEExcept;
class AEIntersect;
class AENativeRelationalExpr;
class AEPivot;
class AEProject;
class AESort;
class AETable;
class AETop;
class AEUnion;
class AEUnpivot;

// A driver's taker of one relational operator of the engine's tree: it
// answers the table that computes the operator, or an empty pointer when it
// declines. One handler serves one offer.
template <class Node>
class IRelationalOperationHandler
{
public:
    virtual ~IRelationalOperationHandler() = default;

    virtual Support::SharedPtr<DSIExtResultSet> Passdown(Node* in_node) = 0;

protected:
    IRelationalOperationHandler() = default;
    IRelationalOperationHandler(const IRelationalOperationHandler&) = delete;
    IRelationalOperationHandler& operator=(const IRelationalOperationHandler&) = delete;
};

using IAggregationHandler = IRelationalOperationHandler<AEAggregate>;
using IDistinctHandler = IRelationalOperationHandler<AEDistinct>;
using IExceptHandler = IRelationalOperationHandler<AEExcept>;
using IIntersectHandler = IRelationalOperationHandler<AEIntersect>;
using IPivotHandler = IRelationalOperationHandler<AEPivot>;
using ITopHandler = IRelationalOperationHandler<AETop>;
using IUnionHandler = IRelationalOperationHandler<AEUnion>;
using IUnpivotHandler = IRelationalOperationHandler<AEUnpivot>;

// Takes a projection: the table node that replaces it (with the columns the
// projection delivers), or nothing when it declines.
class IProjectHandler
{
public:
    virtual ~IProjectHandler() = default;

    virtual Support::AutoPtr<AETable> Passdown(AEProject* in_project) = 0;

protected:
    IProjectHandler() = default;
    IProjectHandler(const IProjectHandler&) = delete;
    IProjectHandler& operator=(const IProjectHandler&) = delete;
};

// Takes the leading keys of a sort. The caller sets io_status to -1 before
// the call; the handler sets 1 when it takes no key.
class ISortHandler
{
public:
    virtual ~ISortHandler() = default;

    // The number of sort keys taken, counted from the first.
    virtual uint16_t Passdown(AESort* in_sort, int32_t& io_status) = 0;

    // The driver's table, sorted by the keys taken; empty when none was.
    virtual Support::SharedPtr<DSIExtResultSet> GetResult() = 0;

protected:
    ISortHandler() = default;
    ISortHandler(const ISortHandler&) = delete;
    ISortHandler& operator=(const ISortHandler&) = delete;
};

// Takes a native relational expression (a query in the driver's own
// language); empty when it declines.
class INativeRelationalExprHandler
{
public:
    // Declared ahead of the destructor: the driver interface has it first.
    virtual Support::SharedPtr<DSIExtResultSet> Passdown(AENativeRelationalExpr* in_native) = 0;

    virtual ~INativeRelationalExprHandler() = default;

protected:
    INativeRelationalExprHandler() = default;
    INativeRelationalExprHandler(const INativeRelationalExprHandler&) = delete;
    INativeRelationalExprHandler& operator=(const INativeRelationalExprHandler&) = delete;
};

} // namespace SQLEngine
} // namespace Tavro
