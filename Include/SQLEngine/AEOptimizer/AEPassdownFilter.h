#pragma once

#include "SQLEngine/DSIExtResultSet.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

#include <cstddef>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class AEBooleanExpr;
class AECNFWalker;
class IBooleanExprHandler;

// Offers a condition to a driver's boolean-expression handler, first whole,
// then clause by clause, and takes out of the condition exactly the clauses
// the driver took, once it answered with a table that applies them.
class AEPassdownFilter
{
public:
    // A null handler is the caller's error (the process ends). The handler
    // is not owned.
    explicit AEPassdownFilter(IBooleanExprHandler* in_filterHandler);

    // The driver's table (empty when it took nothing) and, in io_filter,
    // what remains of the condition (empty when all of it was taken). A
    // driver that takes the whole condition but answers no table has
    // declined: the condition stays whole.
    Support::SharedPtr<DSIExtResultSet> Passdown(Support::AutoPtr<AEBooleanExpr>& io_filter);

private:
    Support::SharedPtr<DSIExtResultSet> PassdownClauseWise(AECNFWalker& io_walker);
    // Positions count the clauses as they stood before any was removed.
    static void DeletePassdownClauses(AECNFWalker& io_walker, const std::vector<size_t>& in_positions);

    IBooleanExprHandler* m_filterHandler;
};

} // namespace SQLEngine
} // namespace Tavro
