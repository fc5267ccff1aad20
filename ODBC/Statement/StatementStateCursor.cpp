#include "ODBC/StatementStateCursor.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIExceptionUtilities.h"
#include "DSI/IConnection.h"
#include "DSI/IResult.h"
#include "DSI/IStatement.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/Attributes.h"
#include "ODBC/Connection.h"
#include "ODBC/DescriptorHeader.h"
#include "ODBC/ImplRowDescriptor.h"
#include "ODBC/Environment.h"
#include "ODBC/EnvironmentAttributes.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/QueryManager.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementAttributes.h"
#include "ODBC/StatementState1.h"
#include "ODBC/StatementState3.h"
#include "ODBC/StatementState4.h"
#include "ODBC/StatementState5.h"
#include "ODBC/StatementState8.h"
#include "Support/AttributeData.h"
#include "Support/DMCharacteristics.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

using Support::AutoPtr;
using Support::ErrorException;
using Support::tavro_wstring;

namespace {

const char* const STATE_CLASS = "StatementStateCursor";

// unixODBC and iODBC both take SQLCancel with nothing running on an open
// cursor as SQLFreeStmt(SQL_CLOSE), whatever the application's ODBC version:
// their own state of the statement goes back to allocated or prepared, and
// they refuse a fetch or SQLCloseCursor after it. Under them the driver
// closes its cursor too, so that the application's next call (an execute)
// meets the same state on both sides.
bool DriverManagerClosesOnIdleCancel()
{
    using DMSingleton = Support::SingletonWrapperT<Support::DMCharacteristics>;
    if (!DMSingleton::HasInstance())
    {
        return false;
    }
    const std::string& name = DMSingleton::GetInstance()->GetDriverManagerName();
    return (Support::UNIXODBC_NAME == name) || (Support::IODBC_NAME == name);
}

} // namespace

StatementStateCursor::StatementStateCursor(Statement* in_statement) : StatementState(in_statement), m_canGetData(true)
{
}

bool StatementStateCursor::HasCursor() const
{
    return true;
}

AutoPtr<StatementState> StatementStateCursor::SQLCancel()
{
    LogEntry(STATE_CLASS, "SQLCancel");
    if (m_statement->IsInCancelableFunction())
    {
        return StatementState::SQLCancel();
    }
    Environment* environment = m_statement->GetParentConnection()->GetParentEnvironment();
    TAVRO_ASSERT(environment);
    const Support::AttributeData* version = environment->GetAttributes()->GetAttribute(SQL_ATTR_ODBC_VERSION);
    TAVRO_ASSERT(version);
    if (SQL_OV_ODBC2 != version->GetInt32Value())
    {
        // Without such a driver manager ODBC 3 leaves the cursor open.
        return AutoPtr<StatementState>(DriverManagerClosesOnIdleCancel() ? CloseCursorState() : nullptr);
    }
    m_statement->GetDiagManager().PostWarning(Support::DIAG_CANCEL_TREATED_AS_CLOSE, Support::ODBC_ERROR,
                                              tavro_wstring(L"CancelTreatedAsCloseWarn"), -1, -1);
    return AutoPtr<StatementState>(CloseCursorState());
}

AutoPtr<StatementState> StatementStateCursor::SQLCloseCursor()
{
    LogEntry(STATE_CLASS, "SQLCloseCursor");
    return AutoPtr<StatementState>(CloseCursorState());
}

TransitionResult StatementStateCursor::SQLColAttributeW(uint16_t in_column, uint16_t in_field,
                                                        void* out_characterAttribute, int16_t in_bufferLength,
                                                        int16_t* out_stringLength, int64_t* out_numericAttribute)
{
    LogEntry(STATE_CLASS, "SQLColAttributeW");
    return DoColAttributeAllFields(in_column, in_field, out_characterAttribute, in_bufferLength, out_stringLength,
                                   out_numericAttribute);
}

// An executed statement keeps its prepared markers: applications that bind by
// the described types (ruby-odbc does, before every execution) ask again after
// a run, as the ODBC state table allows.
void StatementStateCursor::SQLDescribeParam(uint16_t in_number, int16_t* out_dataType, uint64_t* out_parameterSize,
                                            int16_t* out_decimalDigits, int16_t* out_nullable)
{
    LogEntry(STATE_CLASS, "SQLDescribeParam");
    DoDescribeParam(in_number, out_dataType, out_parameterSize, out_decimalDigits, out_nullable);
}

