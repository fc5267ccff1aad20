#pragma once

#include "DSI/IExecutionContext.h"
#include "SQLEngine/DSIExtParameterCacheManager.h"
#include "SQLEngine/ETree/Results/ETResultFactory.h"
#include "SQLEngine/ETree/Results/ETResults.h"
#include "Support/AutoPtr.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Tavro {
namespace DSI {
class IParameterSetIter;
class IParameterSetStatusSet;
class IParameterSource;
} // namespace DSI

namespace Support {
class ErrorException;
class ILogger;
class IWarningListener;
} // namespace Support

namespace SQLEngine {

class DSIExtExecutorContext;
class DSIExtSqlDataEngine;

// One execution of a prepared statement over all its parameter sets. It runs
// the sets one by one through the result factory's execution, turns a failed
// set into a diagnostic with the set's row number and an error status, goes
// on or stops after it, can suspend a set that waits for data pushed during
// the execution, and collects the results at the end.
class DSIExtExecutionContext : public DSI::IExecutionContext
{
public:
    // With sets to run, tells the data engine the execution begins and asks
    // the factory for the execution (the data engine is told it completed
    // when that fails). The cache reference is given in the classic mode of
    // pushed data, none when data is pushed during the execution.
    DSIExtExecutionContext(DSIExtExecutorContext& in_executorContext, DSI::IParameterSetIter* in_inputIter,
                           DSI::IParameterSetIter* in_outputIter,
                           const DSIExtParameterCacheManager::ParameterCacheReference* in_cacheReference,
                           DSI::IParameterSetStatusSet* in_statusSet, ETResultFactory& in_resultFactory,
                           Support::IWarningListener* in_warningListener);
    // An execution abandoned before it handed out its results is completed
    // here; a failure of that is only traced.
    virtual ~DSIExtExecutionContext();

    DSIExtExecutionContext(const DSIExtExecutionContext&) = delete;
    DSIExtExecutionContext& operator=(const DSIExtExecutionContext&) = delete;

    // The results, handed out once; none while a set waits for pushed data
    // (a later call goes on with that set).
    Support::AutoPtr<ETResults> Execute();

    // The parameters the waiting set still needs data for; answers the
    // waiting set (0 when none).
    uint64_t GetNextNeededParams(std::vector<uint16_t>& out_parameters) const;
    // The joined pushed data of the waiting set; stays owned by the caller.
    void SetPushedParamDataForCurrentParamSet(PushedParamDataMap* in_pushedData);

    uint64_t GetCurrentParameterSet() const override { return m_currentParamSet; }
    uint64_t GetParameterSetCount() const override { return m_paramSetCount; }
    // The set must not lie ahead of the current one and, unless the walk goes
    // on after errors, must be the current one.
    void PostError(uint64_t in_parameterSet, Support::ErrorException& in_error) override;
    void NotifyError(uint64_t in_parameterSet) override;
    void PostWarning(uint64_t in_parameterSet, Support::ErrorException& in_warning) override;
    void RegisterListener(Listener& in_listener) override;
    void UnregisterListener(Listener& in_listener) override;

    bool IsContinueAfterError() const { return m_continueAfterError; }

private:
    enum class MoveOutcome
    {
        MOVED,
        NO_MORE_SETS,
        CANCELED
    };

    // False when a set waits for pushed data.
    bool DoExecute();
    MoveOutcome MoveToNextParameterSet();
    // False when the set waits for pushed data.
    bool ExecuteCurrentParameterSet();
    // The pushed data of the current, newly started set; none when a set
    // begins to wait for its data.
    std::optional<PushedParamDataMap*> TakePushedDataOfNewSet();
    void MoveIterator(DSI::IParameterSetIter& io_iterator, const char* in_name, bool in_afterExecution);
    void PassErrorListToListener();
    void PostDiagnostic(uint64_t in_parameterSet, Support::ErrorException& io_exception);
    void CheckNotAhead(uint64_t in_parameterSet) const;
    void LogFailureOfSet(const char* in_function) noexcept;
    [[noreturn]] void RaiseInternalFault(const char* in_function, const std::string& in_detail) const;

    bool m_continueAfterError;
    const std::atomic<bool>& m_isCanceled;
    uint64_t m_paramSetCount;
    DSIExtSqlDataEngine* m_dataEngine;
    DSI::IParameterSetStatusSet* m_statusSet;
    DSI::IParameterSetIter* m_inputIter;
    DSI::IParameterSetIter* m_outputIter;
    std::optional<DSIExtParameterCacheManager::ParameterCacheReference> m_cacheReference;
    std::vector<DSI::IParameterSource*> m_inputSources;
    std::vector<DSI::IParameterSource*> m_outputSources;
    Support::IWarningListener* m_warningListener;
    Support::ILogger* m_log;
    ETResultFactory& m_resultFactory;
    Listener* m_listener;
    uint64_t m_currentParamSet;
    std::vector<uint64_t> m_errorList;
    Support::AutoPtr<ETResults> m_results;
    Support::AutoPtr<ETResultFactory::Execution> m_execution;
    std::vector<uint16_t> m_neededParams;
    PushedParamDataMap* m_pushedData;
    uint64_t m_waitingParamSet;
};

} // namespace SQLEngine
} // namespace Tavro
