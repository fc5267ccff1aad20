#include "ODBC/StatementState8.h"

#include "ODBC/QueryExecutor.h"
#include "ODBC/StatementState9.h"
#include "Support/Tavro.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

namespace {

const char* const STATE_CLASS = "StatementState8";

} // namespace

StatementState8::StatementState8(Statement* in_statement, NeedDataSource in_source)
    : StatementStateNeedData(in_statement, in_source)
{
}

void StatementState8::SQLGetStmtAttrW(int32_t, void*, int32_t, int32_t*)
{
    LogEntry(STATE_CLASS, "SQLGetStmtAttrW");
    RaiseFunctionSequenceError();
}

TransitionResult StatementState8::SQLParamData(void** out_value)
{
    LogEntry(STATE_CLASS, "SQLParamData");
    try
    {
        bool needMoreData = true;
        void* value = GetWaitingExecutor().GetNextNeedDataPtr(needMoreData);
        // This state exists only because the execution asked for data.
        TAVRO_ASSERT(needMoreData);
        if (nullptr != out_value)
        {
            *out_value = value;
        }
        return MoveTo(new (*m_statement) StatementState9(m_statement, m_needDataSource), SQL_NEED_DATA);
    }
    catch (...)
    {
        return FailAndLeave(STATE_CLASS, "SQLParamData");
    }
}

TransitionResult StatementState8::SQLPutData(void*, int64_t)
{
    LogEntry(STATE_CLASS, "SQLPutData");
    RaiseFunctionSequenceError();
}

} // namespace ODBC
} // namespace Tavro
