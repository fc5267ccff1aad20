#include "ODBC/StatementStatePrepared.h"

#include "DSI/DSIDriverPropertyKey.h"
#include "ODBC/Connection.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementState1.h"
#include "ODBC/StatementState4.h"
#include "ODBC/StatementState5.h"
#include "ODBC/StatementState8.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

using Support::ErrorException;

namespace {

const char* const STATE_CLASS = "StatementStatePrepared";

} // namespace

StatementStatePrepared::StatementStatePrepared(Statement* in_statement) : StatementState(in_statement)
{
    m_statement->SetPreparedBySQLPrepare(true);
}

void StatementStatePrepared::SQLDescribeParam(uint16_t in_number, int16_t* out_dataType, uint64_t* out_parameterSize,
                                              int16_t* out_decimalDigits, int16_t* out_nullable)
{
    LogEntry(STATE_CLASS, "SQLDescribeParam");
    DoDescribeParam(in_number, out_dataType, out_parameterSize, out_decimalDigits, out_nullable);
}

TransitionResult StatementStatePrepared::EndTransaction(int16_t in_completionType, bool)
{
    LogEntry(STATE_CLASS, "EndTransaction");
    if (SQL_CB_DELETE == GetCursorBehaviour(in_completionType))
    {
        return MoveTo(new (*m_statement) StatementState1(m_statement), SQL_SUCCESS);
    }
    return Stay(SQL_SUCCESS);
}

TransitionResult StatementStatePrepared::SQLExecDirectW(void* in_text, int32_t in_length)
{
    LogEntry(STATE_CLASS, "SQLExecDirectW");
    return ExecDirectOrGiveUp(STATE_CLASS, in_text, in_length);
}

TransitionResult StatementStatePrepared::SQLFetch()
{
    LogEntry(STATE_CLASS, "SQLFetch");
    RaiseFunctionSequenceError();
}

TransitionResult StatementStatePrepared::SQLFetchScroll(int16_t, int64_t)
{
    LogEntry(STATE_CLASS, "SQLFetchScroll");
    RaiseFunctionSequenceError();
}

TransitionResult StatementStatePrepared::SQLGetData(uint16_t, int16_t, void*, int64_t, int64_t*)
{
    LogEntry(STATE_CLASS, "SQLGetData");
    RaiseFunctionSequenceError();
}

void StatementStatePrepared::SQLGetStmtAttrW(int32_t in_attribute, void* out_value, int32_t in_bufferLength,
                                             int32_t* out_stringLength)
{
    LogEntry(STATE_CLASS, "SQLGetStmtAttrW");
    if (SQL_ATTR_ROW_NUMBER == in_attribute)
    {
        RaiseInvalidCursorState();
    }
    StatementState::SQLGetStmtAttrW(in_attribute, out_value, in_bufferLength, out_stringLength);
}

TransitionResult StatementStatePrepared::SQLMoreResults()
{
    LogEntry(STATE_CLASS, "SQLMoreResults");
    return Stay(SQL_NO_DATA);
}

TransitionResult StatementStatePrepared::SQLPrepareW(void* in_text, int32_t in_length)
{
    LogEntry(STATE_CLASS, "SQLPrepareW");
    TransitionResult prepared;
    try
    {
        prepared = StatementState::SQLPrepareW(in_text, in_length);
    }
    catch (ErrorException& error)
    {
        // Argument errors refused before the prepared query was released
        // leave it usable; after that only S1 is left.
        if (((Support::DIAG_INVALID_NULL_PTR == error.GetStateKey()) ||
             (Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH == error.GetStateKey())) &&
            (nullptr != m_statement->GetQueryManager()))
        {
            throw;
        }
        return FailToState1(STATE_CLASS, "SQLPrepareW");
    }
    catch (...)
    {
        if (nullptr != m_statement->GetQueryManager())
        {
            throw;
        }
        return FailToState1(STATE_CLASS, "SQLPrepareW");
    }
    if (SQL_ERROR == prepared.m_returnCode)
    {
        return Stay(SQL_ERROR);
    }
    return MoveTo(MakeNewPreparedState(), SQL_SUCCESS);
}

void StatementStatePrepared::SQLRowCount(int64_t*)
{
    LogEntry(STATE_CLASS, "SQLRowCount");
    RaiseFunctionSequenceError();
}

TransitionResult StatementStatePrepared::SQLSetPos(uint64_t, uint16_t, uint16_t)
{
    LogEntry(STATE_CLASS, "SQLSetPos");
    RaiseFunctionSequenceError();
}

void StatementStatePrepared::SQLSetStmtAttrW(int32_t in_attribute, void* in_value, int32_t in_length)
{
    LogEntry(STATE_CLASS, "SQLSetStmtAttrW");
    if (Statement::IsSpecialAttrToSetOnStmt(in_attribute))
    {
        TAVROTHROW(ErrorException(Support::DIAG_ATTR_CANT_BE_SET_NOW, Support::ODBC_ERROR,
                                  Support::tavro_wstring(L"AttrCantBeSetNow")));
    }
    StatementState::SQLSetStmtAttrW(in_attribute, in_value, in_length);
}

TransitionResult StatementStatePrepared::ExecuteCatalogFunction(CatalogFunctionId in_function,
                                                                const std::vector<Support::Variant>& in_arguments)
{
    LogEntry(STATE_CLASS, "ExecuteCatalogFunction");
    return CatalogFunctionOrGiveUp(STATE_CLASS, in_function, in_arguments);
}

TransitionResult StatementStatePrepared::ExecutePrepared(bool in_expectsResultSet)
{
    const int16_t code = DoExecute();
    switch (code)
    {
    case SQL_SUCCESS:
    case SQL_SUCCESS_WITH_INFO:
        break;
    case SQL_NO_DATA:
        return MoveTo(new (*m_statement) StatementState4(m_statement), code);
    case SQL_NEED_DATA:
        return MoveTo(new (*m_statement) StatementState8(m_statement, NEED_DATA_SOURCE_EXECUTE), code);
    case SQL_ERROR:
        return Stay(code);
    default:
        AbortUnexpectedResult(code);
    }
    // Bit 0 of this driver property asks for the result's own type instead
    // of what the prepare reported.
    const bool checkResultType =
        0 !=
        (m_statement->GetParentConnection()->GetDriverPropertyAsUInt32(DSI::DSI_DRIVER_RESULT_SET_AFTER_EXECUTE) & 1u);
    const bool toCursor = checkResultType ? HasResultSet() : in_expectsResultSet;
    return MoveTo(toCursor ? static_cast<StatementState*>(new (*m_statement) StatementState5(m_statement))
                           : new (*m_statement) StatementState4(m_statement),
                  code);
}

} // namespace ODBC
} // namespace Tavro
