#pragma once

#include "DSI/IQueryExecutor.h"
#include "SQLEngine/DSIExtParameterCacheManager.h"
#include "SQLEngine/PushedParamData.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/SharedObject.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace Support {
class ILogger;
class SqlDataTypeUtilities;
} // namespace Support

namespace SQLEngine {

class AEStatement;
class AEStatements;
class DSIExtDataEngineContext;
class DSIExtExecutionContext;
class DSIExtExecutorContext;
class DSIExtOperationHandlerFactory;
class DSIExtPassdownInformation;
class ETMaterializer;
class ETResultFactory;
class ETResults;

// The SQL engine's executor of a statement it runs itself. It owns the
// statement's algebraic tree and its result factory, describes the
// statement's parameters, collects the data pushed at execution time (before
// Execute in the classic mode 0, on request during Execute in mode 1), runs
// each execution over its parameter sets and hands out the results.
//
// Cancel comes from another thread: CancelExecute takes the cancel lock and,
// inside it, the parameter cache's lock; nothing takes them the other way
// round. It only marks the statement canceled (and in mode 0 clears the
// cache, deferred while an execution reads it): the execution context and
// the results are released by the thread that executes.
class DSIExtQueryExecutor : public DSI::IQueryExecutor
{
public:
    // The statement list must hold a statement; PrepareResults must follow
    // before the executor is used.
    DSIExtQueryExecutor(Support::AutoPtr<AEStatements> in_statements,
                        Support::SharedPtr<DSIExtDataEngineContext> in_dataEngineContext, Support::ILogger* in_log);
    ~DSIExtQueryExecutor() override;

    DSIExtQueryExecutor(const DSIExtQueryExecutor&) = delete;
    DSIExtQueryExecutor& operator=(const DSIExtQueryExecutor&) = delete;

    // Builds the result factory and the prepare metadata. One statement
    // only, with at most 65535 non-default parameters
    // ("InvalidNumberParameters" naming the count otherwise).
    void PrepareResults();

    void CancelExecute() override;
    void ClearCancel() override;
    DSI::IColumns* GetPrepareMetadata() override;
    void PopulateParameters(DSI::IParameterManager* in_parameterManager) override;
    void PushParamData(uint64_t in_parameterSet, DSI::IParameterSource* in_source) override;
    void FinalizePushedParamData() override;
    void Execute(Support::IWarningListener* in_warningListener, DSI::IParameterSetIter* in_inputSets,
                 DSI::IParameterSetIter* in_outputSets, DSI::IParameterSetStatusSet* in_statusSet) override;
    DSI::IResults* GetResults() override;
    Support::AutoPtr<Results> GetResults(Result& out_result) override;
    uint16_t GetNumParams() override;
    int32_t GetPushedParamMode() override;
    // Mode 1: the next parameter that needs pushed data, the parameters of a
    // set from the back of the list; false once the execution finished.
    bool GetNextPushedParamRequested(uint64_t& out_parameterSet, uint16_t& out_parameter) override;

    // A new materializer over the executor's context, owned by the caller.
    virtual Support::AutoPtr<ETMaterializer> CreateMaterializer();

    // Fails with "OperationCanceled" while the statement is canceled.
    DSIExtParameterCacheManager::ParameterCacheReference GetParameterCacheReference();
    // Runs the current execution on; results replace earlier ones once every
    // set ran.
    void ContinueExecution();

    DSIExtExecutorContext* GetExecutorContext() const { return m_executorContext.Get(); }
    DSIExtParameterCacheManager& GetParameterCache() { return m_parameterCache; }
    bool HasExecutionContext() const { return !m_executionContext.IsNull(); }

    // Joins the pieces of every parameter of one set into one piece each.
    // Pieces of one parameter must share one character or binary SQL type and
    // their total length must fit 32 bits.
    static void FinalizePushedParams(PushedParamDataMap& io_pushedData,
                                     const Support::SqlDataTypeUtilities& in_typeUtilities);

protected:
    // The result factory of the statement; ETResultFactory::Create by default.
    virtual Support::AutoPtr<ETResultFactory> CreateResultFactory(AEStatement& in_statement);

    // For executors that drive the result factories on their own terms: no
    // statement, context or factory; such a class overrides every operation
    // it is asked for.
    DSIExtQueryExecutor();

private:
    void FinalizeStreamingPushedData();
    void ReleaseExecution();

    Support::AutoPtr<AEStatements> m_statements;
    Support::ILogger* m_log;
    Support::CriticalSection m_cancelLock;
    Support::AutoPtr<DSIExtExecutorContext> m_executorContext;
    Support::AutoPtr<ETResultFactory> m_resultFactory;
    Support::AutoPtr<DSI::IColumns> m_prepareMetadata;
    Support::AutoPtr<DSIExtExecutionContext> m_executionContext;
    Support::AutoPtr<ETResults> m_results;
    Support::AutoPtr<DSIExtOperationHandlerFactory> m_operationHandlerFactory;
    Support::AutoPtr<DSIExtPassdownInformation> m_passdownInformation;
    DSIExtParameterCacheManager m_parameterCache;
    std::vector<uint16_t> m_neededParams;
    PushedParamDataMap m_streamingPushedData;
    uint64_t m_waitingParamSet;
    int32_t m_paramCount;
    int32_t m_pushedParamMode;
    bool m_isExecuted;
};

} // namespace SQLEngine
} // namespace Tavro
