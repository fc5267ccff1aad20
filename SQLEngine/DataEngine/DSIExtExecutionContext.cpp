/*
 * Runs one execution over a batch of parameter sets numbered from 1 and records a status for the
 * sets it reaches. The constructor announces the run to the data engine and gets the execution
 * from the result factory; Execute() then loops over the sets and returns the results. When a set
 * needs pushed data that is not there yet, Execute() returns null instead: the caller reads
 * GetNextNeededParams, hands over the data with SetPushedParamDataForCurrentParamSet and calls
 * Execute() again. m_waitingParamSet carries that pause between calls, and m_currentParamSet
 * limits which sets may receive diagnostics.
 */
#include "SQLEngine/DSIExtExecutionContext.h"

#include "DSI/IParameterSet.h"
#include "DSI/IParameterSetIter.h"
#include "DSI/IParameterSetStatusSet.h"
#include "DSI/IParameterSource.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/AttributeData.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/IWarningListener.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::ErrorException;

namespace {

const char* const LOG_NAMESPACE = "Tavro::SQLEngine";
const char* const LOG_CLASS = "DSIExtExecutionContext";

// A missing property counts as off. For ODBC 2 the run stops at the first failed set, whatever the
// property says.
bool IsContinueAfterErrorOn(DSIExtDataEngineContext& in_context)
{
    const Support::AttributeData* value = in_context.GetProperty(DSIEXT_ENGINE_CONTINUE_AFTER_PARAM_SET_ERROR);
    return (nullptr != value) && (L"Y" == *value->GetWStringValue()) && !in_context.IsODBC2();
}

bool HasAnyBindingChanged(const std::vector<DSI::IParameterSource*>& in_sources)
{
    return std::any_of(in_sources.begin(), in_sources.end(),
                       [](DSI::IParameterSource* in_source) { return in_source->HasBindingChanged(); });
}

// An iterator without a parameter set adds no sources, and the execution then simply gets an empty
// list.
void CollectSources(DSI::IParameterSetIter& in_iterator, std::vector<DSI::IParameterSource*>& out_sources)
{
    DSI::IParameterSet* parameterSet = in_iterator.GetParameterSet();
    if (nullptr != parameterSet)
    {
        parameterSet->GetParamSources(out_sources);
    }
}

} // namespace

// in_cacheReference alone may be null, and it decides where pushed data comes from: with a cache
// it is looked up there, without one the run pauses at each set that needs it. m_isCanceled refers
// to the shared atomic flag, so a cancel made later is seen here.
DSIExtExecutionContext::DSIExtExecutionContext(
    DSIExtExecutorContext& in_executorContext, DSI::IParameterSetIter* in_inputIter,
    DSI::IParameterSetIter* in_outputIter,
    const DSIExtParameterCacheManager::ParameterCacheReference* in_cacheReference,
    DSI::IParameterSetStatusSet* in_statusSet, ETResultFactory& in_resultFactory,
    Support::IWarningListener* in_warningListener)
    : m_continueAfterError(IsContinueAfterErrorOn(*in_executorContext.GetDataEngineContext())),
      m_isCanceled(in_executorContext.GetDataEngineContext()->IsCanceled()),
      m_paramSetCount(0),
      m_dataEngine(in_executorContext.GetDataEngineContext()->GetDataEngine()),
      m_statusSet(in_statusSet),
      m_inputIter(in_inputIter),
      m_outputIter(in_outputIter),
      m_warningListener(in_warningListener),
      m_log(nullptr),
      m_resultFactory(in_resultFactory),
      m_listener(nullptr),
      m_currentParamSet(0),
      m_results(new ETResults()),
      m_pushedData(nullptr),
      m_waitingParamSet(0)
{
    if ((nullptr == m_statusSet) || (nullptr == m_inputIter) || (nullptr == m_outputIter) ||
        (nullptr == m_warningListener) || (nullptr == m_dataEngine))
    {
        SETHROW_INVALID_ARG();
    }
    m_paramSetCount = m_statusSet->GetStatusSetCount();
    m_log = m_dataEngine->GetLog();
    if (nullptr != in_cacheReference)
    {
        // This copy keeps the cache from being cleared while the context lives, even after the
        // caller has dropped its own reference.
        m_cacheReference.emplace(*in_cacheReference);
    }
    // With no sets nothing begins: the data engine is not told, m_execution stays null and
    // Execute() hands back the empty results.
    if (0 == m_paramSetCount)
    {
        return;
    }
    m_dataEngine->OnBeginExecution(*this);
    try
    {
        // The sources are collected once, and the same pointers are passed to the execution for
        // every set.
        CollectSources(*m_inputIter, m_inputSources);
        CollectSources(*m_outputIter, m_outputSources);
        // The output iterator runs one set ahead of the sets executed.
        MoveIterator(*m_outputIter, "Output", false);
        const bool bindingChanged = HasAnyBindingChanged(m_inputSources) || HasAnyBindingChanged(m_outputSources);
        m_execution = m_resultFactory.Execute(m_paramSetCount, bindingChanged, *this);
        if (m_execution.IsNull())
        {
            RaiseInternalFault("DSIExtExecutionContext", "The result factory gave no execution.");
        }
    }
    catch (...)
    {
        // A constructor that throws gets no destructor call, so the completion that matches
        // OnBeginExecution has to be sent here.
        m_dataEngine->OnExecutionComplete();
        throw;
    }
}

