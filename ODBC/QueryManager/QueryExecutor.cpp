/*
 * Prepares a query through the data engine, fills the IPD and IRD from what the data store
 * reports, and runs the query through one execution object at a time. Execute either finishes or
 * answers SQL_NEED_DATA; then GetNextNeedDataPtr and PutData feed the same execution until
 * CompleteExecution ends it, and both endings go through KeepResults. The execution pointer is
 * swapped under the statement's cancel lock, because a cancel may come from another thread.
 * Results are dropped before the execution whose parameter sets they read.
 */
#include "ODBC/QueryExecutor.h"

#include "DSI/IDataEngine.h"
#include "DSI/IQueryExecutor.h"
#include "DSI/IResults.h"
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/ImplRowDescriptor.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/Statement.h"
#include "QueryExecution.h"
#include "Support/CriticalSectionLock.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/Tavro.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

using Support::AutoPtr;
using Support::CriticalSectionLock;
using Support::tavro_wstring;

QueryExecutor::QueryExecutor(Mode in_mode, DSI::IDataEngine& in_engine, const tavro_wstring& in_sqlText,
                             Statement* in_statement)
    : m_statement(in_statement), m_mode(in_mode)
{
    // The engine has to hear of direct execution before Prepare, which runs with that setting
    // already in place.
    if (MODE_EXECUTE_DIRECT == in_mode)
    {
        in_engine.SetDirectExecute();
    }
    m_dsiQueryExecutor = in_engine.Prepare(in_sqlText, MODE_PREPARE_AUTO_IPD == in_mode);
    if (m_dsiQueryExecutor.IsNull())
    {
        TAVROTHROW(ODBCInternalException(tavro_wstring(L"InvalidExecResults")));
    }
    ImplParamDescriptor* ipd = m_statement->GetIPD();
    ipd->ForgetDescribedParameters();
    if (MODE_PREPARE_AUTO_IPD == in_mode)
    {
        // Records are dropped even when the new query has no parameters, so none of an earlier
        // query stay behind. The other modes keep the existing records and only hand the new
        // parameters to UpdateParameters.
        ipd->DropRecords();
        if (0 != m_dsiQueryExecutor->GetNumParams())
        {
            ipd->PopulateParameters(m_dsiQueryExecutor.Get());
        }
    }
    else if (0 != m_dsiQueryExecutor->GetNumParams())
    {
        ipd->UpdateParameters(m_dsiQueryExecutor.Get());
    }
    if (MODE_EXECUTE_DIRECT != in_mode)
    {
        m_statement->GetIRD()->PopulateRecords(m_dsiQueryExecutor->GetPrepareMetadata());
    }
}

QueryExecutor::~QueryExecutor()
{
    // The results may hold on to the execution's parameter sets, and both
    // to the data store's executor.
    m_results.Attach(nullptr);
    // A cancel reaches the executor only through the statement's query
    // manager, which the statement let go under the cancel lock before
    // dropping it: no other thread can read the execution any more.
    m_execution.Attach(nullptr);
}

void QueryExecutor::ResetAndCheckExecuteErrors()
{
    // The IRD may describe the columns of a result about to be freed; a
    // failed execution must not leave it reading them.
    m_statement->GetIRD()->Reset();
    m_results.Attach(nullptr);
    // The old execution has to be asked before it is replaced: a classic one wants the data
    // store's cancel state cleared, a streaming one does not.
    if (!m_execution.IsNull() && m_execution->UseClearCancel())
    {
        m_dsiQueryExecutor->ClearCancel();
    }
    // Only this thread makes an execution; a cancel may only end one. With
    // none made there is nothing to drop, and no lock to take for it.
    if (!m_execution.IsNull())
    {
        ReplaceExecution(AutoPtr<Execution>());
    }
    // Made at once rather than in Execute, so that the parameter checks of the execution's
    // constructor raise here.
    GetExecution();
}

QueryExecutor::Execution* QueryExecutor::GetExecution()
{
    if (m_execution.IsNull())
    {
        AutoPtr<Execution> execution;
        const int32_t pushedParamMode = m_dsiQueryExecutor->GetPushedParamMode();
        switch (pushedParamMode)
        {
        case 0:
            execution.Attach(new ClassicExecution(m_statement, m_dsiQueryExecutor.Get()));
            break;
        case 1:
            execution.Attach(new StreamingExecution(m_statement, m_dsiQueryExecutor.Get()));
            break;
        default:
            Support::tavro_abort(__func__, __FILE__, __LINE__, "Invalid enum %d", pushedParamMode);
        }
        // The pointer handed back is null on this path, since an execution is made only when none
        // is held.
        ReplaceExecution(std::move(execution));
    }
    return m_execution.Get();
}

