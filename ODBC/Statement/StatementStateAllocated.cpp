#include "ODBC/StatementStateAllocated.h"

#include "ODBC/Statement.h"
#include "ODBC/StatementState4.h"
#include "ODBC/StatementState5.h"
#include "ODBC/StatementState8.h"
#include "Support/Exceptions/ErrorException.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

namespace {

const char* const STATE_CLASS = "StatementStateAllocated";

} // namespace

StatementStateAllocated::StatementStateAllocated(Statement* in_statement) : StatementState(in_statement)
{
    m_statement->SetPreparedBySQLPrepare(false);
    m_statement->ReplaceQueryManager(nullptr);
}

TransitionResult StatementStateAllocated::SQLColAttributeW(uint16_t, uint16_t, void*, int16_t, int16_t*, int64_t*)
{
    LogEntry(STATE_CLASS, "SQLColAttributeW");
    RaiseFunctionSequenceError();
}

void StatementStateAllocated::SQLDescribeColW(uint16_t, void*, int16_t, int16_t*, int16_t*, uint64_t*, int16_t*,
                                              int16_t*)
{
    LogEntry(STATE_CLASS, "SQLDescribeColW");
    RaiseFunctionSequenceError();
}

TransitionResult StatementStateAllocated::EndTransaction(int16_t, bool)
{
    LogEntry(STATE_CLASS, "EndTransaction");
    return Stay(SQL_SUCCESS);
}

TransitionResult StatementStateAllocated::SQLExecDirectW(void* in_text, int32_t in_length)
{
    LogEntry(STATE_CLASS, "SQLExecDirectW");
    try
    {
        const int16_t code = DoExecDirect(in_text, in_length);
        if (SQL_ERROR == code)
        {
            return Stay(SQL_ERROR);
        }
        if (SQL_NEED_DATA == code)
        {
            return MoveTo(new (*m_statement) StatementState8(m_statement, NEED_DATA_SOURCE_EXEC_DIRECT), SQL_NEED_DATA);
        }
        return MoveTo(HasResultSet() ? static_cast<StatementState*>(new (*m_statement) StatementState5(m_statement))
                                     : new (*m_statement) StatementState4(m_statement),
                      code);
    }
    catch (...)
    {
        LogCurrentException(STATE_CLASS, "SQLExecDirectW");
        m_statement->ReplaceQueryManager(nullptr);
        throw;
    }
}

TransitionResult StatementStateAllocated::SQLExecute()
{
    LogEntry(STATE_CLASS, "SQLExecute");
    RaiseFunctionSequenceError();
}

TransitionResult StatementStateAllocated::SQLFetch()
{
    LogEntry(STATE_CLASS, "SQLFetch");
    RaiseFunctionSequenceError();
}

TransitionResult StatementStateAllocated::SQLFetchScroll(int16_t, int64_t)
{
    LogEntry(STATE_CLASS, "SQLFetchScroll");
    RaiseFunctionSequenceError();
}

TransitionResult StatementStateAllocated::SQLGetData(uint16_t, int16_t, void*, int64_t, int64_t*)
{
    LogEntry(STATE_CLASS, "SQLGetData");
    RaiseFunctionSequenceError();
}

void StatementStateAllocated::SQLGetStmtAttrW(int32_t in_attribute, void* out_value, int32_t in_bufferLength,
                                              int32_t* out_stringLength)
{
    LogEntry(STATE_CLASS, "SQLGetStmtAttrW");
    if (SQL_ATTR_ROW_NUMBER == in_attribute)
    {
        RaiseInvalidCursorState();
    }
    StatementState::SQLGetStmtAttrW(in_attribute, out_value, in_bufferLength, out_stringLength);
}

TransitionResult StatementStateAllocated::SQLMoreResults()
{
    LogEntry(STATE_CLASS, "SQLMoreResults");
    return Stay(SQL_NO_DATA);
}

void StatementStateAllocated::SQLNumParams(int16_t*)
{
    LogEntry(STATE_CLASS, "SQLNumParams");
    RaiseFunctionSequenceError();
}

void StatementStateAllocated::SQLNumResultCols(int16_t*)
{
    LogEntry(STATE_CLASS, "SQLNumResultCols");
    RaiseFunctionSequenceError();
}

void StatementStateAllocated::SQLRowCount(int64_t*)
{
    LogEntry(STATE_CLASS, "SQLRowCount");
    RaiseFunctionSequenceError();
}

TransitionResult StatementStateAllocated::SQLSetPos(uint64_t, uint16_t, uint16_t)
{
    LogEntry(STATE_CLASS, "SQLSetPos");
    RaiseFunctionSequenceError();
}

TransitionResult StatementStateAllocated::ExecuteCatalogFunction(CatalogFunctionId in_function,
                                                                 const std::vector<Support::Variant>& in_arguments)
{
    LogEntry(STATE_CLASS, "ExecuteCatalogFunction");
    DoExecuteCatalogFunction(in_function, in_arguments);
    return MoveTo(new (*m_statement) StatementState5(m_statement), SQL_SUCCESS);
}

} // namespace ODBC
} // namespace Tavro
