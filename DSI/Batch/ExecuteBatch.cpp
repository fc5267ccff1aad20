// The batch operation every statement has unless its driver overrides it: each
// statement text runs through the statement's own data engine and query
// executor exactly as a single execution would, and its row count or errors
// become its entry of the batch result.
#include "BatchResult.h"
#include "EmptyParameters.h"
#include "InterceptingWarningListener.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIException.h"
#include "DSI/IConnection.h"
#include "DSI/IDataEngine.h"
#include "DSI/IDriver.h"
#include "DSI/IQueryExecutor.h"
#include "DSI/IResult.h"
#include "DSI/IStatement.h"
#include "Support/CriticalSectionLock.h"
#include "Support/ILogger.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

namespace Tavro {
namespace DSI {

using Support::AttributeData;
using Support::AutoPtr;
using Support::CriticalSectionLock;
using Support::DIAG_GENERAL_ERROR;
using Support::ErrorException;
using Support::ILogger;
using Support::tavro_wstring;

// Indexes count from 1, matching EmptyParamSetIter, whose only set has index 1.
DSIParamSetStatus EmptyParamSetStatusSet::GetStatus(uint64_t in_statusIndex)
{
    TAVRO_ASSERT(in_statusIndex == 1);
    return m_status;
}

void EmptyParamSetStatusSet::SetStatus(uint64_t in_statusIndex, DSIParamSetStatus in_status)
{
    TAVRO_ASSERT(in_statusIndex == 1);
    m_status = in_status;
}

namespace {

const char LOG_NAMESPACE[] = "Tavro::DSI";
const char LOG_CLASS[] = "IStatement";
const char LOG_FUNCTION[] = "ExecuteBatch";

// Drivers turn query texts into native SQL first when this is 1.
constexpr int32_t CONVERT_TO_NATIVE_SQL = 1;
// Query texts are logged at info level when this is the driver's setting.
constexpr int32_t QUERY_TEXT_LOG_INFO = 4;
// An executor that takes parameter data while it runs.
constexpr int32_t PUSHED_PARAM_DATA_DURING_EXECUTE = 1;

[[noreturn]] void ThrowBatchError(const char* in_key)
{
    throw DSIException(DIAG_GENERAL_ERROR, tavro_wstring(in_key));
}

// A driver property read as a signed number; a driver that has none (or no
// driver at all) leaves the feature off.
int32_t GetDriverInt32Property(DSIDriverPropertyKey in_key)
{
    IDriver* driver = DSIDriverSingleton::GetDSIDriver();
    if (!driver)
    {
        // 0 matches neither CONVERT_TO_NATIVE_SQL (1) nor QUERY_TEXT_LOG_INFO (4), the values
        // ExecuteBatch compares with.
        return 0;
    }
    const AttributeData* value = driver->GetProperty(in_key);
    return value ? value->GetInt32Value() : 0;
}

// False for a null log, so the log may be used once this is true.
bool IsLogLevelAtLeast(ILogger* in_log, Support::LogLevel in_level)
{
    return in_log && (in_log->GetLogLevel() >= in_level);
}

// Runs a trace or log step; whatever it raises is logged and swallowed, so
// that a failing log never changes a batch's outcome.
template <typename Step>
void Guarded(ILogger* in_log, Step in_step)
{
    try
    {
        in_step();
    }
    catch (...)
    {
        Support::Impl::LogAndSwallowCurrentException(in_log, LOG_NAMESPACE, LOG_CLASS, LOG_FUNCTION, __FILE__,
                                                     __LINE__);
    }
}

// m_rowCount has a meaning only for KNOWN_ROWCOUNT and is 0 otherwise. For ERRORS the errors
// themselves stay in the interceptor until ExecuteBatch moves them into the batch result.
struct Outcome
{
    BatchResult::Type m_type;
    uint64_t m_rowCount;
};

// Called only when the interceptor has saved no errors. An error status is then unexplained, so it
// throws, and RunStatementCapturingErrors turns that into an error; otherwise the entry would
// carry an empty error list.
Outcome OutcomeOfCleanRun(IParameterSetStatusSet& in_status, IResult& in_result)
{
    const DSIParamSetStatus status = in_status.GetStatus(1);
    switch (status)
    {
    case DSI_PARAMSET_SUCCESS:
    case DSI_PARAMSET_SUCCESS_WITH_INFO:
    case DSI_PARAMSET_DIAG_UNAVAILABLE:
    {
        TAVRO_TRACE(2, "%d", static_cast<int>(status));
        uint64_t rowCount = 0;
        if (in_result.GetRowCount(rowCount))
        {
            return Outcome{BatchResult::KNOWN_ROWCOUNT, rowCount};
        }
        return Outcome{BatchResult::UNKNOWN_ROWCOUNT, 0};
    }
    // RunStatement starts the status at UNUSED, so an executor that sets no status ends the
    // process here.
    case DSI_PARAMSET_UNUSED:
        Support::tavro_abort(__func__, __FILE__, __LINE__, "The only parameter set was unused!");
    case DSI_PARAMSET_ERROR:
        ThrowBatchError("ExecuteBatchUnknownError");
    }
    TAVRO_ABORT_INVALID_ENUM(status);
}

// One statement of the batch, run as a direct execution without parameters.
// The executor goes before the data engine that made it.
Outcome RunStatement(IStatement& in_statement, InterceptingWarningListener& in_interceptor, const tavro_wstring& in_sql)
{
    AutoPtr<IDataEngine> engine = in_statement.CreateDataEngine();
    engine->SetDirectExecute();
    AutoPtr<IQueryExecutor> executor = engine->Prepare(in_sql);
    // Checked before execution: the batch has no values to bind, so a statement with parameters
    // becomes an error entry without having run.
    if (0 != executor->GetNumParams())
    {
        ThrowBatchError("ExecuteBatchParameters");
    }

    EmptyParamSetStatusSet statusSet(DSI_PARAMSET_UNUSED);
    EmptyParamSetIter inputSets;
    EmptyParamSetIter outputSets;

    const int32_t pushedParamMode = executor->GetPushedParamMode();
    // The end of the parameter data is announced before Execute, except to executors that take the
    // data while they run; those are told afterwards.
    if (PUSHED_PARAM_DATA_DURING_EXECUTE != pushedParamMode)
    {
        executor->FinalizePushedParamData();
    }
    executor->Execute(&in_interceptor, &inputSets, &outputSets, &statusSet);
    if (PUSHED_PARAM_DATA_DURING_EXECUTE == pushedParamMode)
    {
        uint64_t parameterSet = 0;
        uint16_t parameter = 0;
        // Without parameters there is nothing to request, so true breaks the executor's contract
        // and ends the process instead of becoming an error entry.
        if (executor->GetNextPushedParamRequested(parameterSet, parameter))
        {
            Support::tavro_abort(__func__, __FILE__, __LINE__,
                                 "A query without parameters may not return true from "
                                 "IQueryExecutor::GetNextPushedParamRequested()");
        }
        executor->FinalizePushedParamData();
    }

    IQueryExecutor::Result resultKind = IQueryExecutor::RESULT_FROM_PARAMETER_STATUSES;
    AutoPtr<IQueryExecutor::Results> results = executor->GetResults(resultKind);
    TAVRO_ASSERT(!results.IsNull());

    IResult* first = results->Next(in_interceptor, outputSets, statusSet);
    // This check and the next come after Execute, so a statement refused for giving no result or a
    // result set has already run, and nothing here undoes it.
    if (!first)
    {
        ThrowBatchError("ExecuteBatchNoResults");
    }
    if (ROW_COUNT != first->GetResultType())
    {
        ThrowBatchError("ExecuteBatchResultSet");
    }

    // Presumed failed until the interceptor turns out to hold no errors; saved errors win over the
    // status and the row count.
    Outcome outcome{BatchResult::ERRORS, 0};
    {
        // If OutcomeOfCleanRun throws, unwinding releases this lock before the handler in
        // RunStatementCapturingErrors takes it again.
        CriticalSectionLock lock(in_interceptor.GetLock());
        if (in_interceptor.GetSavedErrors().empty())
        {
            outcome = OutcomeOfCleanRun(statusSet, *first);
        }
        else
        {
            TAVRO_ASSERT(DSI_PARAMSET_ERROR == statusSet.GetStatus(1));
        }
    }

    // The row count has been read before moving on. A second result discards the outcome and makes
    // the statement an error, as the batch result has room for one entry per statement.
    if (results->Next(in_interceptor, outputSets, statusSet))
    {
        ThrowBatchError("ExecuteBatchMultipleResults");
    }
    return outcome;
}

// Runs one statement; what it raises becomes its errors.
Outcome RunStatementCapturingErrors(IStatement& in_statement, InterceptingWarningListener& in_interceptor,
                                    const tavro_wstring& in_sql)
{
    try
    {
        return RunStatement(in_statement, in_interceptor, in_sql);
    }
    catch (...)
    {
        // The exception goes after the errors the interceptor may already have saved. By now
        // unwinding has destroyed the statement's executor and data engine, in that order.
        const ErrorException error = ErrorException::GetCurrentExceptionAsErrorException(0);
        CriticalSectionLock lock(in_interceptor.GetLock());
        in_interceptor.GetSavedErrors().push_back(error);
    }
    return Outcome{BatchResult::ERRORS, 0};
}

// Detaches the interceptor however the batch ends.
class AttachedInterceptor
{
public:
    explicit AttachedInterceptor(InterceptingWarningListener& in_interceptor) : m_interceptor(in_interceptor)
    {
        // If Attach throws, the object was never constructed, so its destructor does not run and
        // no Detach follows.
        m_interceptor.Attach();
    }

