#include "ODBC/StatementState4.h"

#include "ODBC/Statement.h"
#include "ODBC/StatementState8.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

namespace {

const char* const STATE_CLASS = "StatementState4";

} // namespace

StatementState4::StatementState4(Statement* in_statement) : StatementStateExecuted(in_statement) {}

TransitionResult StatementState4::SQLExecDirectW(void* in_text, int32_t in_length)
{
    LogEntry(STATE_CLASS, "SQLExecDirectW");
    return ExecDirectOrGiveUp(STATE_CLASS, in_text, in_length);
}

TransitionResult StatementState4::SQLExecute()
{
    LogEntry(STATE_CLASS, "SQLExecute");
    if (!m_statement->GetPreparedBySQLPrepare())
    {
        RaiseFunctionSequenceError();
    }
    const int16_t code = DoExecute();
    if (SQL_NEED_DATA == code)
    {
        return MoveTo(new (*m_statement) StatementState8(m_statement, NEED_DATA_SOURCE_EXECUTE), code);
    }
    return Stay(code);
}

TransitionResult StatementState4::SQLExtendedFetch(uint16_t, int64_t, uint64_t*, uint16_t*)
{
    LogEntry(STATE_CLASS, "SQLExtendedFetch");
    RaiseInvalidCursorState();
}

TransitionResult StatementState4::SQLFetch()
{
    LogEntry(STATE_CLASS, "SQLFetch");
    RaiseInvalidCursorState();
}

TransitionResult StatementState4::SQLFetchScroll(int16_t, int64_t)
{
    LogEntry(STATE_CLASS, "SQLFetchScroll");
    RaiseInvalidCursorState();
}

TransitionResult StatementState4::SQLPrepareW(void* in_text, int32_t in_length)
{
    LogEntry(STATE_CLASS, "SQLPrepareW");
    TransitionResult prepared;
    try
    {
        prepared = StatementState::SQLPrepareW(in_text, in_length);
    }
    catch (...)
    {
        return FailToState1(STATE_CLASS, "SQLPrepareW");
    }
    if (SQL_ERROR == prepared.m_returnCode)
    {
        return Stay(SQL_ERROR);
    }
    return MoveTo(MakeNewPreparedState(), SQL_SUCCESS);
}

} // namespace ODBC
} // namespace Tavro
