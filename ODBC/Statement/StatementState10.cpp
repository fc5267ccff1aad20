#include "ODBC/StatementState10.h"

#include "ODBC/AppDescriptor.h"
#include "ODBC/DiagManager.h"
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/QueryExecutor.h"
#include "ODBC/QueryManager.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementState4.h"
#include "ODBC/StatementState5.h"
#include "ODBC/StatementState6.h"
#include "ODBC/StatementState7.h"
#include "ODBC/StatementState9.h"
#include "Support/Tavro.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

namespace {

const char* const STATE_CLASS = "StatementState10";

} // namespace

StatementState10::StatementState10(Statement* in_statement, NeedDataSource in_source)
    : StatementStateNeedData(in_statement, in_source)
{
}

void StatementState10::SQLGetStmtAttrW(int32_t, void*, int32_t, int32_t*)
{
    LogEntry(STATE_CLASS, "SQLGetStmtAttrW");
    RaiseFunctionSequenceError();
}

TransitionResult StatementState10::SQLParamData(void** out_value)
{
    LogEntry(STATE_CLASS, "SQLParamData");
    try
    {
        // The order every path that takes both locks keeps.
        HandleLockHolder apdLock(m_statement->GetAPD()->GetCriticalSection());
        HandleLockHolder ipdLock(m_statement->GetIPD()->GetCriticalSection());
        QueryExecutor& executor = GetWaitingExecutor();
        bool needMoreData = true;
        void* value = executor.GetNextNeedDataPtr(needMoreData);
        if (needMoreData)
        {
            if (nullptr != out_value)
            {
                *out_value = value;
            }
            return MoveTo(new (*m_statement) StatementState9(m_statement, m_needDataSource), SQL_NEED_DATA);
        }
        switch (m_needDataSource)
        {
        case NEED_DATA_SOURCE_EXEC_DIRECT:
        case NEED_DATA_SOURCE_EXECUTE:
            break;
        case NEED_DATA_SOURCE_STATE7:
            return MoveTo(new (*m_statement) StatementState7(m_statement), SQL_SUCCESS);
        case NEED_DATA_SOURCE_STATE5:
            return MoveTo(new (*m_statement) StatementState5(m_statement), SQL_SUCCESS);
        case NEED_DATA_SOURCE_STATE6:
            return MoveTo(new (*m_statement) StatementState6(m_statement), SQL_SUCCESS);
        default:
            Support::tavro_abort(__func__, __FILE__, __LINE__, "Invalid need data source %d",
                                 static_cast<int>(m_needDataSource));
        }
        m_statement->GetDiagManager().Clear();
        const int16_t code = executor.CompleteExecution();
        if (SQL_ERROR != code)
        {
            PopulateIRD(m_statement->GetQueryManager()->GetCurrentResult());
            return MoveTo(HasResultSet() ? static_cast<StatementState*>(new (*m_statement) StatementState5(m_statement))
                                         : new (*m_statement) StatementState4(m_statement),
                          code);
        }
    }
    catch (...)
    {
        return FailAndLeave(STATE_CLASS, "SQLParamData");
    }
    // The execution posted what went wrong.
    return CancelAndLeave();
}

TransitionResult StatementState10::SQLPutData(void* in_data, int64_t in_length)
{
    LogEntry(STATE_CLASS, "SQLPutData");
    try
    {
        GetWaitingExecutor().PutData(in_data, in_length);
        return Stay(SQL_SUCCESS);
    }
    catch (...)
    {
        return FailAndLeave(STATE_CLASS, "SQLPutData");
    }
}

} // namespace ODBC
} // namespace Tavro