TransitionResult StatementStateCursor::EndTransaction(int16_t in_completionType, bool in_keepExecutedState)
{
    LogEntry(STATE_CLASS, "EndTransaction");
    const uint16_t behaviour = GetCursorBehaviour(in_completionType);
    if ((SQL_CB_DELETE == behaviour) || (SQL_CB_CLOSE == behaviour))
    {
        CloseQueryCursor();
    }
    if (SQL_CB_DELETE == behaviour)
    {
        return MoveTo(new (*m_statement) StatementState1(m_statement), SQL_SUCCESS);
    }
    if (SQL_CB_CLOSE == behaviour)
    {
        if (in_keepExecutedState)
        {
            return MoveTo(new (*m_statement) StatementState4(m_statement), SQL_SUCCESS);
        }
        return MoveTo(m_statement->GetPreparedBySQLPrepare()
                          ? static_cast<StatementState*>(new (*m_statement) StatementState3(m_statement))
                          : new (*m_statement) StatementState1(m_statement),
                      SQL_SUCCESS);
    }
    return Stay(SQL_SUCCESS);
}

namespace {

/// A new query on a statement with an open cursor is taken only where the
/// data source allows the cursor to be abandoned.
void CheckCursorAbandonmentAllowed(Statement& in_statement)
{
    const Support::AttributeData* allowed =
        in_statement.GetParentConnection()->GetDSIConnection()->GetProperty(DSI::DSI_CONN_ALLOW_CURSOR_ABANDONMENT);
    if ((nullptr == allowed) || (1 != allowed->GetUInt32Value()))
    {
        RaiseInvalidCursorState(CursorStateCause::CURSOR_OPEN);
    }
}

/// Inside a catch block: the abandoned cursor's query is given up and the
/// failure posted; S1 with SQL_ERROR.
TransitionResult GiveUpAbandonedQuery(Statement& in_statement, const char* in_function)
{
    Support::Impl::LogAndSwallowCurrentException(in_statement.GetLog(), "Tavro::ODBC", STATE_CLASS, in_function,
                                                 __FILE__, __LINE__);
    in_statement.ReplaceQueryManager(nullptr);
    ErrorException error = ErrorException::GetCurrentExceptionAsErrorException(Support::ODBC_ERROR);
    in_statement.GetDiagManager().PostError(error);
    return TransitionResult{AutoPtr<StatementState>(new (in_statement) StatementState1(&in_statement)), SQL_ERROR};
}

} // namespace

TransitionResult StatementStateCursor::SQLExecDirectW(void* in_text, int32_t in_length)
{
    LogEntry(STATE_CLASS, "SQLExecDirectW");
    CheckCursorAbandonmentAllowed(*m_statement);
    int16_t code = SQL_SUCCESS;
    try
    {
        code = DoExecDirect(in_text, in_length);
    }
    catch (...)
    {
        return GiveUpAbandonedQuery(*m_statement, "SQLExecDirectW");
    }
    if (SQL_ERROR == code)
    {
        return MoveTo(new (*m_statement) StatementState1(m_statement), SQL_ERROR);
    }
    if (SQL_NEED_DATA == code)
    {
        return MoveTo(new (*m_statement) StatementState8(m_statement, NEED_DATA_SOURCE_EXEC_DIRECT), SQL_NEED_DATA);
    }
    return MoveTo(HasResultSet() ? static_cast<StatementState*>(new (*m_statement) StatementState5(m_statement))
                                 : new (*m_statement) StatementState4(m_statement),
                  code);
}

TransitionResult StatementStateCursor::SQLExecute()
{
    LogEntry(STATE_CLASS, "SQLExecute");
    if (!m_statement->GetPreparedBySQLPrepare())
    {
        RaiseFunctionSequenceError();
    }
    CheckCursorAbandonmentAllowed(*m_statement);
    try
    {
        const int16_t code = DoExecute();
        switch (code)
        {
        case SQL_SUCCESS:
        case SQL_SUCCESS_WITH_INFO:
            return MoveTo(HasResultSet() ? static_cast<StatementState*>(new (*m_statement) StatementState5(m_statement))
                                         : new (*m_statement) StatementState4(m_statement),
                          code);
        case SQL_NO_DATA:
            return MoveTo(new (*m_statement) StatementState4(m_statement), code);
        case SQL_NEED_DATA:
            return MoveTo(new (*m_statement) StatementState8(m_statement, NEED_DATA_SOURCE_EXECUTE), code);
        case SQL_ERROR:
            return MoveTo(new (*m_statement) StatementState1(m_statement), code);
        default:
            AbortUnexpectedResult(code);
        }
    }
    catch (...)
    {
        return GiveUpAbandonedQuery(*m_statement, "SQLExecute");
    }
}

AutoPtr<StatementState> StatementStateCursor::SQLFreeStmt(uint16_t in_option)
{
    LogEntry(STATE_CLASS, "SQLFreeStmt");
    if (SQL_CLOSE == in_option)
    {
        return AutoPtr<StatementState>(CloseCursorState());
    }
    return StatementState::SQLFreeStmt(in_option);
}

