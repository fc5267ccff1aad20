#include "ODBC/StatementState9.h"

#include "ODBC/QueryExecutor.h"
#include "ODBC/StatementState10.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

namespace {

const char* const STATE_CLASS = "StatementState9";

} // namespace

StatementState9::StatementState9(Statement* in_statement, NeedDataSource in_source)
    : StatementStateNeedData(in_statement, in_source)
{
}

void StatementState9::SQLGetStmtAttrW(int32_t, void*, int32_t, int32_t*)
{
    LogEntry(STATE_CLASS, "SQLGetStmtAttrW");
    RaiseFunctionSequenceError();
}

TransitionResult StatementState9::SQLParamData(void**)
{
    LogEntry(STATE_CLASS, "SQLParamData");
    RaiseFunctionSequenceError();
}

TransitionResult StatementState9::SQLPutData(void* in_data, int64_t in_length)
{
    LogEntry(STATE_CLASS, "SQLPutData");
    try
    {
        GetWaitingExecutor().PutData(in_data, in_length);
        return MoveTo(new (*m_statement) StatementState10(m_statement, m_needDataSource), SQL_SUCCESS);
    }
    catch (...)
    {
        return FailAndLeave(STATE_CLASS, "SQLPutData");
    }
}

} // namespace ODBC
} // namespace Tavro