DSIExtExecutionContext::~DSIExtExecutionContext()
{
    // Only an execution that told the data engine it began is completed.
    if (!m_results.IsNull() && (0 != m_paramSetCount))
    {
        // An exception leaving a destructor would by default end the program, so a failure is
        // traced, and a failure of the tracing is swallowed as well.
        try
        {
            m_dataEngine->OnExecutionComplete();
        }
        catch (...)
        {
            try
            {
                Support::Impl::TraceError(__func__, __FILE__, __LINE__, "%s",
                                          ErrorException::GetCurrentExceptionMessage().GetAsUTF8().c_str());
            }
            catch (...)
            {
                TAVRO_TRACE(1, "TAVRO_ERROR_TRACE threw");
            }
        }
    }
}

// Returns the results once, or null when a set waits for pushed data; m_results is then kept so
// that the next call can go on. After results or an exception the object is spent, and a further
// call throws.
AutoPtr<ETResults> DSIExtExecutionContext::Execute()
{
    if (m_results.IsNull())
    {
        RaiseInternalFault("Execute", "Execute() called after it already returned results or threw!");
    }
    if (0 == m_paramSetCount)
    {
        return std::move(m_results);
    }
    try
    {
        if (!DoExecute())
        {
            return AutoPtr<ETResults>();
        }
    }
    catch (...)
    {
        // Dropping the results first marks the execution as over, so the destructor sends no
        // second completion even if this one throws.
        m_results.Attach(nullptr);
        m_dataEngine->OnExecutionComplete();
        throw;
    }
    // Handed out first, so that the destructor does not complete the
    // execution a second time even when the data engine fails here.
    AutoPtr<ETResults> results(std::move(m_results));
    m_dataEngine->OnExecutionComplete();
    return results;
}

// Returns the number of the set that waits, or 0 when none does. out_parameters means something
// just for a non-zero return, because m_neededParams is not emptied once the data has arrived.
uint64_t DSIExtExecutionContext::GetNextNeededParams(std::vector<uint16_t>& out_parameters) const
{
    out_parameters = m_neededParams;
    return m_waitingParamSet;
}

// Keeps the pointer and not a copy, so the map must stay alive and unchanged while the waiting set
// runs. Sets begun later in the same Execute() call do not read it; they get what
// TakePushedDataOfNewSet finds.
void DSIExtExecutionContext::SetPushedParamDataForCurrentParamSet(PushedParamDataMap* in_pushedData)
{
    m_pushedData = in_pushedData;
}

// Records a failure for a set that has been reached. Without continue-after-error just the current
// set qualifies, since the run stops at the first failure; with it, an earlier set may still be
// reported. The diagnostic is sent even if the set already has an error status.
void DSIExtExecutionContext::PostError(uint64_t in_parameterSet, ErrorException& in_error)
{
    CheckNotAhead(in_parameterSet);
    if (!m_continueAfterError && (in_parameterSet != m_currentParamSet))
    {
        SETHROW_INVALID_ARG();
    }
    PostDiagnostic(in_parameterSet, in_error);
    NotifyError(in_parameterSet);
}

