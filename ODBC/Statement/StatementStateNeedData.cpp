#include "ODBC/StatementStateNeedData.h"

#include "DSI/IStatement.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/QueryExecutor.h"
#include "ODBC/QueryManager.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementState1.h"
#include "ODBC/StatementState5.h"
#include "ODBC/StatementState6.h"
#include "ODBC/StatementState7.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/Tavro.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

using Support::AutoPtr;

namespace {

const char* const STATE_CLASS = "StatementStateNeedData";

} // namespace

StatementStateNeedData::StatementStateNeedData(Statement* in_statement, NeedDataSource in_source)
    : StatementState(in_statement), m_needDataSource(in_source)
{
}

bool StatementStateNeedData::IsNeedDataState() const
{
    return true;
}

AutoPtr<StatementState> StatementStateNeedData::SQLCancel()
{
    LogEntry(STATE_CLASS, "SQLCancel");
    if (m_statement->IsInCancelableFunction())
    {
        m_statement->GetDSIStatement()->OnCancel();
        return AutoPtr<StatementState>();
    }
    // The application gave up between SQLParamData and SQLPutData: the
    // execution waiting for data is cancelled.
    QueryManager* queryManager = m_statement->GetQueryManager();
    if (nullptr != queryManager)
    {
        queryManager->CancelOperation(false);
    }
    return AutoPtr<StatementState>(MakeNewLeaveNeedDataState());
}

void StatementStateNeedData::SQLSetStmtAttrW(int32_t in_attribute, void*, int32_t)
{
    LogEntry(STATE_CLASS, "SQLSetStmtAttrW");
    if (Statement::IsSpecialAttrToSetOnStmt(in_attribute) && m_statement->GetPreparedBySQLPrepare())
    {
        TAVROTHROW(Support::ErrorException(Support::DIAG_ATTR_CANT_BE_SET_NOW, Support::ODBC_ERROR,
                                           Support::tavro_wstring(L"AttrCantBeSetNow")));
    }
    RaiseFunctionSequenceError();
}

StatementState* StatementStateNeedData::MakeNewLeaveNeedDataState()
{
    switch (m_needDataSource)
    {
    case NEED_DATA_SOURCE_EXEC_DIRECT:
        return new (*m_statement) StatementState1(m_statement);
    case NEED_DATA_SOURCE_EXECUTE:
        return MakeNewPreparedState();
    case NEED_DATA_SOURCE_STATE7:
        return new (*m_statement) StatementState7(m_statement);
    case NEED_DATA_SOURCE_STATE5:
        return new (*m_statement) StatementState5(m_statement);
    case NEED_DATA_SOURCE_STATE6:
        return new (*m_statement) StatementState6(m_statement);
    }
    Support::tavro_abort(__func__, __FILE__, __LINE__, "Invalid need data source %d",
                         static_cast<int>(m_needDataSource));
}

QueryExecutor& StatementStateNeedData::GetWaitingExecutor()
{
    QueryManager* queryManager = m_statement->GetQueryManager();
    if (nullptr == queryManager)
    {
        TAVROTHROW(ODBCInternalException(Support::tavro_wstring(L"InvalidQueryMgr")));
    }
    return queryManager->GetQueryExecutor();
}

TransitionResult StatementStateNeedData::FailAndLeave(const char* in_className, const char* in_function)
{
    m_statement->ReportCurrentException(in_className, in_function);
    return CancelAndLeave();
}

TransitionResult StatementStateNeedData::CancelAndLeave()
{
    // The next execution starts the exchange from the first parameter again.
    QueryManager* queryManager = m_statement->GetQueryManager();
    if (nullptr != queryManager)
    {
        queryManager->CancelOperation(false);
    }
    return MoveTo(MakeNewLeaveNeedDataState(), SQL_ERROR);
}

void StatementStateNeedData::SQLBindCol(uint16_t, int16_t, void*, int64_t, int64_t*)
{
    LogEntry(STATE_CLASS, "SQLBindCol");
    RaiseFunctionSequenceError();
}

void StatementStateNeedData::SQLBindParameter(uint16_t, int16_t, int16_t, int16_t, uint64_t, int16_t, void*, int64_t,
                                              int64_t*)
{
    LogEntry(STATE_CLASS, "SQLBindParameter");
    RaiseFunctionSequenceError();
}

