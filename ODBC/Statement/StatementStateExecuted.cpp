/*
 * Answers ODBC calls on a statement whose execution gave a row count or no columns rather than a
 * result set. Calls that need an open cursor are refused with an error, and the rest go to the
 * shared steps in StatementState. A call that ends this state builds its successor and hands it
 * back to the caller, so the methods never swap the state themselves. Where the results are
 * finished or closed, the statement's prepared flag picks the successor: StatementState2 if
 * SQLPrepare supplied the query, StatementState1 otherwise.
 */
#include "ODBC/StatementStateExecuted.h"

#include "DSI/IResult.h"
#include "ODBC/Connection.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/QueryManager.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementState1.h"
#include "ODBC/StatementState2.h"
#include "ODBC/StatementState5.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

using Support::AutoPtr;
using Support::tavro_wstring;

namespace {

const char* const STATE_CLASS = "StatementStateExecuted";

} // namespace

StatementStateExecuted::StatementStateExecuted(Statement* in_statement) : StatementState(in_statement) {}

// The column number and character buffer go unused, because the count belongs to the whole result.
// Any other field raises a "not a cursor specification" diagnostic, not the cursor state error
// that SQLDescribeColW gives.
TransitionResult StatementStateExecuted::SQLColAttributeW(uint16_t, uint16_t in_field, void*, int16_t,
                                                          int16_t* out_stringLength, int64_t* out_numericAttribute)
{
    LogEntry(STATE_CLASS, "SQLColAttributeW");
    if (SQL_DESC_COUNT != in_field)
    {
        TAVROTHROW(Support::ErrorException(Support::DIAG_PREPD_STMT_NOT_CURSOR_SPEC, Support::ODBC_ERROR,
                                           tavro_wstring(L"PreparedStmtNotCursorSpec")));
    }
    return DoColAttributeOnlyCount(in_field, out_stringLength, out_numericAttribute);
}

void StatementStateExecuted::SQLDescribeColW(uint16_t, void*, int16_t, int16_t*, int16_t*, uint64_t*, int16_t*,
                                             int16_t*)
{
    LogEntry(STATE_CLASS, "SQLDescribeColW");
    RaiseInvalidCursorState();
}

// An executed statement keeps its prepared markers: applications that bind by
// the described types (ruby-odbc does, before every execution) ask again after
// a run, as the ODBC state table allows.
void StatementStateExecuted::SQLDescribeParam(uint16_t in_number, int16_t* out_dataType, uint64_t* out_parameterSize,
                                              int16_t* out_decimalDigits, int16_t* out_nullable)
{
    LogEntry(STATE_CLASS, "SQLDescribeParam");
    DoDescribeParam(in_number, out_dataType, out_parameterSize, out_decimalDigits, out_nullable);
}

// The cursor behaviour for the completion type decides what survives. Delete drops even a prepared
// query and ignores in_keepExecutedState; close falls back to the prepared or initial state unless
// the caller asks to keep this one; any other behaviour changes nothing.
TransitionResult StatementStateExecuted::EndTransaction(int16_t in_completionType, bool in_keepExecutedState)
{
    LogEntry(STATE_CLASS, "EndTransaction");
    const uint16_t behaviour = GetCursorBehaviour(in_completionType);
    if (SQL_CB_DELETE == behaviour)
    {
        return MoveTo(new (*m_statement) StatementState1(m_statement), SQL_SUCCESS);
    }
    if ((SQL_CB_CLOSE == behaviour) && !in_keepExecutedState)
    {
        // The two new expressions have unrelated pointer types, so one is cast to the base to give
        // the conditional a common type.
        return MoveTo(m_statement->GetPreparedBySQLPrepare()
                          ? static_cast<StatementState*>(new (*m_statement) StatementState2(m_statement))
                          : new (*m_statement) StatementState1(m_statement),
                      SQL_SUCCESS);
    }
    return Stay(SQL_SUCCESS);
}

