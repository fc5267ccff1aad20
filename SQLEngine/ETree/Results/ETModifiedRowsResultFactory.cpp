#include "SQLEngine/ETree/Results/ETModifiedRowsResultFactory.h"

#include "DSI/DSIColumnsView.h"
#include "DSI/IParameterSetStatusSet.h"
#include "SQLEngine/AETree/Statement/AEModifiedRows.h"
#include "SQLEngine/DSIExtResultSet.h"
#include "SQLEngine/ETree/Statement/ETModifiedRowsStatement.h"
#include "Support/Tavro.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETModifiedRowsStatement* ETETreeReusingTraits<ETModifiedRowsResultFactory>::Take(ETStatement& in_statement)
{
    return in_statement.GetAsModifiedRowsStatement();
}

ETModifiedRowsResult::ETModifiedRowsResult(Support::SharedPtr<DSIExtResultSet> in_table)
    : m_table(std::move(in_table))
{
    TAVRO_ASSERT(!m_table.IsNull());
}

ETModifiedRowsResult::~ETModifiedRowsResult() = default;

ETModifiedRowsResultFactory::ETModifiedRowsResultFactory(AEModifiedRows& in_statement,
                                                         DSIExtExecutorContext& in_executorContext,
                                                         bool in_cumulativeRowCounts, bool in_oneResultForAllParamSets)
    : Base(in_statement, in_executorContext, in_cumulativeRowCounts, in_oneResultForAllParamSets)
{
}

ETModifiedRowsResultFactory::~ETModifiedRowsResultFactory() = default;

Support::AutoPtr<DSI::IColumns> ETModifiedRowsResultFactory::GetMetadataForPrepare()
{
    AEModifiedRows& statement = GetStatement();
    const std::vector<uint16_t> columns = AEModifiedRows::ColumnsToIndices(*statement.GetLeftOperand());
    DSI::IColumns* tableColumns = statement.GetTargetTable()->GetSelectColumns();
    TAVRO_ASSERT(tableColumns);
    return Support::AutoPtr<DSI::IColumns>(new DSI::DSIColumnsView(columns, *tableColumns));
}

Support::AutoPtr<ETResultFactory::Execution> ETModifiedRowsResultFactory::DoExecute(uint64_t in_numParamSets,
                                                                                    DSIExtExecutionContext& in_context)
{
    return Support::AutoPtr<ETResultFactory::Execution>(new Execution(*this, in_numParamSets, in_context));
}

void ETModifiedRowsResultFactory::DoEndExecution(Base::Execution& io_execution)
{
    ETModifiedRowsStatement* statement = GetMaterializedStatement();
    TAVRO_ASSERT(statement);
    Support::AutoPtr<DSI::IResult> result = statement->EndExecution();
    std::vector<Support::AutoPtr<DSI::IResult>>& slots = static_cast<Execution&>(io_execution).GetResultSlots();
    if (IsOneResultForAllParamSets())
    {
        TAVRO_ASSERT(slots[0].IsNull());
        slots[0] = std::move(result);
        return;
    }
    TAVRO_ASSERT(result.IsNull());
}

Support::AutoPtr<DSI::IResults>
ETModifiedRowsResultFactory::GetResults(Support::AutoPtr<ETResultFactory::Execution> in_execution,
                                        DSI::IParameterSetStatusSet& in_statuses)
{
    TAVRO_ASSERT(!in_execution.IsNull());
    // Only this factory's DoExecute makes the executions it is given back.
    Execution& execution = static_cast<Execution&>(*in_execution);
    execution.EndExecution();
    Support::AutoPtr<ETModifiedRowsResult> results(new ETModifiedRowsResult(GetStatement().GetTargetTable()));
    std::vector<Support::AutoPtr<DSI::IResult>>& slots = execution.GetResultSlots();
    if (IsOneResultForAllParamSets())
    {
        TAVRO_ASSERT(1 == slots.size());
        if (!slots[0].IsNull())
        {
            results->AddResult(std::move(slots[0]), 0);
        }
        return Support::AutoPtr<DSI::IResults>(results.Detach());
    }
    TAVRO_ASSERT(slots.size() == in_statuses.GetStatusSetCount());
    for (uint64_t set = 1; set <= GetNumParamSets(); ++set)
    {
        if (DSI::DSI_PARAMSET_UNUSED > in_statuses.GetStatus(set))
        {
            TAVRO_ASSERT(!slots[set - 1].IsNull());
            results->AddResult(std::move(slots[set - 1]), set);
        }
    }
    return Support::AutoPtr<DSI::IResults>(results.Detach());
}

ETModifiedRowsResultFactory::Execution::Execution(ETModifiedRowsResultFactory& in_factory, uint64_t in_numParamSets,
                                                  DSIExtExecutionContext& in_executionContext)
    : Base::Execution(in_factory, in_numParamSets, in_executionContext),
      m_modifiedRowsFactory(in_factory),
      m_resultVector(in_factory.IsOneResultForAllParamSets() ? 1 : in_numParamSets)
{
}

ETModifiedRowsResultFactory::Execution::~Execution()
{
    EndExecutionQuietly();
}

void ETModifiedRowsResultFactory::Execution::DoBeginExecution()
{
    ETModifiedRowsStatement* statement = m_modifiedRowsFactory.GetMaterializedStatement();
    TAVRO_ASSERT(statement);
    statement->BeginExecution(GetNumParamSets());
}

void ETModifiedRowsResultFactory::Execution::DoExecuteCurrentParameterSet(uint64_t in_paramSet)
{
    ETModifiedRowsStatement* statement = m_modifiedRowsFactory.GetMaterializedStatement();
    TAVRO_ASSERT(statement);
    Support::AutoPtr<DSI::IResult> result = statement->ExecuteCurrentParamSet();
    if (m_modifiedRowsFactory.IsOneResultForAllParamSets())
    {
        TAVRO_ASSERT(result.IsNull());
        return;
    }
    TAVRO_ASSERT(!result.IsNull());
    TAVRO_ASSERT((in_paramSet < m_resultVector.size()) && m_resultVector[in_paramSet].IsNull());
    m_resultVector[in_paramSet] = std::move(result);
}

} // namespace SQLEngine
} // namespace Tavro
