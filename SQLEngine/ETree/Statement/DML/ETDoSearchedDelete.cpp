/*
 * Runs a DELETE with a search condition, once per parameter set. Each set rewinds the target,
 * walks its rows and deletes those that meet the condition, while the batch object wraps the work
 * and produces the results. The number of rows is not known until the walk ends, so it is
 * announced as unknown.
 */
#include "SQLEngine/ETree/Statement/DML/ETDoSearchedDelete.h"

#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/Relational/ETUpdatableRelationalExpr.h"
#include "SQLEngine/ETree/Statement/DML/ETSearchedRows.h"
#include "SQLEngine/SESqlEngineException.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Statement/DML/ETDoSearchedDelete";

uint16_t RequireParts(const ETDoSearchedDelete::Params& in_params)
{
    if (in_params.m_target.IsNull() || in_params.m_condition.IsNull() || in_params.m_memoryManager.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    return in_params.m_target->GetColumnCount();
}

} // namespace

// The initializers still read the condition and the target through the parameters; the body moves
// them into the members afterwards.
ETDoSearchedDelete::ETDoSearchedDelete(Params in_params)
    : m_batch(in_params.m_isCoalesced, std::move(in_params.m_requestedColumns), RequireParts(in_params)),
      m_isFiltering(IsFilteringCondition(*in_params.m_condition)),
      m_rowCount(0),
      m_isExecuting(false)
{
    m_target = std::move(in_params.m_target);
    m_condition = std::move(in_params.m_condition);
    m_memoryManager = std::move(in_params.m_memoryManager);
}

ETDoSearchedDelete::~ETDoSearchedDelete() = default;

ETNode* ETDoSearchedDelete::GetChild(size_t in_index)
{
    switch (in_index)
    {
    case 0:
        return m_target.Get();
    case 1:
        return m_condition.Get();
    default:
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
}

void ETDoSearchedDelete::DoBeginExecution(uint64_t)
{
    m_batch.BeginExecution(*m_target, DSIExtResultSet::DSIEXT_DML_DELETE, ET_UNKNOWN_ROW_COUNT);
    m_isExecuting = true;
}

Support::AutoPtr<DSI::IResult> ETDoSearchedDelete::DoExecuteCurrentParamSet()
{
    ETUpdatableRelationalExpr& target = *m_target;
    // An earlier set may have left the target at its end, so it is rewound before this set looks
    // for its rows.
    target.Reset();
    return m_batch.RunBudgetedParamSet(
        *m_memoryManager, target, DSIExtResultSet::DSIEXT_DML_DELETE, ET_UNKNOWN_ROW_COUNT, [&] {
            // The count is assigned only when the walk returns. Clearing it first keeps the
            // previous set's count from surviving a walk that throws.
            m_rowCount = 0;
            m_rowCount = ForEachMatchingRow(target, *m_condition, m_isFiltering, [&] { target.DeleteRow(); });
        });
}

Support::AutoPtr<DSI::IResult> ETDoSearchedDelete::DoEndExecution()
{
    // m_isExecuting tells the batch whether DoBeginExecution got as far as opening it.
    return m_batch.EndExecution(*m_target, m_isExecuting);
}

} // namespace SQLEngine
} // namespace Tavro
