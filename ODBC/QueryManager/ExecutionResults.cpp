/*
 * Turns what the data store's executor leaves behind into a return code and a list of results that
 * can be walked. FinishExecution fetches the list with its judgement, settles the code, lets
 * CacheRowcountResults drain the leading zero counts into an ExecutionResults, and then hands the
 * list to the IQueryExecutorResultsToIResults held inside it. Next() uses up the cache before it
 * moves that walker. Complete() has to run before the walk, because the questions about counts and
 * source sets go straight to the walker. Both phases share the status set and the output iterator,
 * which the list updates as it moves.
 */
#include "ExecutionResults.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/ExecutedSQLInfo.h"
#include "DSI/IConnection.h"
#include "DSI/IResult.h"
#include "DSI/IStatement.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/Connection.h"
#include "ODBC/DiagManager.h"
#include "ODBC/Environment.h"
#include "ODBC/ExecutionContextFactory.h"
#include "ODBC/EnvironmentAttributes.h"
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/OutputParamSetIter.h"
#include "ODBC/ParameterSetStatusSet.h"
#include "ODBC/Statement.h"
#include "Support/AttributeData.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/ILogger.h"
#include "Support/NumberCast.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

#include <sqlext.h>

#include <algorithm>

namespace Tavro {
namespace ODBC {

using Support::AutoPtr;

namespace {

// Bits of DSI_CONN_ODBC_PARAMSET_EXECUTION_ERROR_BEHAVIOUR.
constexpr uint32_t COUNT_AS_MULTI_PARAMSET = 1;
constexpr uint32_t MULTI_PARAMSET_FAILURES_SUCCEED = 2;
constexpr uint32_t SINGLE_PARAMSET_FAILURES_SUCCEED = 4;

// The kinds GetResults(Result&) reports: the data store judged the execution
// a success, or a success with information; 0 leaves it to the statuses.
constexpr int32_t RESULT_KIND_SUCCESS = 1;
constexpr int32_t RESULT_KIND_SUCCESS_WITH_INFO = 2;

// An environment without the version attribute counts as not being ODBC 2.x.
bool IsODBC2Application(Statement& in_statement)
{
    const Support::AttributeData* version =
        in_statement.GetParentConnection()->GetParentEnvironment()->GetAttributes()->GetAttribute(
            SQL_ATTR_ODBC_VERSION);
    return (nullptr != version) && (SQL_OV_ODBC2 == version->GetInt32Value());
}

// The message goes to the trace and the log only; what the application can read is the diagnostic
// record. Every path returns SQL_ERROR, so callers use the call itself as their return value.
int16_t FailExecution(Statement& in_statement, const char* in_message)
{
    TAVRO_TRACE(1, "%s", in_message);
    Support::ILogger* log = in_statement.GetLog();
    if ((nullptr != log) && (log->GetLogLevel() >= Support::LOG_ERROR))
    {
        log->LogError("Tavro::ODBC", "QueryExecutor", "FinishExecution", "%s", in_message);
    }
    // A data store may mark its sets failed, or leave them unmarked, without
    // posting why; an error the application cannot read about would be
    // reported without a record. A reason posted as a warning with the
    // error's state is the record: a record of our own would be read first.
    DiagManager& diagnostics = in_statement.GetDiagManager();
    if (!diagnostics.HasRecordOfErrorState())
    {
        diagnostics.PostError(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR,
                              Support::tavro_wstring(L"ParamSetsNotExecuted"), -1, -1);
    }
    return SQL_ERROR;
}

/// The judgement when the data store leaves it to the statuses of the
/// parameter sets: SQL_SUCCESS or SQL_ERROR.
int16_t CheckExecutionFailed(Statement& in_statement, const ParameterSetStatusSet& in_statuses,
                             uint64_t in_totalNumParamSets)
{
    TAVRO_TRACE(4, "CheckExecutionFailed");
    // The environment's version is read only when it can change the outcome.
    if (in_statuses.AnyFailed() && IsODBC2Application(in_statement))
    {
        // Under ODBC 2.x one failure outweighs the successes: statuses of success, failure,
        // success end here as SQL_ERROR, while a later version passes the next test and gets
        // SQL_SUCCESS.
        return FailExecution(in_statement,
                             "One or more parameter sets failed in ODBC 2.x mode, considering an error...");
    }
    // Without statuses there is nothing to hold against the execution, and a single success is
    // enough. Past this test there is at least one status and none is a success, so the
    // connection's behaviour bits decide.
    if ((0 == in_statuses.GetStatusSetCount()) || in_statuses.AnySucceeded())
    {
        return SQL_SUCCESS;
    }
    const uint32_t behaviour = in_statement.GetParentConnection()
                                   ->GetDSIConnection()
                                   ->GetProperty(DSI::DSI_CONN_ODBC_PARAMSET_EXECUTION_ERROR_BEHAVIOUR)
                                   ->GetUInt32Value();
    // A total of 1 never counts as multi, whatever the bits say. With a total of 5, two or more
    // recorded statuses make it multi; if only one was recorded, COUNT_AS_MULTI_PARAMSET has to be
    // set.
    const bool isMultiParamSet =
        ((0 != (behaviour & COUNT_AS_MULTI_PARAMSET)) || (in_statuses.GetStatusSetCount() >= 2)) &&
        (in_totalNumParamSets > 1);
    if (isMultiParamSet)
    {
        // Each branch looks at its own bit. With behaviour 4, three failed sets out of three end
        // here as an error, because bit 2 is clear, while a lone failed set takes the other branch
        // and succeeds.
        return (0 != (behaviour & MULTI_PARAMSET_FAILURES_SUCCEED))
                   ? SQL_SUCCESS
                   : FailExecution(in_statement, "No parameter sets succeeded for multi-parameter-set execution, "
                                                 "considering an error...");
    }
    return (0 != (behaviour & SINGLE_PARAMSET_FAILURES_SUCCEED))
               ? SQL_SUCCESS
               : FailExecution(in_statement, "No parameter sets succeeded for non-multi-parameter-set execution, "
                                             "considering an error...");
}

/// Presents the leading zero counts from the cache; returns the first result
/// that carries data (a result set, or a count that is unknown or not 0),
/// or null when the list ran out.
DSI::IResult* CacheRowcountResults(Statement& in_statement, DSI::IQueryExecutor::Results& io_list,
                                   Support::IWarningListener& in_listener, OutputParamSetIter& in_outputs,
                                   ParameterSetStatusSet& in_statuses, ExecutionResults& io_results)
{
    TAVRO_TRACE(4, "CacheRowcountResults");
    DSI::IResult* result = io_list.Next(in_listener, in_outputs, in_statuses);
    while (nullptr != result)
    {
        // The diagnostics are told of a new result for the first one only; after a zero count has
        // been cached, later results in this loop are not announced.
        if (!io_results.HasCachedRowCounts())
        {
            in_statement.GetDiagManager().OnNewResult(*result);
        }
        uint64_t count = 0;
        // GetRowCount is asked only of a result of type ROW_COUNT, and false from it means the
        // count is unknown. An unknown count must not be cached, since the cache presents its
        // entries as 0.
        if ((DSI::ROW_COUNT != result->GetResultType()) || !result->GetRowCount(count) || (0 != count))
        {
            return result;
        }
        // The SQL info is saved before the list moves on, because result is overwritten by the
        // next line.
        io_results.CacheRowCount(result->GetExecutedSQLInfo());
        result = io_list.Next(in_listener, in_outputs, in_statuses);
    }
    // Reached when the list has run out. An empty cache here means that the list had no result at
    // all, so OnNewResult was not called either.
    if (!io_results.HasCachedRowCounts())
    {
        in_statement.GetDiagManager().OnNoResult();
    }
    TAVRO_ASSERT(nullptr == io_list.Next(in_listener, in_outputs, in_statuses) &&
                 "Should have no more results once Next() returns NULL.");
    return nullptr;
}

/// Detaches the output iterator from the APD whatever happens.
class OutputsDetacher
{
public:
    explicit OutputsDetacher(OutputParamSetIter& in_outputs) : m_outputs(in_outputs) {}
    // Runs on the SQL_ERROR return and when an exception leaves FinishExecution, as well as at the
    // normal end.
    ~OutputsDetacher() { m_outputs.UpdateAPD(nullptr); }

