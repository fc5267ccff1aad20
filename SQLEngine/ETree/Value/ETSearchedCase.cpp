/*
 * Evaluates a CASE whose WHEN clauses carry their own conditions: the clauses are tested in order,
 * and the first whose condition holds serves the cell, or else the ELSE result does. Nothing is
 * remembered between calls, so each MarkCell() or RetrieveData() evaluates the conditions again.
 */
#include "SQLEngine/ETree/Value/ETSearchedCase.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Value/ETNull.h"
#include "SQLEngine/ETree/Value/ETSearchedWhenClause.h"
#include "SQLEngine/SESqlEngineException.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETSearchedCase::ETSearchedCase(ETValueList* in_whenClauses, Support::SharedPtr<ETValueExpr> in_elseResult)
    : ETValuePairT(Support::AutoPtr<ETValueList>(in_whenClauses), std::move(in_elseResult))
{
    if (m_first.IsNull())
    {
        SETHROW_INVALID_ARG();
    }
    // A CASE without ELSE yields NULL; this also gives Choose() a node to return when no clause
    // applies.
    if (m_second.IsNull())
    {
        m_second = Support::SharedPtr<ETValueExpr>(new ETNull());
    }
    m_clauses = m_first->ItemsAs<ETSearchedWhenClause>();
}

ETSearchedCase::~ETSearchedCase() = default;

ET_DEFINE_NODE_OPERATIONS(ETSearchedCase, ET_NT_VX_SEARCHED_CASE, VisitSearchedCase)

ETValueExpr* ETSearchedCase::Choose()
{
    for (ETSearchedWhenClause* clause : m_clauses)
    {
        if (clause->EvaluateCondition())
        {
            return clause;
        }
    }
    return m_second.Get();
}

bool ETSearchedCase::MarkCell()
{
    return Choose()->MarkCell();
}

bool ETSearchedCase::RetrieveData(ETDataRequest& io_request)
{
    return Choose()->RetrieveData(io_request);
}

} // namespace SQLEngine
} // namespace Tavro