// Marks the set as failed without sending a diagnostic and queues it for the listener. The status
// is checked first, so a set already marked is not queued again after the list has been passed on
// and emptied.
void DSIExtExecutionContext::NotifyError(uint64_t in_parameterSet)
{
    if (DSI::DSI_PARAMSET_ERROR == m_statusSet->GetStatus(in_parameterSet))
    {
        return;
    }
    m_statusSet->SetStatus(in_parameterSet, DSI::DSI_PARAMSET_ERROR);
    if (m_errorList.end() == std::find(m_errorList.begin(), m_errorList.end(), in_parameterSet))
    {
        m_errorList.push_back(in_parameterSet);
    }
}

// Accepts an earlier set whether or not the run continues after errors, unlike PostError.
void DSIExtExecutionContext::PostWarning(uint64_t in_parameterSet, ErrorException& in_warning)
{
    CheckNotAhead(in_parameterSet);
    m_statusSet->SetStatus(in_parameterSet, DSI::DSI_PARAMSET_SUCCESS_WITH_INFO);
    PostDiagnostic(in_parameterSet, in_warning);
}

// One listener at a time: a second one is refused and does not replace the first. The pointer is
// not owned, so the listener has to outlive its registration.
void DSIExtExecutionContext::RegisterListener(Listener& in_listener)
{
    if (nullptr != m_listener)
    {
        SETHROW_INVALID_OPR("RegisterListener");
    }
    m_listener = &in_listener;
}

void DSIExtExecutionContext::UnregisterListener(Listener& in_listener)
{
    if (&in_listener != m_listener)
    {
        SETHROW_INVALID_OPR("UnregisterListener");
    }
    m_listener = nullptr;
}

// Returns false when a set waits for pushed data and true when the loop is over, even if sets have
// failed: those failures go to the status set and the warning listener. Exceptions that leave this
// method come from the steps around the sets, such as a listener that refuses or an input iterator
// with sets left over.
bool DSIExtExecutionContext::DoExecute()
{
    bool stoppedByCancel = false;
    try
    {
        for (;;)
        {
            // A non-zero value means that an earlier call started this set, so it is resumed
            // without moving on or announcing it again.
            if (0 == m_waitingParamSet)
            {
                const MoveOutcome outcome = MoveToNextParameterSet();
                if (MoveOutcome::NO_MORE_SETS == outcome)
                {
                    break;
                }
                if (MoveOutcome::CANCELED == outcome)
                {
                    // The canceled set was counted but not announced to the listener, so it gets
                    // an error and no OnFinishParameterSet.
                    SESqlEngineException canceled(Support::DIAG_OPER_CANCELED, L"OperationCanceled");
                    PostError(m_currentParamSet, canceled);
                    stoppedByCancel = true;
                    break;
                }
            }
            // Both handlers just store the failure, so that engine errors and other exceptions get
            // the same treatment below.
            std::optional<ErrorException> failure;
            try
            {
                if (!ExecuteCurrentParameterSet())
                {
                    return false;
                }
            }
            catch (const ErrorException& e)
            {
                failure.emplace(e);
            }
            catch (...)
            {
                failure.emplace(ErrorException::GetCurrentExceptionAsErrorException(4));
            }
            if (failure)
            {
                PostError(m_currentParamSet, *failure);
                // A cancel that surfaces inside a set ends the run even when continue-after-error
                // is on.
                stoppedByCancel = (Support::DIAG_OPER_CANCELED == failure->GetStateKey());
                if (stoppedByCancel || !m_continueAfterError)
                {
                    // Leaving the loop skips MoveToNextParameterSet, which otherwise reports the
                    // end of a set, so the listener is told here.
                    if (nullptr != m_listener)
                    {
                        m_listener->OnFinishParameterSet(m_currentParamSet);
                    }
                    break;
                }
            }
        }
        // Without continue-after-error the loop may have stopped early with sets left over, and so
        // it may after a cancel. In both cases further input proves nothing.
        if (!stoppedByCancel && m_continueAfterError && m_inputIter->Next())
        {
            RaiseInternalFault("DoExecute", "The input iterator has sets beyond the last one executed.");
        }
        PassErrorListToListener();
        // Results are collected after a failed or canceled set too, so the caller can still read
        // the statuses. m_execution is given up here, and no further set can run.
        m_results->AddResults(m_resultFactory.GetResults(std::move(m_execution), *m_statusSet));
        m_results->Reset();
        return true;
    }
    catch (...)
    {
        if (nullptr != m_listener)
        {
            m_listener->OnFinishParameterSet(m_currentParamSet);
        }
        PassErrorListToListener();
        throw;
    }
}