// Only SQL_CLOSE leaves this state; other options get the base handling.
AutoPtr<StatementState> StatementStateExecuted::SQLFreeStmt(uint16_t in_option)
{
    LogEntry(STATE_CLASS, "SQLFreeStmt");
    if (SQL_CLOSE != in_option)
    {
        return StatementState::SQLFreeStmt(in_option);
    }
    // The manager is told before a successor is built, since entering StatementState1 releases it.
    QueryManager* queryManager = m_statement->GetQueryManager();
    if (nullptr != queryManager)
    {
        queryManager->NotifyDoneWithResults();
    }
    if (m_statement->GetPreparedBySQLPrepare())
    {
        return AutoPtr<StatementState>(new (*m_statement) StatementState2(m_statement));
    }
    // Entering S1 releases the query manager.
    return AutoPtr<StatementState>(new (*m_statement) StatementState1(m_statement));
}

TransitionResult StatementStateExecuted::SQLGetData(uint16_t, int16_t, void*, int64_t, int64_t*)
{
    LogEntry(STATE_CLASS, "SQLGetData");
    RaiseInvalidCursorState();
}

// The current row number needs a cursor position, which does not exist here. Other attributes are
// read by the base.
void StatementStateExecuted::SQLGetStmtAttrW(int32_t in_attribute, void* out_value, int32_t in_bufferLength,
                                             int32_t* out_stringLength)
{
    LogEntry(STATE_CLASS, "SQLGetStmtAttrW");
    if (SQL_ATTR_ROW_NUMBER == in_attribute)
    {
        RaiseInvalidCursorState();
    }
    StatementState::SQLGetStmtAttrW(in_attribute, out_value, in_bufferLength, out_stringLength);
}

// Steps to the next result of the same execution. With two row counts followed by a result set,
// the first call stays here, the second moves to StatementState5.
TransitionResult StatementStateExecuted::SQLMoreResults()
{
    LogEntry(STATE_CLASS, "SQLMoreResults");
    // The transaction must be open before the results advance; if it cannot be begun, the current
    // result stays in place.
    if (!m_statement->GetParentConnection()->BeginTransaction(m_statement))
    {
        return Stay(SQL_ERROR);
    }
    DSI::IResult* result = MoveToNextResult();
    if (nullptr == result)
    {
        // Running out of results also ends the executed state, and SQL_NO_DATA tells the
        // application so.
        return MoveTo(m_statement->GetPreparedBySQLPrepare()
                          ? static_cast<StatementState*>(new (*m_statement) StatementState2(m_statement))
                          : new (*m_statement) StatementState1(m_statement),
                      SQL_NO_DATA);
    }
    const DSI::DSIResultType type = result->GetResultType();
    if (DSI::RESULT_SET == type)
    {
        return MoveTo(new (*m_statement) StatementState5(m_statement), SQL_SUCCESS);
    }
    if (DSI::ROW_COUNT != type)
    {
        TAVROTHROW(ODBCInternalException(tavro_wstring(L"InvalidStmtResultType")));
    }
    return Stay(SQL_SUCCESS);
}

void StatementStateExecuted::SQLSetCursorNameW(void*, int16_t)
{
    LogEntry(STATE_CLASS, "SQLSetCursorNameW");
    RaiseInvalidCursorState();
}

TransitionResult StatementStateExecuted::SQLSetPos(uint64_t, uint16_t, uint16_t)
{
    LogEntry(STATE_CLASS, "SQLSetPos");
    RaiseInvalidCursorState();
}

void StatementStateExecuted::SQLSetStmtAttrW(int32_t in_attribute, void* in_value, int32_t in_length)
{
    LogEntry(STATE_CLASS, "SQLSetStmtAttrW");
    // Checked before the base call, so a refused attribute is never stored.
    if (Statement::IsSpecialAttrToSetOnStmt(in_attribute))
    {
        RaiseInvalidCursorState();
    }
    StatementState::SQLSetStmtAttrW(in_attribute, in_value, in_length);
}

TransitionResult StatementStateExecuted::ExecuteCatalogFunction(CatalogFunctionId in_function,
                                                                const std::vector<Support::Variant>& in_arguments)
{
    LogEntry(STATE_CLASS, "ExecuteCatalogFunction");
    return CatalogFunctionOrGiveUp(STATE_CLASS, in_function, in_arguments);
}

} // namespace ODBC
} // namespace Tavro
