#include "SQLEngine/ETree/Results/ETProcedureResultFactory.h"

#include "DSI/DSIResultSetColumns.h"
#include "DSI/DSIResults.h"
#include "DSI/ExecutedSQLInfo.h"
#include "DSI/IResult.h"
#include "SQLEngine/AEOptimizer/AETavroOptimizer.h"
#include "SQLEngine/AETree/Statement/AEProcedureCall.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExtQueryExecutor.h"
#include "SQLEngine/ETree/ETTreeLog.h"
#include "SQLEngine/ETree/Relational/ETProcedure.h"
#include "SQLEngine/ETree/Results/ETProcedureResult.h"
#include "SQLEngine/ETree/Results/ETRowCountResult.h"
#include "SQLEngine/ETree/Statement/ETProcedureCall.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Results/ETProcedureResultFactory";

// The optimizer is told each set alone.
constexpr uint64_t OPTIMIZED_PARAM_SETS = 1;

} // namespace

ETProcedureResultFactory::ETProcedureResultFactory(AEProcedureCall& in_statement,
                                                   DSIExtExecutorContext& in_executorContext,
                                                   bool in_cumulativeRowCounts, bool in_oneResultForAllParamSets)
    : ETResultFactory(in_executorContext, in_cumulativeRowCounts, in_oneResultForAllParamSets),
      m_statement(in_statement)
{
}

ETProcedureResultFactory::~ETProcedureResultFactory() = default;

bool ETProcedureResultFactory::AnswersRowCount() const
{
    DSI::IResult* result = m_statement.GetOperand()->GetCurrentResult();
    return (nullptr != result) && (DSI::ROW_COUNT == result->GetResultType());
}

Support::AutoPtr<DSI::IColumns> ETProcedureResultFactory::GetMetadataForPrepare()
{
    DSI::IResult* result = m_statement.GetOperand()->GetCurrentResult();
    if ((nullptr == result) || (DSI::RESULT_SET != result->GetResultType()))
    {
        return Support::AutoPtr<DSI::IColumns>();
    }
    return Support::AutoPtr<DSI::IColumns>(m_statement.GetOperand()->CreateResultSetColumns().Detach());
}

Support::tavro_wstring ETProcedureResultFactory::GetETreeLog()
{
    if (m_materializedCall.IsNull())
    {
        SETHROW_INVALID_OPR_IN("GetETreeLog", SOURCE);
    }
    return ETTreeLog::DumpToString(m_materializedCall.Get());
}

Support::AutoPtr<ETResultFactory::Execution>
ETProcedureResultFactory::Execute(uint64_t in_numParamSets, bool in_haveBindingsChanged, DSIExtExecutionContext&)
{
    if (0 == in_numParamSets)
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    SetNumParamSets(in_numParamSets);
    return Support::AutoPtr<ETResultFactory::Execution>(new Execution(*this, in_numParamSets, in_haveBindingsChanged));
}

Support::AutoPtr<DSI::IResults>
ETProcedureResultFactory::GetResults(Support::AutoPtr<ETResultFactory::Execution> in_execution,
                                     DSI::IParameterSetStatusSet&)
{
    if (in_execution.IsNull())
    {
        SETHROW_INVALID_OPR_IN("GetResults", SOURCE);
    }
    // Only this factory's Execute makes the executions it is given back.
    Execution& execution = static_cast<Execution&>(*in_execution);
    Support::AutoPtr<DSI::IResults> results = execution.TakeResults();
    TAVRO_ASSERT(!results.IsNull());
    if (execution.IsRowCountMode())
    {
        static_cast<ETRowCountResult&>(*results).Freeze();
    }
    return results;
}

Support::AutoPtr<AEProcedureCall> ETProcedureResultFactory::MaterializeAndOpen(ETMaterializer& in_materializer)
{
    Support::AutoPtr<AEProcedureCall> clone = CloneNode(m_statement);
    SetDataNeededAll(clone.Get());
    {
        AETavroOptimizer optimizer(&GetExecutorContext(), OPTIMIZED_PARAM_SETS);
        optimizer.Optimize(clone.Get());
    }
    clone->Validate();
    SetDataNeededAll(clone.Get());
    Support::SharedPtr<ETStatement> statement = in_materializer.Materialize(clone.Get());
    m_materializedCall = statement->GetAsProcedureCall();
    // The previous tree is gone, and with it the need for its copy.
    m_rowCountStatement.Attach(nullptr);
    m_materializedCall->GetProcedure()->Open(ETRelationalExpr::Context());
    LogETree(m_materializedCall.Get());
    return clone;
}

ETProcedureResultFactory::Execution::Execution(ETProcedureResultFactory& in_factory, uint64_t in_numParamSets,
                                               bool in_haveBindingsChanged)
    : ETResultFactory::Execution(in_factory, in_numParamSets),
      m_procedureFactory(in_factory),
      m_materializer(in_factory.GetExecutorContext().GetExecutor()->CreateMaterializer()),
      m_isRowCountMode(in_factory.AnswersRowCount()),
      m_haveBindingsChanged(in_haveBindingsChanged)
{
    if (m_isRowCountMode)
    {
        m_results.Attach(
            new ETRowCountResult(in_numParamSets, in_factory.IsCumulativeRowCounts(), DSI::ExecutedSQLInfo::CALL));
    }
    else
    {
        m_results.Attach(new DSI::DSIResults(in_numParamSets));
    }
}

ETProcedureResultFactory::Execution::~Execution() = default;

void ETProcedureResultFactory::Execution::ExecuteCurrentParameterSet(
    uint64_t in_paramSet, const std::vector<DSI::IParameterSource*>& in_inputs,
    const std::vector<DSI::IParameterSource*>& in_outputs, PushedParamDataMap* in_pushedData)
{
    TAVRO_ASSERT((1 <= in_paramSet) && (in_paramSet <= GetNumParamSets()));
    TAVRO_ASSERT(!m_results.IsNull());
    ETProcedureResultFactory& factory = m_procedureFactory;
    // A binding changed since the last execution (from SMALLINT to BIGINT,
    // say) must re-type its parameter, or the tree would read the new bytes
    // in the old type.
    const bool validate = !factory.HasExecutedBefore() || m_haveBindingsChanged;
    factory.UpdateParameters(in_inputs, in_outputs, in_pushedData, validate, factory.HasExecutedBefore(),
                             &factory.m_statement);
    Support::AutoPtr<AEProcedureCall> clone = factory.MaterializeAndOpen(*m_materializer);
    if (m_isRowCountMode)
    {
        uint64_t rowCount = 0;
        const bool isKnown = factory.m_materializedCall->GetProcedure()->GetRowCount(rowCount);
        static_cast<ETRowCountResult&>(*m_results).AddRowCount(in_paramSet - 1, rowCount, isKnown);
        factory.SetExecutedBefore();
        factory.m_rowCountStatement = std::move(clone);
        return;
    }
    Support::AutoPtr<DSI::IResult> result(new ETProcedureResult(std::move(clone), factory.m_materializedCall));
    static_cast<DSI::DSIResults&>(*m_results).AddResult(std::move(result), in_paramSet);
    factory.SetExecutedBefore();
}

Support::AutoPtr<DSI::IResults> ETProcedureResultFactory::Execution::TakeResults()
{
    return std::move(m_results);
}

} // namespace SQLEngine
} // namespace Tavro