TransitionResult StatementStateCursor::SQLGetData(uint16_t in_column, int16_t in_targetType, void* out_target,
                                                  int64_t in_bufferLength, int64_t* out_indicator)
{
    LogEntry(STATE_CLASS, "SQLGetData");
    if (!m_canGetData)
    {
        RaiseInvalidCursorState(CursorStateCause::NO_CURRENT_ROW);
    }
    // The end of the data and the transfer's errors arrive as exceptions.
    RequireQueryManager().GetData(in_column, in_targetType, out_target, in_bufferLength, out_indicator);
    return Stay(SQL_SUCCESS);
}

void StatementStateCursor::SQLGetStmtAttrW(int32_t in_attribute, void* out_value, int32_t in_bufferLength,
                                           int32_t* out_stringLength)
{
    LogEntry(STATE_CLASS, "SQLGetStmtAttrW");
    if (SQL_ATTR_ROW_NUMBER != in_attribute)
    {
        StatementState::SQLGetStmtAttrW(in_attribute, out_value, in_bufferLength, out_stringLength);
        return;
    }
    AutoPtr<Support::AttributeData> row =
        Support::AttributeData::MakeNewUIntNativeAttributeData(RequireQueryManager().GetCursorRow());
    Attributes::ExtractAttrData(&m_statement->GetDiagManager(), *row, in_bufferLength, out_value, out_stringLength);
}

TransitionResult StatementStateCursor::SQLMoreResults()
{
    LogEntry(STATE_CLASS, "SQLMoreResults");
    if (!m_statement->GetParentConnection()->BeginTransaction(m_statement))
    {
        return Stay(SQL_ERROR);
    }
    DSI::IResult* result = MoveToNextResult();
    if (nullptr == result)
    {
        return MoveTo(m_statement->GetPreparedBySQLPrepare()
                          ? static_cast<StatementState*>(new (*m_statement) StatementState3(m_statement))
                          : new (*m_statement) StatementState1(m_statement),
                      SQL_NO_DATA);
    }
    switch (result->GetResultType())
    {
    case DSI::RESULT_SET:
        return MoveTo(new (*m_statement) StatementState5(m_statement), SQL_SUCCESS);
    case DSI::ROW_COUNT:
        return MoveTo(new (*m_statement) StatementState4(m_statement), SQL_SUCCESS);
    default:
        TAVROTHROW(ODBCInternalException(tavro_wstring(L"InvalidStmtResultType")));
    }
}

TransitionResult StatementStateCursor::SQLPrepareW(void* in_text, int32_t in_length)
{
    LogEntry(STATE_CLASS, "SQLPrepareW");
    CheckCursorAbandonmentAllowed(*m_statement);
    TransitionResult prepared;
    try
    {
        prepared = StatementState::SQLPrepareW(in_text, in_length);
    }
    catch (...)
    {
        return GiveUpAbandonedQuery(*m_statement, "SQLPrepareW");
    }
    if (SQL_ERROR == prepared.m_returnCode)
    {
        return Stay(SQL_ERROR);
    }
    return MoveTo(MakeNewPreparedState(), prepared.m_returnCode);
}

void StatementStateCursor::SQLSetCursorNameW(void*, int16_t)
{
    LogEntry(STATE_CLASS, "SQLSetCursorNameW");
    RaiseInvalidCursorState(CursorStateCause::CURSOR_OPEN);
}

TransitionResult StatementStateCursor::SQLSetPos(uint64_t, uint16_t, uint16_t)
{
    LogEntry(STATE_CLASS, "SQLSetPos");
    const Support::AttributeData* cursorType = m_statement->GetAttributes()->GetAttribute(SQL_ATTR_CURSOR_TYPE);
    if ((nullptr == cursorType) || (SQL_CURSOR_FORWARD_ONLY != cursorType->GetUIntNativeValue()))
    {
        TAVROTHROW(ODBCInternalException(tavro_wstring(L"InvalidCursorType")));
    }
    // Forward-only cursors have no positioned operations.
    QueryManager* queryManager = m_statement->GetQueryManager();
    const bool isOnRow = (nullptr != queryManager) && queryManager->IsCursorOnValidRow();
    TAVROTHROW(ErrorException(Support::DIAG_INVALID_CURSOR_POS, Support::ODBC_ERROR,
                              tavro_wstring(isOnRow ? L"InvalidForwardSetPosOper" : L"InvalidCursorPos")));
}

void StatementStateCursor::SQLSetStmtAttrW(int32_t in_attribute, void* in_value, int32_t in_length)
{
    LogEntry(STATE_CLASS, "SQLSetStmtAttrW");
    if (Statement::IsSpecialAttrToSetOnStmt(in_attribute))
    {
        RaiseInvalidCursorState(CursorStateCause::CURSOR_OPEN);
    }
    StatementState::SQLSetStmtAttrW(in_attribute, in_value, in_length);
}