AutoPtr<StatementState> StatementStateNeedData::SQLCloseCursor()
{
    LogEntry(STATE_CLASS, "SQLCloseCursor");
    RaiseFunctionSequenceError();
}

TransitionResult StatementStateNeedData::SQLColAttributeW(uint16_t, uint16_t, void*, int16_t, int16_t*, int64_t*)
{
    LogEntry(STATE_CLASS, "SQLColAttributeW");
    RaiseFunctionSequenceError();
}

void StatementStateNeedData::SQLDescribeColW(uint16_t, void*, int16_t, int16_t*, int16_t*, uint64_t*, int16_t*,
                                             int16_t*)
{
    LogEntry(STATE_CLASS, "SQLDescribeColW");
    RaiseFunctionSequenceError();
}

TransitionResult StatementStateNeedData::EndTransaction(int16_t, bool)
{
    LogEntry(STATE_CLASS, "EndTransaction");
    RaiseFunctionSequenceError();
}

TransitionResult StatementStateNeedData::SQLExecDirectW(void*, int32_t)
{
    LogEntry(STATE_CLASS, "SQLExecDirectW");
    RaiseFunctionSequenceError();
}

TransitionResult StatementStateNeedData::SQLExecute()
{
    LogEntry(STATE_CLASS, "SQLExecute");
    RaiseFunctionSequenceError();
}

TransitionResult StatementStateNeedData::SQLFetch()
{
    LogEntry(STATE_CLASS, "SQLFetch");
    RaiseFunctionSequenceError();
}

TransitionResult StatementStateNeedData::SQLFetchScroll(int16_t, int64_t)
{
    LogEntry(STATE_CLASS, "SQLFetchScroll");
    RaiseFunctionSequenceError();
}

AutoPtr<StatementState> StatementStateNeedData::SQLFreeStmt(uint16_t)
{
    LogEntry(STATE_CLASS, "SQLFreeStmt");
    RaiseFunctionSequenceError();
}

TransitionResult StatementStateNeedData::SQLGetData(uint16_t, int16_t, void*, int64_t, int64_t*)
{
    LogEntry(STATE_CLASS, "SQLGetData");
    RaiseFunctionSequenceError();
}

void StatementStateNeedData::SQLGetStmtAttrW(int32_t, void*, int32_t, int32_t*)
{
    LogEntry(STATE_CLASS, "SQLGetStmtAttrW");
    RaiseFunctionSequenceError();
}

TransitionResult StatementStateNeedData::SQLMoreResults()
{
    LogEntry(STATE_CLASS, "SQLMoreResults");
    RaiseFunctionSequenceError();
}

void StatementStateNeedData::SQLNumParams(int16_t*)
{
    LogEntry(STATE_CLASS, "SQLNumParams");
    RaiseFunctionSequenceError();
}

void StatementStateNeedData::SQLNumResultCols(int16_t*)
{
    LogEntry(STATE_CLASS, "SQLNumResultCols");
    RaiseFunctionSequenceError();
}

TransitionResult StatementStateNeedData::SQLPrepareW(void*, int32_t)
{
    LogEntry(STATE_CLASS, "SQLPrepareW");
    RaiseFunctionSequenceError();
}

void StatementStateNeedData::SQLRowCount(int64_t*)
{
    LogEntry(STATE_CLASS, "SQLRowCount");
    RaiseFunctionSequenceError();
}

void StatementStateNeedData::SQLSetCursorNameW(void*, int16_t)
{
    LogEntry(STATE_CLASS, "SQLSetCursorNameW");
    RaiseFunctionSequenceError();
}

TransitionResult StatementStateNeedData::SQLSetPos(uint64_t, uint16_t, uint16_t)
{
    LogEntry(STATE_CLASS, "SQLSetPos");
    RaiseFunctionSequenceError();
}

TransitionResult StatementStateNeedData::ExecuteCatalogFunction(CatalogFunctionId, const std::vector<Support::Variant>&)
{
    LogEntry(STATE_CLASS, "ExecuteCatalogFunction");
    RaiseFunctionSequenceError();
}

} // namespace ODBC
} // namespace Tavro