    OutputsDetacher(const OutputsDetacher&) = delete;
    OutputsDetacher& operator=(const OutputsDetacher&) = delete;

private:
    OutputParamSetIter& m_outputs;
};

} // namespace

// The walker of the data store's list.

IQueryExecutorResultsToIResults::IQueryExecutorResultsToIResults(AutoPtr<DSI::IQueryExecutor::Results> in_results,
                                                                 Support::IWarningListener& in_listener,
                                                                 ParameterSetStatusSet& in_statusSet,
                                                                 OutputParamSetIter& in_outputs,
                                                                 Statement& in_statement, DSI::IResult* in_current,
                                                                 uint64_t* out_paramsProcessed)
    : m_results(std::move(in_results)),
      m_listener(in_listener),
      m_statusSet(in_statusSet),
      m_outputs(in_outputs),
      m_statement(in_statement),
      m_current(in_current),
      m_paramsProcessed(out_paramsProcessed)
{
}

IQueryExecutorResultsToIResults::~IQueryExecutorResultsToIResults() = default;

bool IQueryExecutorResultsToIResults::GetSourceParameterSet(uint64_t& out_index) const
{
    return m_results->GetSourceParameterSet(out_index);
}

uint16_t IQueryExecutorResultsToIResults::GetResultsCount()
{
    uint64_t count = 0;
    if (!m_results->GetResultsCount(count))
    {
        return 1;
    }
    // The list counts in 64 bits but the interface returns 16, so a count above 65535, such as
    // 70000, raises instead of wrapping to 4464.
    return Support::tavro_number_cast_throw<uint16_t>(count, __func__, __FILE__, __LINE__);
}

bool IQueryExecutorResultsToIResults::Next()
{
    // Once the list has run out m_current stays null, so a repeated call does not ask the list
    // again; it stores the processed count once more and returns false.
    if (nullptr != m_current)
    {
        MoveList();
        if (nullptr != m_current)
        {
            return true;
        }
    }
    *m_paramsProcessed = m_statusSet.GetParamsProcessed();
    return false;
}

void IQueryExecutorResultsToIResults::MoveList()
{
    try
    {
        AppDescriptor& apd = *m_statement.GetAPD();
        ImplParamDescriptor& ipd = *m_statement.GetIPD();
        // The APD is locked before the IPD, and both locks are held while the list moves, since
        // that is when values and statuses are written. Code that takes both locks elsewhere has
        // to keep this order to avoid a deadlock.
        HandleLockHolder apdLock(apd.GetCriticalSection());
        HandleLockHolder ipdLock(ipd.GetCriticalSection());
        // The descriptors are looked up anew for each move, because the application may have bound
        // other buffers or another status array since the last one.
        m_outputs.UpdateAPD(&apd);
        m_statusSet.UpdateStatusArrayPtr(ipd);
        m_current = m_results->Next(m_listener, m_outputs, m_statusSet);
    }
    catch (...)
    {
        // The iterator must not keep the APD between moves, so it is detached on failure too.
        // m_current is not assigned when the list throws and still names the earlier result.
        m_outputs.UpdateAPD(nullptr);
        TAVRO_TRACE(1, "Rethrowing current exception");
        throw;
    }
    m_outputs.UpdateAPD(nullptr);
}

void IQueryExecutorResultsToIResults::Reset()
{
    TAVROTHROW_INVALID_OPR(Support::tavro_wstring(L"Reset"));
}

// The results the statement walks.

ExecutionResults::ExecutionResults(ExecutionContextFactory& in_factory)
    : DSISimpleRowCountResult(0),
      m_factory(in_factory),
      m_paramsProcessed(1),
      m_resultsState(RESULTS_STATE_UNSET),
      m_isParamsProcessedDeferred(false)
{
}

ExecutionResults::~ExecutionResults() = default;

void ExecutionResults::CacheRowCount(const DSI::ExecutedSQLInfo& in_info)
{
    // The set keeps one copy of each description, and its elements do not move when others are
    // added, so the pointers in m_cachedRowCounts stay valid. A thousand entries with the same
    // text share one string.
    const Support::tavro_wstring* description = &*m_strings.insert(in_info.GetDescription()).first;
    m_cachedRowCounts.emplace_back(description, in_info.GetCode());
}

bool ExecutionResults::AreCachedRowCountsAllDefinitions() const
{
    using DSI::ExecutedSQLInfo;
    static const ExecutedSQLInfo* const DEFINITIONS[] = {&ExecutedSQLInfo::ALTER_DOMAIN,
                                                         &ExecutedSQLInfo::ALTER_TABLE,
                                                         &ExecutedSQLInfo::CREATE_ASSERTION,
                                                         &ExecutedSQLInfo::CREATE_CHARACTER_SET,
                                                         &ExecutedSQLInfo::CREATE_COLLATION,
                                                         &ExecutedSQLInfo::CREATE_DOMAIN,
                                                         &ExecutedSQLInfo::DROP_ASSERTION,
                                                         &ExecutedSQLInfo::DROP_CHARACTER_SET,
                                                         &ExecutedSQLInfo::DROP_COLLATION,
                                                         &ExecutedSQLInfo::DROP_DOMAIN,
                                                         &ExecutedSQLInfo::DROP_SCHEMA,
                                                         &ExecutedSQLInfo::DROP_TABLE,
                                                         &ExecutedSQLInfo::DROP_TRANSLATION,
                                                         &ExecutedSQLInfo::DROP_VIEW,
                                                         &ExecutedSQLInfo::GRANT,
                                                         &ExecutedSQLInfo::REVOKE,
                                                         &ExecutedSQLInfo::CREATE_SCHEMA,
                                                         &ExecutedSQLInfo::CREATE_TABLE,
                                                         &ExecutedSQLInfo::CREATE_TRANSLATION,
                                                         &ExecutedSQLInfo::CREATE_VIEW,
                                                         &ExecutedSQLInfo::CREATE_INDEX,
                                                         &ExecutedSQLInfo::DROP_INDEX};
    // The kind is recognised by its code alone; the cached description plays no part.
    const auto isDefinition = [](const std::pair<const Support::tavro_wstring*, int16_t>& in_count) {
        return std::any_of(std::begin(DEFINITIONS), std::end(DEFINITIONS),
                           [&](const ExecutedSQLInfo* in_kind) { return in_kind->GetCode() == in_count.second; });
    };
    // The test for an empty cache is needed because all_of is true for an empty range. One CREATE
    // TABLE gives true; a CREATE TABLE followed by a DELETE gives false.
    return !m_cachedRowCounts.empty() && std::all_of(m_cachedRowCounts.begin(), m_cachedRowCounts.end(), isDefinition);
}

void ExecutionResults::Complete(AutoPtr<DSI::IQueryExecutor::Results> in_list, Support::IWarningListener& in_listener,
                                ParameterSetStatusSet& in_statusSet, OutputParamSetIter& in_outputs,
                                Statement& in_statement, DSI::IResult* in_current, ResultsState in_state)
{
    // The walker gets the address of m_paramsProcessed and writes the final count there, where
    // Next() picks it up. This works because the walker is a member and cannot outlive the field.
    m_inner.emplace(std::move(in_list), in_listener, in_statusSet, in_outputs, in_statement, in_current,
                    &m_paramsProcessed);
    m_resultsState = in_state;
    if (!m_cachedRowCounts.empty())
    {
        // Entries were appended in list order and are taken from the back, so A, B, C becomes C,
        // B, A: A is presented first and each pop_back uncovers the next. CacheRowCount must not
        // be called after this point.
        std::reverse(m_cachedRowCounts.begin(), m_cachedRowCounts.end());
        SetInfoFromBack();
    }
}

void ExecutionResults::SetInfoFromBack()
{
    // The cache must not be empty here; both callers test that first.
    m_executedSQLInfo = DSI::ExecutedSQLInfo(m_cachedRowCounts.back().second, *m_cachedRowCounts.back().first);
}

DSI::IResult* ExecutionResults::GetCurrentResult()
{
    // Cached counts hide the pending result, which the walker already stands on. The object
    // presents itself through its row count base, built with a count of 0.
    if (!m_cachedRowCounts.empty())
    {
        return static_cast<DSI::DSISimpleRowCountResult*>(this);
    }
    if (RESULTS_STATE_HAS_CURRENT == m_resultsState)
    {
        return m_inner->GetCurrentResult();
    }
    return nullptr;
}

bool ExecutionResults::GetSourceParameterSet(uint64_t& out_index) const
{
    // Relies on Complete() having made the walker, as GetResultsCount does.
    return m_inner->GetSourceParameterSet(out_index);
}

uint16_t ExecutionResults::GetResultsCount()
{
    return m_inner->GetResultsCount();
}

bool ExecutionResults::Next()
{
    if (!m_cachedRowCounts.empty())
    {
        // Drops the entry that was current until now. With two cached counts and a pending result
        // set, the first call shows the second count, the next one the result set, and only the
        // third moves the list.
        m_cachedRowCounts.pop_back();
        if (!m_cachedRowCounts.empty())
        {
            SetInfoFromBack();
            return true;
        }
        // The pending result becomes current without moving the list.
        return RESULTS_STATE_HAS_CURRENT == m_resultsState;
    }
    // Covers a list that ended during the collection as well as one used up by an earlier call, so
    // further calls keep returning false.
    if (RESULTS_STATE_HAS_CURRENT != m_resultsState)
    {
        return false;
    }
    if (m_inner->Next())
    {
        return true;
    }
    // The state changes before the deferred count is written, so that GetCurrentResult no longer
    // asks the walker.
    m_resultsState = RESULTS_STATE_NO_MORE;
    if (m_isParamsProcessedDeferred)
    {
        // Clearing the flag first means that the count is written at most once from here.
        m_isParamsProcessedDeferred = false;
        m_factory.WriteParamsProcessed(m_paramsProcessed);
    }
    return false;
}

void ExecutionResults::Reset()
{
    TAVROTHROW_INVALID_OPR(Support::tavro_wstring(L"Reset"));
}

// Completion of an execution.

int16_t FinishExecution(ExecutionContextFactory& in_factory, ExecutionContext& in_context,
                        AutoPtr<DSI::IResults>& out_results)
{
    Statement& statement = in_factory.GetStatement();
    ParameterSetStatusSet& statuses = in_context.GetStatusSet();
    OutputParamSetIter& outputs = in_context.GetOutputIter();
    // Declared ahead of the results and the list, so it is destroyed after them.
    OutputsDetacher detacher(outputs);
    AutoPtr<ExecutionResults> results(new ExecutionResults(in_factory));
    // The preset value leaves the judgement to the statuses unless GetResults sets another kind.
    DSI::IQueryExecutor::Result kind = DSI::IQueryExecutor::RESULT_FROM_PARAMETER_STATUSES;
    AutoPtr<DSI::IQueryExecutor::Results> list = in_factory.GetExecutor().GetResults(kind);
    int16_t code = SQL_SUCCESS;
    switch (static_cast<int32_t>(kind))
    {
    case RESULT_KIND_SUCCESS:
        // The data store has judged the execution itself, so the statuses are not checked. Moving
        // the list can still change the status set, which is why the processed count waits until
        // the list has run out.
        results->DeferParamsProcessed();
        break;
    case RESULT_KIND_SUCCESS_WITH_INFO:
        code = SQL_SUCCESS_WITH_INFO;
        results->DeferParamsProcessed();
        break;
    case DSI::IQueryExecutor::RESULT_FROM_PARAMETER_STATUSES:
        // Written before the check, so the application learns how many sets were processed even
        // when the outcome is SQL_ERROR.
        in_factory.WriteParamsProcessed(statuses.GetParamsProcessed());
        code = CheckExecutionFailed(statement, statuses, in_factory.GetParameterSets().GetTotalNumParameterSets());
        if (SQL_ERROR == code)
        {
            // out_results is left untouched; the list and the unfinished results are released on
            // the way out.
            return SQL_ERROR;
        }
        break;
    default:
        TAVRO_ABORT_INVALID_ENUM(kind);
    }

    Support::IWarningListener& listener = *statement.GetDSIStatement()->GetWarningListener();
    // Has to come before Complete(), which takes the list away. The walker then starts on the
    // pending result without moving the list again.
    DSI::IResult* pending = CacheRowcountResults(statement, *list, listener, outputs, statuses, *results);
    results->Complete(std::move(list), listener, statuses, outputs, statement, pending,
                      (nullptr != pending) ? ExecutionResults::RESULTS_STATE_HAS_CURRENT
                                           : ExecutionResults::RESULTS_STATE_NO_MORE);
    if (nullptr == pending)
    {
        // Without a pending result Next() never moves the walker, so a count still deferred would
        // not be written later. It is written now and the flag cleared.
        if (results->IsParamsProcessedDeferred())
        {
            in_factory.WriteParamsProcessed(statuses.GetParamsProcessed());
            results->ClearParamsProcessedDeferred();
        }
        if (!statuses.AnyFailed())
        {
            // A zero-row UPDATE gives SQL_NO_DATA under ODBC 3.x, but keeps its code under 2.x. A
            // lone CREATE TABLE keeps its code in both. A list without any result has an empty
            // cache, so the first part holds, the second does too, and SQL_NO_DATA follows
            // whatever the version.
            if ((!results->HasCachedRowCounts() || !IsODBC2Application(statement)) &&
                !results->AreCachedRowCountsAllDefinitions())
            {
                // Replaces SQL_SUCCESS_WITH_INFO as well as SQL_SUCCESS. The results are still
                // handed over, so cached counts can be walked after SQL_NO_DATA.
                code = SQL_NO_DATA;
            }
        }
    }
    // Detach gives up ownership before the local pointer is destroyed, so the caller becomes the
    // only owner.
    out_results.Attach(results.Detach());
    return code;
}

} // namespace ODBC
} // namespace Tavro