    // Only reached with an exception on its way out, which must win over a
    // failure to post the saved errors.
    ~AttachedInterceptor()
    {
        if (m_isAttached)
        {
            try
            {
                m_interceptor.Detach();
            }
            catch (...)
            {
                TAVRO_TRACE(1, "Detaching the batch's warning listener failed while the batch failed.");
            }
        }
    }

    AttachedInterceptor(const AttachedInterceptor&) = delete;
    AttachedInterceptor& operator=(const AttachedInterceptor&) = delete;

    void Detach()
    {
        // Cleared first: if Detach throws, the destructor does not try a second time.
        m_isAttached = false;
        m_interceptor.Detach();
    }

private:
    InterceptingWarningListener& m_interceptor;
    bool m_isAttached = true;
};

} // namespace

// Runs the texts in order on this statement and returns one entry for each one run. A failing text
// becomes an ERRORS entry and the batch goes on, unless stop-on-error is set: with three texts and
// the second failing, the result then holds two entries. An empty list gives an empty result.
// Exceptions raised outside RunStatementCapturingErrors, such as by ToNativeSQL, leave this
// method, and the entries gathered so far are discarded.
AutoPtr<IBatchResult> IStatement::ExecuteBatch(const std::vector<tavro_wstring>& in_statements)
{
    AutoPtr<BatchResult> batchResult(new BatchResult(in_statements.size()));

    IConnection* connection = GetParentConnection();
    // Only the lowest bit of the property decides: 1 and 3 stop, 0 and 2 do not.
    const bool stopOnError = 0 != (connection->GetProperty(DSI_CONN_STOP_ON_ERROR)->GetUInt32Value() & 1u);
    const bool convertToNativeSql = CONVERT_TO_NATIVE_SQL == GetDriverInt32Property(DSI_DRIVER_CONVERT_TO_NATIVE_SQL);
    const bool logQueryText = QUERY_TEXT_LOG_INFO == GetDriverInt32Property(DSI_DRIVER_QUERY_TEXT_LOG_LEVEL);

    // Made by the first batch and kept for later ones on the same statement.
    if (m_batchInterceptor.IsNull())
    {
        m_batchInterceptor.Attach(new InterceptingWarningListener(*this));
    }
    // Only batches make the interceptor, always of this kind.
    InterceptingWarningListener& interceptor = static_cast<InterceptingWarningListener&>(*m_batchInterceptor);
    AttachedInterceptor attached(interceptor);

    ILogger* log = GetLog();
    for (size_t i = 0; i < in_statements.size(); ++i)
    {
        tavro_wstring sql = in_statements[i];
        if (convertToNativeSql)
        {
            // The UTF-8 conversion sits inside the guarded step, so that an exception from it
            // costs only the log line.
            Guarded(log, [&] {
                const std::string text = sql.GetAsUTF8();
                TAVRO_TRACE(3, "Query before IConnection::ToNativeSql: %s", text.c_str());
                if (IsLogLevelAtLeast(log, Support::LOG_DEBUG))
                {
                    log->LogDebug(LOG_NAMESPACE, LOG_CLASS, LOG_FUNCTION, "Query before IConnection::ToNativeSql: %s",
                                  text.c_str());
                }
            });
            tavro_wstring nativeSql;
            connection->ToNativeSQL(in_statements[i], nativeSql);
            // From here on the native text is the one logged and run.
            sql = nativeSql;
        }
        if (logQueryText)
        {
            Guarded(log, [&] {
                const std::string text = sql.GetAsUTF8();
                TAVRO_TRACE(3, "Executing query: %s", text.c_str());
                if (IsLogLevelAtLeast(log, Support::LOG_INFO))
                {
                    log->LogInfo(LOG_NAMESPACE, LOG_CLASS, LOG_FUNCTION, "Executing query: %s", text.c_str());
                }
            });
        }

        const Outcome outcome = RunStatementCapturingErrors(*this, interceptor, sql);

        Guarded(log, [&] {
            const char* name = BatchResult::ResultToString(outcome.m_type);
            const unsigned long long count = outcome.m_rowCount;
            TAVRO_TRACE(3, "Result for statement %d is %s(%llu)", static_cast<int>(i), name, count);
            if (IsLogLevelAtLeast(log, Support::LOG_DEBUG))
            {
                log->LogDebug(LOG_NAMESPACE, LOG_CLASS, LOG_FUNCTION, "Result for statement %d is %s(%llu)",
                              static_cast<int>(i), name, count);
            }
        });

        bool isLast = false;
        switch (outcome.m_type)
        {
        case BatchResult::ERRORS:
        {
            // AddErrors swaps the saved list out and leaves it empty for the next statement, where
            // RunStatement takes a non-empty list as failure. The lock covers the swap and is
            // released before Flush.
            CriticalSectionLock lock(interceptor.GetLock());
            batchResult->AddErrors(interceptor.GetSavedErrors());
            isLast = stopOnError;
            break;
        }
        case BatchResult::KNOWN_ROWCOUNT:
            batchResult->AddRowCount(outcome.m_rowCount);
            break;
        case BatchResult::UNKNOWN_ROWCOUNT:
            batchResult->AddUnknownRowCount();
            break;
        }
        // Comes before the stop test, so that the statement that ends the batch is flushed too.
        interceptor.Flush();
        if (isLast)
        {
            break;
        }
    }

    // Called explicitly on the normal path so that a failure to post the saved errors reaches the
    // caller; the destructor would swallow it.
    attached.Detach();
    // Opens the result for reading; until then MoveNext fails its assertion.
    batchResult->FinishAdding();
    return AutoPtr<IBatchResult>(batchResult.Detach());
}

} // namespace DSI
} // namespace Tavro