int16_t QueryExecutor::Execute()
{
    Execution* execution = GetExecution();
    AutoPtr<DSI::IResults> results;
    int16_t code = SQL_NEED_DATA;
    try
    {
        ExecutionContext* context = execution->GetExecutionContext();
        // Values converted ahead of execution are still expected, so nothing has run yet and the
        // IRD stays as it is.
        if (nullptr == context)
        {
            return SQL_NEED_DATA;
        }
        code = execution->DoExecute(*context, results);
    }
    catch (...)
    {
        RestorePreparedRowDescription();
        throw;
    }
    return KeepResults(code, results);
}

int16_t QueryExecutor::CompleteExecution()
{
    TAVRO_ASSERT(!m_execution.IsNull());
    AutoPtr<DSI::IResults> results;
    int16_t code = SQL_NEED_DATA;
    try
    {
        code = m_execution->CompleteExecution(results);
    }
    catch (...)
    {
        RestorePreparedRowDescription();
        throw;
    }
    return KeepResults(code, results);
}

void* QueryExecutor::GetNextNeedDataPtr(bool& out_found)
{
    TAVRO_ASSERT(!m_execution.IsNull());
    return m_execution->GetNextNeedDataPtr(out_found);
}

void QueryExecutor::PutData(void* in_data, int64_t in_length)
{
    TAVRO_ASSERT(!m_execution.IsNull());
    m_execution->PutData(in_data, in_length);
}

// Takes ownership of the results for the three codes that come with them. SQL_NEED_DATA leaves
// everything in place for the next piece, while a code such as SQL_ERROR puts the prepared row
// description back.
int16_t QueryExecutor::KeepResults(int16_t in_code, AutoPtr<DSI::IResults>& io_results)
{
    switch (in_code)
    {
    case SQL_SUCCESS:
    case SQL_SUCCESS_WITH_INFO:
    case SQL_NO_DATA:
        TAVRO_ASSERT(!io_results.IsNull());
        m_results = std::move(io_results);
        break;
    case SQL_NEED_DATA:
        break;
    default:
        RestorePreparedRowDescription();
        break;
    }
    return in_code;
}

DSI::IResult* QueryExecutor::GetCurrentResult()
{
    TAVRO_ASSERT(!m_results.IsNull());
    return m_results->GetCurrentResult();
}

bool QueryExecutor::MoveToNextResult()
{
    TAVRO_ASSERT(!m_results.IsNull());
    return m_results->Next();
}

void QueryExecutor::CancelExecute(bool in_fromCancel)
{
    // Declared outside the lock and before the results are dropped, so the ended execution is
    // destroyed last and without this function's hold on the cancel lock.
    AutoPtr<Execution> ended;
    {
        CriticalSectionLock lock(m_statement->GetCancelCriticalSection());
        if (!m_execution.IsNull() && m_execution->CancelExecute(in_fromCancel))
        {
            ended = std::move(m_execution);
        }
    }
    if (!ended.IsNull())
    {
        // Results would read the ended execution's parameter sets.
        m_statement->GetIRD()->Reset();
        m_results.Attach(nullptr);
    }
}

AutoPtr<QueryExecutor::Execution> QueryExecutor::ReplaceExecution(AutoPtr<Execution> in_execution)
{
    // The old execution travels out to the caller, which destroys it after the lock has been
    // released.
    AutoPtr<Execution> previous;
    {
        CriticalSectionLock lock(m_statement->GetCancelCriticalSection());
        previous = std::move(m_execution);
        m_execution = std::move(in_execution);
    }
    return previous;
}

void QueryExecutor::RestorePreparedRowDescription()
{
    ImplRowDescriptor* ird = m_statement->GetIRD();
    // A direct execution took no row description from its prepare, so there is none to return to
    // and the IRD is emptied.
    if (MODE_EXECUTE_DIRECT == m_mode)
    {
        ird->Reset();
        return;
    }
    ird->PopulateRecords(m_dsiQueryExecutor->GetPrepareMetadata());
}

} // namespace ODBC
} // namespace Tavro
