#include "SQLEngine/AEOptimizer/AEPassdownFilter.h"

#include "SQLEngine/AEOptimizer/AECNFWalker.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/DSIExt/IBooleanExprHandler.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::SharedPtr;

namespace {

const char* const PASSDOWN_FILTER_SOURCE_PATH = "AEOptimizer/AEPassdownFilter";

} // namespace

AEPassdownFilter::AEPassdownFilter(IBooleanExprHandler* in_filterHandler) : m_filterHandler(in_filterHandler)
{
    TAVRO_ASSERT(in_filterHandler);
}

SharedPtr<DSIExtResultSet> AEPassdownFilter::Passdown(AutoPtr<AEBooleanExpr>& io_filter)
{
    TAVRO_ASSERT(!io_filter.IsNull());
    AECNFWalker walker(io_filter);
    const size_t clauseCount = walker.GetClauseCount();
    TAVRO_ASSERT(0 < clauseCount);
    if (m_filterHandler->Passdown(io_filter.Get()))
    {
        SharedPtr<DSIExtResultSet> result = m_filterHandler->GetResult();
        // A take without a table is the driver's broken answer, read as a
        // decline rather than ending the host process.
        if (!result.IsNull())
        {
            walker.RemoveAll();
        }
        return result;
    }
    if (1 < clauseCount)
    {
        return PassdownClauseWise(walker);
    }
    // The single clause stays; a table the driver gives anyway is still used.
    return m_filterHandler->GetResult();
}

SharedPtr<DSIExtResultSet> AEPassdownFilter::PassdownClauseWise(AECNFWalker& io_walker)
{
    std::vector<size_t> taken;
    for (size_t position = 0; io_walker.HasMoreClauses(); ++position)
    {
        if (m_filterHandler->Passdown(io_walker.GetNextClause()))
        {
            taken.push_back(position);
        }
        if (!m_filterHandler->CanHandleMoreClauses())
        {
            break;
        }
    }
    SharedPtr<DSIExtResultSet> result = m_filterHandler->GetResult();
    // Without a table nothing was applied: every clause stays.
    if (!result.IsNull() && !taken.empty())
    {
        DeletePassdownClauses(io_walker, taken);
    }
    return result;
}

void AEPassdownFilter::DeletePassdownClauses(AECNFWalker& io_walker, const std::vector<size_t>& in_positions)
{
    const size_t clauseCount = io_walker.GetClauseCount();
    if (in_positions.size() == clauseCount)
    {
        io_walker.RemoveAll();
        return;
    }
    io_walker.Reset();
    // The walk after a removal goes on with the clause that was next, so the
    // clauses advanced over keep their first numbering.
    size_t advanced = 0;
    for (size_t position : in_positions)
    {
        // The handler holds the clauses and could have changed the
        // condition: a count that no longer fits is its fault, not ours.
        if (position >= clauseCount)
        {
            SETHROW_LOGIC_ERROR_IN(PASSDOWN_FILTER_SOURCE_PATH);
        }
        while (advanced <= position)
        {
            if (!io_walker.HasMoreClauses())
            {
                SETHROW_LOGIC_ERROR_IN(PASSDOWN_FILTER_SOURCE_PATH);
            }
            io_walker.GetNextClause();
            ++advanced;
        }
        io_walker.RemoveCurClause();
    }
}

} // namespace SQLEngine
} // namespace Tavro