// Closes the current set, then opens the next one. With two sets, the calls move from 0 to 1 and
// from 1 to 2, and the third closes set 2 before it returns NO_MORE_SETS. The cancel flag is read
// after the number has advanced, so the cancel error lands on the set that did not run.
DSIExtExecutionContext::MoveOutcome DSIExtExecutionContext::MoveToNextParameterSet()
{
    if (0 != m_currentParamSet)
    {
        // Queued errors go out before OnFinishParameterSet, so here the listener hears of a
        // failure before the set ends.
        PassErrorListToListener();
        // The status set keeps an error or warning already recorded.
        m_statusSet->SetStatus(m_currentParamSet, DSI::DSI_PARAMSET_SUCCESS);
        if ((nullptr != m_listener) && (0 != m_listener->OnFinishParameterSet(m_currentParamSet)))
        {
            RaiseInternalFault("MoveToNextParameterSet", "The listener refused the end of parameter set " +
                                                             std::to_string(m_currentParamSet) + ".");
        }
    }
    if (m_currentParamSet >= m_paramSetCount)
    {
        return MoveOutcome::NO_MORE_SETS;
    }
    ++m_currentParamSet;
    if (m_isCanceled.load())
    {
        return MoveOutcome::CANCELED;
    }
    if (nullptr != m_listener)
    {
        m_listener->OnStartParameterSet(m_currentParamSet);
    }
    return MoveOutcome::MOVED;
}

// Returns false if the set has to wait for data and true once it has run. The input iterator moves
// for a new set only: a resumed one moved it before it began to wait.
bool DSIExtExecutionContext::ExecuteCurrentParameterSet()
{
    PushedParamDataMap* pushedData = m_pushedData;
    if (0 == m_waitingParamSet)
    {
        const std::optional<PushedParamDataMap*> ready = TakePushedDataOfNewSet();
        if (!ready)
        {
            return false;
        }
        pushedData = *ready;
    }
    try
    {
        m_execution->ExecuteCurrentParameterSet(m_currentParamSet, m_inputSources, m_outputSources, pushedData);
    }
    catch (...)
    {
        // A failed set that waited for its data is done with too: going on
        // after the error must move to the next set, not run this one again.
        m_waitingParamSet = 0;
        LogFailureOfSet("ExecuteCurrentParameterSet[Outer]");
        // The output iterator has to move after a failure too, or it would be one set behind when
        // the run continues. A second failure here is logged and dropped, because the rethrow
        // below must pass on the first.
        try
        {
            MoveIterator(*m_outputIter, "Output", true);
        }
        catch (...)
        {
            LogFailureOfSet("ExecuteCurrentParameterSet[Inner]");
        }
        throw;
    }
    // Cleared before the iterator moves, since that may throw: a set still marked as waiting would
    // be run again when the run continues after the error.
    m_waitingParamSet = 0;
    MoveIterator(*m_outputIter, "Output", true);
    return true;
}

