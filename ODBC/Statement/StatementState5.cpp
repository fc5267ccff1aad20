#include "ODBC/StatementState5.h"

#include "DSI/IResult.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/QueryManager.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementState6.h"
#include "ODBC/StatementState7.h"
#include "Support/Exceptions/TavroThrow.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

namespace {

const char* const STATE_CLASS = "StatementState5";

} // namespace

StatementState5::StatementState5(Statement* in_statement) : StatementStateCursor(in_statement)
{
    QueryManager* queryManager = m_statement->GetQueryManager();
    DSI::IResult* result = (nullptr == queryManager) ? nullptr : queryManager->GetCurrentResult();
    if (nullptr == result)
    {
        TAVROTHROW(ODBCInternalException(Support::tavro_wstring(L"NoAvailableResultSet")));
    }
    // A prepared query that reported columns comes here whatever it
    // returned; a row count has no cursor to open, and a fetch says so.
    // Back from data at execution entered here, the cursor is still open.
    if ((DSI::RESULT_SET == result->GetResultType()) && !queryManager->HasCursor())
    {
        queryManager->InitializeCursor();
    }
}

TransitionResult StatementState5::SQLExtendedFetch(uint16_t in_orientation, int64_t in_offset, uint64_t* out_rowCount,
                                                   uint16_t* out_rowStatus)
{
    LogEntry(STATE_CLASS, "SQLExtendedFetch");
    const int16_t code = DoExtendedFetch(in_orientation, in_offset, out_rowCount, out_rowStatus);
    return MoveTo(new (*m_statement) StatementState7(m_statement), code);
}

TransitionResult StatementState5::SQLFetch()
{
    LogEntry(STATE_CLASS, "SQLFetch");
    const int16_t code = CheckFetchResult(DoFetchScroll(SQL_FETCH_NEXT, 0));
    return MoveTo(new (*m_statement) StatementState6(m_statement), code);
}

TransitionResult StatementState5::SQLFetchScroll(int16_t in_orientation, int64_t in_offset)
{
    LogEntry(STATE_CLASS, "SQLFetchScroll");
    const int16_t code = CheckFetchResult(DoFetchScroll(in_orientation, in_offset));
    return MoveTo(new (*m_statement) StatementState6(m_statement), code);
}

TransitionResult StatementState5::SQLGetData(uint16_t, int16_t, void*, int64_t, int64_t*)
{
    LogEntry(STATE_CLASS, "SQLGetData");
    RaiseInvalidCursorState(CursorStateCause::NO_CURRENT_ROW);
}

void StatementState5::SQLGetStmtAttrW(int32_t in_attribute, void* out_value, int32_t in_bufferLength,
                                      int32_t* out_stringLength)
{
    LogEntry(STATE_CLASS, "SQLGetStmtAttrW");
    if (SQL_ATTR_ROW_NUMBER == in_attribute)
    {
        RaiseInvalidCursorState(CursorStateCause::NO_CURRENT_ROW);
    }
    StatementState::SQLGetStmtAttrW(in_attribute, out_value, in_bufferLength, out_stringLength);
}

TransitionResult StatementState5::SQLSetPos(uint64_t, uint16_t, uint16_t)
{
    LogEntry(STATE_CLASS, "SQLSetPos");
    RaiseInvalidCursorState(CursorStateCause::NO_CURRENT_ROW);
}

} // namespace ODBC
} // namespace Tavro
