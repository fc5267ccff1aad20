#include "SQLEngine/ETree/Statement/ETResultSetFactory.h"

#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/AEOptimizer/AETavroOptimizer.h"
#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExtQueryExecutor.h"
#include "SQLEngine/ETree/ETTreeLog.h"
#include "SQLEngine/ETree/Results/ETQueryResult.h"
#include "SQLEngine/ETree/Results/ETResultSet.h"
#include "SQLEngine/ETree/Statement/ETQuery.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Statement/ETResultSetFactory";

// The optimizer is told each set alone.
constexpr uint64_t OPTIMIZED_PARAM_SETS = 1;

// The engine evaluates neither EXCEPT nor INTERSECT, and a query holding one
// cannot be cloned: one the data source did not take while the statement was
// prepared is refused here, as its materialization would refuse it, before
// the clone that a statement with parameters runs on fails inside.
void RefuseSetOperationsTheEngineLeaves(AEQuery& in_query)
{
    AETreeWalker walker(&in_query);
    while (walker.HasMore())
    {
        const AENodeType type = walker.GetNext()->GetNodeType();
        if (AE_NT_RX_EXCEPT == type)
        {
            SETHROW(SE_ERR_SET_OPERATION_NOT_SUPPORTED, Support::tavro_wstring("EXCEPT"));
        }
        if (AE_NT_RX_INTERSECT == type)
        {
            SETHROW(SE_ERR_SET_OPERATION_NOT_SUPPORTED, Support::tavro_wstring("INTERSECT"));
        }
    }
}

} // namespace

ETResultSetFactory::ETResultSetFactory(AEQuery& in_query, DSIExtExecutorContext& in_executorContext,
                                       bool in_cumulativeRowCounts, bool in_oneResultForAllParamSets)
    : ETResultFactory(in_executorContext, in_cumulativeRowCounts, in_oneResultForAllParamSets), m_query(in_query)
{
}

ETResultSetFactory::~ETResultSetFactory() = default;

Support::AutoPtr<DSI::IColumns> ETResultSetFactory::GetMetadataForPrepare()
{
    return Support::AutoPtr<DSI::IColumns>(m_query.CreateResultSetColumns().Detach());
}

Support::tavro_wstring ETResultSetFactory::GetETreeLog()
{
    if (m_currentTree.IsNull())
    {
        SETHROW_INVALID_OPR_IN("GetETreeLog", SOURCE);
    }
    return ETTreeLog::DumpToString(m_currentTree.Get());
}

Support::AutoPtr<ETResultFactory::Execution> ETResultSetFactory::Execute(uint64_t in_numParamSets,
                                                                         bool in_haveBindingsChanged,
                                                                         DSIExtExecutionContext&)
{
    if (0 == in_numParamSets)
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    SetNumParamSets(in_numParamSets);
    return Support::AutoPtr<ETResultFactory::Execution>(new Execution(*this, in_numParamSets, in_haveBindingsChanged));
}

Support::AutoPtr<DSI::IResults>
ETResultSetFactory::GetResults(Support::AutoPtr<ETResultFactory::Execution> in_execution, DSI::IParameterSetStatusSet&)
{
    if (in_execution.IsNull())
    {
        SETHROW_INVALID_OPR_IN("GetResults", SOURCE);
    }
    // Only this factory's Execute makes the executions it is given back.
    Execution& execution = static_cast<Execution&>(*in_execution);
    return Support::AutoPtr<DSI::IResults>(execution.TakeQueryResult().Detach());
}

AEQuery* ETResultSetFactory::ChooseQuery(Support::AutoPtr<AEQuery>& io_clone, uint64_t in_numParamSets)
{
    // A direct execution runs once, on the query it prepared; otherwise the
    // prepared query is kept clean for later executions whenever its values
    // vary from set to set.
    if (!IsDirectExecute() && (HasParameters() || (2 <= in_numParamSets)))
    {
        RefuseSetOperationsTheEngineLeaves(m_query);
        io_clone.Attach(static_cast<AEQuery*>(m_query.Clone().Detach()));
        return io_clone.Get();
    }
    m_query.Reset();
    return &m_query;
}

void ETResultSetFactory::Materialize(AEQuery& io_query, ETMaterializer& in_materializer)
{
    SetDataNeededAll(&io_query);
    {
        AETavroOptimizer optimizer(&GetExecutorContext(), OPTIMIZED_PARAM_SETS);
        optimizer.Optimize(&io_query);
    }
    io_query.Validate();
    SetDataNeededAll(&io_query);
    Support::SharedPtr<ETStatement> statement = in_materializer.Materialize(&io_query);
    m_currentTree = statement->GetAsQuery();
    LogETree(m_currentTree.Get());
}

ETResultSetFactory::Execution::Execution(ETResultSetFactory& in_factory, uint64_t in_numParamSets,
                                         bool in_haveBindingsChanged)
    : ETResultFactory::Execution(in_factory, in_numParamSets),
      m_resultSetFactory(in_factory),
      m_materializer(in_factory.GetExecutorContext().GetExecutor()->CreateMaterializer()),
      m_queryResult(new ETQueryResult(in_factory.IsOneResultForAllParamSets())),
      m_haveBindingsChanged(in_haveBindingsChanged)
{
}

ETResultSetFactory::Execution::~Execution() = default;

void ETResultSetFactory::Execution::ExecuteCurrentParameterSet(uint64_t in_paramSet,
                                                               const std::vector<DSI::IParameterSource*>& in_inputs,
                                                               const std::vector<DSI::IParameterSource*>& in_outputs,
                                                               PushedParamDataMap* in_pushedData)
{
    TAVRO_ASSERT(0 != in_paramSet);
    ETResultSetFactory& factory = m_resultSetFactory;
    factory.GetExecutorContext().CountExecution();
    // A binding changed since the last execution (from SMALLINT to BIGINT,
    // say) must re-type its parameter, or the tree would read the new bytes
    // in the old type.
    const bool validate = !factory.HasExecutedBefore() || m_haveBindingsChanged;
    factory.UpdateParameters(in_inputs, in_outputs, in_pushedData, validate, factory.HasExecutedBefore(),
                             &factory.m_query);
    Support::AutoPtr<AEQuery> clone;
    AEQuery* query = factory.ChooseQuery(clone, GetNumParamSets());
    factory.Materialize(*query, *m_materializer);
    // A clone goes with its result set.
    const bool ownsQuery = !clone.IsNull();
    clone.Detach();
    Support::AutoPtr<ETResultSet> resultSet(new ETResultSet(query, ownsQuery, factory.m_currentTree));
    m_queryResult->AddResult(std::move(resultSet), in_paramSet);
    factory.SetExecutedBefore();
}

Support::AutoPtr<ETQueryResult> ETResultSetFactory::Execution::TakeQueryResult()
{
    return std::move(m_queryResult);
}

} // namespace SQLEngine
} // namespace Tavro