TransitionResult StatementStateCursor::ExecuteCatalogFunction(CatalogFunctionId in_function,
                                                              const std::vector<Support::Variant>& in_arguments)
{
    LogEntry(STATE_CLASS, "ExecuteCatalogFunction");
    CheckCursorAbandonmentAllowed(*m_statement);
    try
    {
        DoExecuteCatalogFunction(in_function, in_arguments);
    }
    catch (...)
    {
        return GiveUpAbandonedQuery(*m_statement, "ExecuteCatalogFunction");
    }
    return MoveTo(new (*m_statement) StatementState5(m_statement), SQL_SUCCESS);
}

StatementState* StatementStateCursor::CloseCursorState()
{
    QueryManager* queryManager = m_statement->GetQueryManager();
    if (nullptr != queryManager)
    {
        queryManager->CloseCursor();
        queryManager->NotifyDoneWithResults();
    }
    if (m_statement->GetPreparedBySQLPrepare())
    {
        m_statement->GetAttributes()->RevertToSavedSettings();
        return new (*m_statement) StatementState3(m_statement);
    }
    m_statement->ReplaceQueryManager(nullptr);
    m_statement->GetAttributes()->RevertToSavedSettings();
    return new (*m_statement) StatementState1(m_statement);
}

namespace {

/// The ARD's lock for a fetch, or null: the statement's own descriptors
/// share its lock, which the statement's frame holds around every state call.
HandleLock* ArdLockToTake(AppDescriptor& in_ard, Statement& in_statement)
{
    HandleLock& lock = in_ard.GetCriticalSection();
    return (&lock == &in_statement.GetCriticalSection()) ? nullptr : &lock;
}

} // namespace

int16_t StatementStateCursor::DoFetchScroll(int16_t in_orientation, int64_t in_offset)
{
    m_canGetData = false;
    QueryManager* queryManager = m_statement->GetQueryManager();
    TAVRO_ASSERT(queryManager);
    AppDescriptor& ard = *m_statement->GetARD();
    const DescriptorHeader& ird = m_statement->GetIRD()->GetHeader();
    int16_t code = SQL_SUCCESS;
    {
        OptionalHandleLockHolder lock(ArdLockToTake(ard, *m_statement));
        code = queryManager->FetchRowset(in_orientation, in_offset, ard.GetHeader().GetArraySize(),
                                         static_cast<uint16_t*>(ird.GetArrayStatusPtr()),
                                         static_cast<uint64_t*>(ird.GetRowsProcessedPtr()));
    }
    m_canGetData = (SQL_SUCCESS == code) || (SQL_SUCCESS_WITH_INFO == code);
    return code;
}

int16_t StatementStateCursor::DoExtendedFetch(uint16_t in_orientation, int64_t in_offset, uint64_t* out_rowCount,
                                              uint16_t* out_rowStatus)
{
    m_canGetData = false;
    QueryManager& queryManager = RequireQueryManager();
    // The ODBC 2 rowset size, with the application's own status array.
    const uint64_t rowsetSize = m_statement->GetStatementAttribute(SQL_ROWSET_SIZE);
    AppDescriptor& ard = *m_statement->GetARD();
    uint64_t rowsFetched = 0;
    int16_t code = SQL_SUCCESS;
    {
        OptionalHandleLockHolder lock(ArdLockToTake(ard, *m_statement));
        code = queryManager.FetchRowset(static_cast<int16_t>(in_orientation), in_offset, rowsetSize, out_rowStatus,
                                        &rowsFetched);
    }
    if (nullptr != out_rowCount)
    {
        *out_rowCount = rowsFetched;
    }
    m_canGetData = (SQL_SUCCESS == code) || (SQL_SUCCESS_WITH_INFO == code);
    return code;
}

QueryManager& StatementStateCursor::RequireQueryManager() const
{
    QueryManager* queryManager = m_statement->GetQueryManager();
    if (nullptr == queryManager)
    {
        TAVROTHROW(ODBCInternalException(tavro_wstring(L"InvalidQueryMgr")));
    }
    return *queryManager;
}

void StatementStateCursor::CloseQueryCursor()
{
    QueryManager* queryManager = m_statement->GetQueryManager();
    if (nullptr != queryManager)
    {
        queryManager->CloseCursor();
    }
}

int16_t StatementStateCursor::CheckFetchResult(int16_t in_returnCode)
{
    if ((SQL_SUCCESS != in_returnCode) && (SQL_SUCCESS_WITH_INFO != in_returnCode) && (SQL_NO_DATA != in_returnCode) &&
        (SQL_ERROR != in_returnCode))
    {
        AbortUnexpectedResult(in_returnCode);
    }
    return in_returnCode;
}

} // namespace ODBC
} // namespace Tavro
