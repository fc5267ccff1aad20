#include "SQLEngine/ETree/Results/ETRowCountResultFactory.h"

#include "DSI/IParameterSetStatusSet.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/ETree/Results/ETRowCountResult.h"
#include "SQLEngine/ETree/Statement/ETRowCountStatement.h"
#include "Support/Tavro.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETRowCountStatement* ETETreeReusingTraits<ETRowCountResultFactory>::Take(ETStatement& in_statement)
{
    return in_statement.GetAsRowCountStatement();
}

ETRowCountResultFactory::ETRowCountResultFactory(AERowCountStatement& in_statement,
                                                 DSIExtExecutorContext& in_executorContext,
                                                 bool in_cumulativeRowCounts, bool in_oneResultForAllParamSets)
    : Base(in_statement, in_executorContext, in_cumulativeRowCounts, in_oneResultForAllParamSets)
{
}

ETRowCountResultFactory::~ETRowCountResultFactory() = default;

Support::AutoPtr<ETResultFactory::Execution> ETRowCountResultFactory::DoExecute(uint64_t in_numParamSets,
                                                                                DSIExtExecutionContext& in_context)
{
    return Support::AutoPtr<ETResultFactory::Execution>(new Execution(*this, in_numParamSets, in_context));
}

void ETRowCountResultFactory::DoEndExecution(Base::Execution&)
{
    TAVRO_ASSERT(GetMaterializedStatement());
    GetMaterializedStatement()->EndExecution();
}

Support::AutoPtr<DSI::IResults>
ETRowCountResultFactory::GetResults(Support::AutoPtr<ETResultFactory::Execution> in_execution,
                                    DSI::IParameterSetStatusSet& in_statuses)
{
    TAVRO_ASSERT(!in_execution.IsNull());
    // Only this factory's DoExecute makes the executions it is given back.
    Execution& execution = static_cast<Execution&>(*in_execution);
    execution.EndExecution();
    ETRowCountResult& results = execution.GetResults();
    for (uint64_t set = in_statuses.GetStatusSetCount(); 0 < set; --set)
    {
        if (DSI::DSI_PARAMSET_ERROR == in_statuses.GetStatus(set))
        {
            results.EraseRowCount(set - 1);
        }
    }
    results.Freeze();
    Support::AutoPtr<ETRowCountResult> taken = execution.TakeResults();
    return Support::AutoPtr<DSI::IResults>(taken.Detach());
}

ETRowCountResultFactory::Execution::Execution(ETRowCountResultFactory& in_factory, uint64_t in_numParamSets,
                                              DSIExtExecutionContext& in_executionContext)
    : Base::Execution(in_factory, in_numParamSets, in_executionContext),
      m_rowCountFactory(in_factory),
      m_results(new ETRowCountResult(in_numParamSets, in_factory.IsCumulativeRowCounts(),
                                     in_factory.GetStatement().GetExecutedSQLInfo()))
{
}

ETRowCountResultFactory::Execution::~Execution()
{
    EndExecutionQuietly();
}

Support::AutoPtr<ETRowCountResult> ETRowCountResultFactory::Execution::TakeResults()
{
    return std::move(m_results);
}

void ETRowCountResultFactory::Execution::DoBeginExecution()
{
    m_rowCountFactory.GetMaterializedStatement()->BeginExecution(GetNumParamSets());
}

void ETRowCountResultFactory::Execution::DoExecuteCurrentParameterSet(uint64_t in_paramSet)
{
    ETRowCountStatement& statement = *m_rowCountFactory.GetMaterializedStatement();
    statement.ExecuteCurrentParamSet();
    TAVRO_ASSERT(!m_results.IsNull());
    uint64_t rowCount = 0;
    const bool isKnown = statement.GetRowCount(rowCount);
    m_results->AddRowCount(in_paramSet, rowCount, isKnown);
}

} // namespace SQLEngine
} // namespace Tavro