// Moves the input to the new set and finds its pushed data. An empty optional means that the set
// must wait, while a null pointer inside it means that there is no pushed data and the set can run
// at once. With a cache the set never waits: one that is missing from the cache runs with a null
// pointer.
std::optional<PushedParamDataMap*> DSIExtExecutionContext::TakePushedDataOfNewSet()
{
    MoveIterator(*m_inputIter, "Input", false);
    if (m_cacheReference)
    {
        DSIExtParameterCacheManager::ParameterCache& cache = m_cacheReference->GetParameterCache();
        const auto found = cache.find(m_currentParamSet);
        return (cache.end() == found) ? nullptr : &found->second;
    }
    std::vector<uint16_t> needed;
    for (DSI::IParameterSource* source : m_inputSources)
    {
        if (source->IsPushedValue())
        {
            needed.push_back(source->GetParameterNumber());
        }
    }
    if (needed.empty())
    {
        return nullptr;
    }
    // This turns the pause on. If set 3 has pushed parameters 2 and 5, GetNextNeededParams will
    // return 3 and the list 2, 5.
    m_waitingParamSet = m_currentParamSet;
    m_neededParams = std::move(needed);
    return std::nullopt;
}

// Running out is accepted at one point, after the last set. With 3 sets the output iterator moves
// to set 1 in the constructor and to sets 2 and 3 after sets 1 and 2; after set 3, Next() may
// return false. Elsewhere false means that the iterator and the status set disagree on the count,
// which is raised as an internal fault.
void DSIExtExecutionContext::MoveIterator(DSI::IParameterSetIter& io_iterator, const char* in_name,
                                          bool in_afterExecution)
{
    if (io_iterator.Next() || (in_afterExecution && (m_currentParamSet >= m_paramSetCount)))
    {
        return;
    }
    RaiseInternalFault("MoveIterator", std::string(in_name) + " iterator has no further parameter set (current set " +
                                           std::to_string(m_currentParamSet) + " of " +
                                           std::to_string(m_paramSetCount) +
                                           (in_afterExecution ? ", after" : ", before") + " the execution).");
}

// Passes the queued sets on from the newest to the oldest. The list is emptied without a listener
// too, so one registered later does not hear of old failures.
void DSIExtExecutionContext::PassErrorListToListener()
{
    if (nullptr != m_listener)
    {
        for (auto entry = m_errorList.rbegin(); entry != m_errorList.rend(); ++entry)
        {
            m_listener->OnParameterSetError(*entry);
        }
    }
    m_errorList.clear();
}

// Errors and warnings alike go out through PostWarning, with the set number as the row. A number
// too large for a signed 64-bit row is replaced by -2, as the cast could not represent it.
void DSIExtExecutionContext::PostDiagnostic(uint64_t in_parameterSet, ErrorException& io_exception)
{
    const uint64_t largestRow = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    const int64_t row = (in_parameterSet > largestRow) ? -2 : static_cast<int64_t>(in_parameterSet);
    io_exception.SetRowNumber(row, true);
    io_exception.SetColumnNumber(-1, true);
    if (io_exception.HasCustomState())
    {
        m_warningListener->PostWarning(io_exception, io_exception.GetCustomState());
    }
    else
    {
        m_warningListener->PostWarning(io_exception, io_exception.GetStateKey());
    }
}

// m_currentParamSet is the highest set reached so far, so a larger number names a set that has no
// outcome yet.
void DSIExtExecutionContext::CheckNotAhead(uint64_t in_parameterSet) const
{
    if (in_parameterSet > m_currentParamSet)
    {
        SETHROW_INVALID_ARG();
    }
}

// Logs the exception being handled, so it has to be called from inside a catch block.
void DSIExtExecutionContext::LogFailureOfSet(const char* in_function) noexcept
{
    try
    {
        if (nullptr != m_log)
        {
            ErrorException::LogCurrentException(*m_log, LOG_NAMESPACE, LOG_CLASS, in_function);
        }
    }
    catch (...)
    {
        // Logging must not replace the failure of the set.
    }
}

// Does not return. The detail goes to the trace and the log, while the exception is given just the
// function name.
void DSIExtExecutionContext::RaiseInternalFault(const char* in_function, const std::string& in_detail) const
{
    TAVRO_TRACE(1, "%s", in_detail.c_str());
    if ((nullptr != m_log) && (Support::LOG_FATAL < m_log->GetLogLevel()))
    {
        m_log->LogError(LOG_NAMESPACE, LOG_CLASS, in_function, "%s", in_detail.c_str());
    }
    SETHROW_INVALID_OPR(in_function);
}

} // namespace SQLEngine
} // namespace Tavro
