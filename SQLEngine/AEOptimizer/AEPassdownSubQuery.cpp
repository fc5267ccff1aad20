#include "SQLEngine/AEOptimizer/AEPassdownSubQuery.h"

#include "SQLEngine/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AEOptimizer/AEOptimizerUtils.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;

namespace {

const char* const SUBQUERY_SOURCE_PATH = "AEOptimizer/AEPassdownSubQuery";

// Whether the predicate holding the subquery can read the driver's table in
// its place: a boolean parent, and one column unless it only tests for rows.
bool FitsPredicate(const AESubQuery* in_subQuery, const AERelationalExpr* in_table)
{
    const AENode* parent = in_subQuery->GetParent();
    if ((nullptr == parent) || !parent->IsBooleanExpr())
    {
        return false;
    }
    return (AE_NT_BX_EXISTS == parent->GetNodeType()) || (1 == in_table->GetColumnCount());
}

} // namespace

AEPassdownSubQuery::AEPassdownSubQuery(DSIExtOperationHandlerFactory* in_factory) : m_factory(in_factory)
{
    TAVRO_ASSERT(in_factory);
}

void AEPassdownSubQuery::Passdown(AESubQuery* io_subQuery)
{
    TAVRO_ASSERT(io_subQuery);
    if (io_subQuery->IsCorrelated())
    {
        return;
    }
    AutoPtr<AERelationalExpr> replacement = AEPassdownRelation(io_subQuery->GetOperand(), m_factory);
    if (replacement.IsNull())
    {
        return;
    }
    if (AE_NT_RX_TABLE != replacement->GetNodeType())
    {
        // Part of the query was taken: it stays inside the subquery.
        AutoPtr<AERelationalExpr> former = io_subQuery->TakeOperand();
        io_subQuery->SetOperand(std::move(replacement));
        return;
    }
    // A table of another shape is the driver's mistake, read as a decline:
    // the subquery keeps its own operand, and the table is dropped.
    if (!FitsPredicate(io_subQuery, replacement.Get()))
    {
        return;
    }
    if (AE_NT_BX_EXISTS != io_subQuery->GetParent()->GetNodeType())
    {
        replacement->SetDataNeeded(0, true);
    }
    AutoPtr<AERelationalExpr> former = AETreeManipulator::ReplaceSubQueryNode(io_subQuery, std::move(replacement));
    if (former.Get() != io_subQuery)
    {
        SETHROW_LOGIC_ERROR_IN(SUBQUERY_SOURCE_PATH);
    }
}

void AEPassdownSubQuery::Passdown(AEValueSubQuery* io_subQuery)
{
    TAVRO_ASSERT(io_subQuery);
    if (io_subQuery->IsCorrelated())
    {
        return;
    }
    AutoPtr<AERelationalExpr> replacement = AEPassdownRelation(io_subQuery->GetOperand(), m_factory);
    if (!replacement.IsNull())
    {
        AutoPtr<AERelationalExpr> former = io_subQuery->TakeOperand();
        io_subQuery->SetOperand(std::move(replacement));
    }
}

} // namespace SQLEngine
} // namespace Tavro
