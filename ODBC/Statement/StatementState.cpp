#include "ODBC/StatementState.h"

#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "DSI/ODBCSemantics.h"
#include "DSI/IConnection.h"
#include "ODBC/Driver.h"
#include "ODBC/AppDescriptorRecord.h"
#include "ODBC/ImplParamDescriptorRecord.h"
#include "ODBC/ImplParamDescriptor.h"
#include "DSI/DSIExceptionUtilities.h"
#include "DSI/IResult.h"
#include "DSI/IStatement.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/Connection.h"
#include "ODBC/FunctionEntrance.h"
#include "ODBC/ImplRowDescriptor.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/QueryManager.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementAttributes.h"
#include "ODBC/StatementStateRoom.h"
#include "ODBC/StatementTextCheck.h"
#include "ODBC/StatementState1.h"
#include "ODBC/StatementState2.h"
#include "ODBC/StatementState3.h"
#include "ODBC/StatementState4.h"
#include "ODBC/StatementState5.h"
#include "ODBC/StatementState8.h"
#include "ODBC/TavroWStringHelper.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/NumberConverter.h"
#include "Support/Platform.h"
#include "Support/Tavro.h"
#include "Support/ICU/IODBCStringConverter.h"
#include "Tools/trace.h"

#include <sqlext.h>

#include <cstdint>
#include <limits>

namespace Tavro {
namespace ODBC {

using Support::AutoPtr;
using Support::ErrorException;
using Support::tavro_wstring;

namespace {

const char* const STATE_CLASS = "StatementState";

[[noreturn]] void RaiseBindError(Support::DiagState in_state, const wchar_t* in_key)
{
    TAVROTHROW(ErrorException(in_state, Support::ODBC_ERROR, tavro_wstring(in_key)));
}

/// The largest precision a descriptor record holds.
constexpr uint64_t MAX_PRECISION = 32767;

/// The checks of SQLBindParameter's arguments, before any record changes.
void CheckParameterBinding(DSI::IConnection& in_connection, int16_t in_ioType, int16_t in_valueType,
                           int16_t in_parameterType, uint64_t in_columnSize, const void* in_value,
                           int64_t in_bufferLength)
{
    const Support::TypeConversionInfo& types = *in_connection.GetTypeConversionInfo();
    if (!types.IsSupportedCType(in_valueType))
    {
        RaiseBindError(Support::DIAG_INVALID_APP_BUFFER_TYPE, L"SqlCTypeNotSupported");
    }
    if (!types.IsSupportedSQLType(in_parameterType))
    {
        RaiseBindError(Support::DIAG_INVALID_SQL_DATA_TYPE, L"SqlTypeNotSupported");
    }
    if (!types.CanConvertCToSql(in_valueType, in_parameterType))
    {
        RaiseBindError(Support::DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION, L"DataConvNotSupported");
    }
    if ((SQL_PARAM_OUTPUT == in_ioType) && (nullptr == in_value) &&
        ((SQL_C_CHAR == in_valueType) || (SQL_C_BINARY == in_valueType)) && (in_bufferLength > 0))
    {
        RaiseBindError(Support::DIAG_INVALID_NULL_PTR, L"InvalidArgumentValue");
    }
    // A numeric parameter's column size becomes its precision: one that does
    // not fit would be cut to another number.
    const Support::SqlDataTypeUtilities& utilities = *in_connection.GetSqlDataTypeUtilities();
    const bool sizeIsPrecision =
        !utilities.IsCharacterOrBinaryType(in_parameterType) &&
        (utilities.IsExactNumericType(in_parameterType) ||
         (!utilities.IsIntegerType(in_parameterType) && utilities.IsApproximateNumericType(in_parameterType)));
    if (sizeIsPrecision && (in_columnSize > MAX_PRECISION))
    {
        RaiseBindError(Support::DIAG_INVALID_PRECISION_OR_SCALE, L"InvalidPrecisionValue");
    }
}


} // namespace

void RaiseFunctionSequenceError()
{
    TAVROTHROW(ErrorException(Support::DIAG_FUNC_SQNCE_ERR, Support::ODBC_ERROR, tavro_wstring(L"FuncSeqErr")));
}

void RaiseInvalidCursorState(CursorStateCause in_cause)
{
    const wchar_t* key = L"InvalidCursorState";
    if (CursorStateCause::CURSOR_OPEN == in_cause)
    {
        key = L"InvalidCursorStateOpen";
    }
    else if (CursorStateCause::NO_CURRENT_ROW == in_cause)
    {
        key = L"InvalidCursorStateNoRow";
    }
    TAVROTHROW(ErrorException(Support::DIAG_INVALID_CURSOR_STATE, Support::ODBC_ERROR, tavro_wstring(key)));
}

bool StatementState::IsIntervalWithSeconds(int16_t in_sqlType)
{
    return (SQL_INTERVAL_SECOND == in_sqlType) || (SQL_INTERVAL_DAY_TO_SECOND == in_sqlType) ||
           (SQL_INTERVAL_HOUR_TO_SECOND == in_sqlType) || (SQL_INTERVAL_MINUTE_TO_SECOND == in_sqlType);
}

StatementState::StatementState(Statement* in_statement) : m_statement(in_statement) {}

StatementState::~StatementState() = default;

void* StatementState::operator new(std::size_t in_size, Statement& in_statement)
{
    return in_statement.GetStateRoom().Allocate(in_size);
}

void* StatementState::operator new(std::size_t in_size)
{
    return StatementStateRoom::AllocateOnHeap(in_size);
}

void StatementState::operator delete(void* in_block) noexcept
{
    StatementStateRoom::Free(in_block);
}

void StatementState::operator delete(void* in_block, Statement&) noexcept
{
    StatementStateRoom::Free(in_block);
}

TransitionResult StatementState::MoveTo(StatementState* in_nextState, int16_t in_returnCode)
{
    return TransitionResult{AutoPtr<StatementState>(in_nextState), in_returnCode};
}

void StatementState::LogEntry(const char* in_className, const char* in_function) const
{
    // The frame around the call found neither the trace nor the log on.
    if (m_statement->IsEntryQuiet())
    {
        return;
    }
    if (tavro_trace_on())
    {
        tavro_trace(4, in_function, __FILE__, __LINE__, "Entering function");
    }
    LogFunctionEntrance(m_statement->GetLog(), in_className, in_function);
}

bool StatementState::HasResultSet() const
{
    QueryManager* queryManager = m_statement->GetQueryManager();
    DSI::IResult* result = (nullptr == queryManager) ? nullptr : queryManager->GetCurrentResult();
    return (nullptr != result) && (DSI::RESULT_SET == result->GetResultType());
}

StatementState* StatementState::MakeNewPreparedState() const
{
    QueryManager* queryManager = m_statement->GetQueryManager();
    if ((nullptr != queryManager) && (nullptr != queryManager->GetPrepareMetadata()))
    {
        return new (*m_statement) StatementState3(m_statement);
    }
    return new (*m_statement) StatementState2(m_statement);
}

void StatementState::LogCurrentException(const char* in_className, const char* in_function) const noexcept
{
    Support::Impl::LogAndSwallowCurrentException(m_statement->GetLog(), "Tavro::ODBC", in_className, in_function,
                                                 __FILE__, __LINE__);
}

TransitionResult StatementState::FailToState1(const char* in_className, const char* in_function)
{
    m_statement->ReportCurrentException(in_className, in_function);
    return MoveTo(new (*m_statement) StatementState1(m_statement), SQL_ERROR);
}

TransitionResult StatementState::ExecDirectOrGiveUp(const char* in_className, void* in_text, int32_t in_length)
{
    int16_t code = SQL_SUCCESS;
    try
    {
        code = DoExecDirect(in_text, in_length);
    }
    catch (...)
    {
        return FailToState1(in_className, "SQLExecDirectW");
    }
    try
    {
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
    catch (...)
    {
        LogCurrentException(in_className, "SQLExecDirectW");
        m_statement->ReplaceQueryManager(nullptr);
        throw;
    }
}

TransitionResult StatementState::CatalogFunctionOrGiveUp(const char* in_className, CatalogFunctionId in_function,
                                                         const std::vector<Support::Variant>& in_arguments)
{
    try
    {
        DoExecuteCatalogFunction(in_function, in_arguments);
    }
    catch (...)
    {
        return FailToState1(in_className, "ExecuteCatalogFunction");
    }
    return MoveTo(new (*m_statement) StatementState5(m_statement), SQL_SUCCESS);
}

void StatementState::PopulateIRD(DSI::IResult* in_result)
{
    m_statement->GetIRD()->PopulateRecords((nullptr == in_result) ? nullptr : in_result->GetSelectColumns());
}

DSI::IResult* StatementState::MoveToNextResult()
{
    QueryManager* queryManager = m_statement->GetQueryManager();
    if (nullptr == queryManager)
    {
        TAVROTHROW(ODBCInternalException(tavro_wstring(L"InvalidQueryMgr")));
    }
    if (!queryManager->MoveToNextResult())
    {
        m_statement->GetDiagManager().OnNoResult();
        return nullptr;
    }
    DSI::IResult* result = queryManager->GetCurrentResult();
    if (nullptr == result)
    {
        TAVROTHROW(ODBCInternalException(tavro_wstring(L"InvalidStmtResultType")));
    }
    PopulateIRD(result);
    m_statement->GetDiagManager().OnNewResult(*result);
    return result;
}

uint16_t StatementState::GetCursorBehaviour(int16_t in_completionType) const
{
    uint16_t infoType = 0;
    if (SQL_COMMIT == in_completionType)
    {
        infoType = SQL_CURSOR_COMMIT_BEHAVIOR;
    }
    else if (SQL_ROLLBACK == in_completionType)
    {
        infoType = SQL_CURSOR_ROLLBACK_BEHAVIOR;
    }
    else
    {
        TAVROTHROW(
            ErrorException(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR, tavro_wstring(L"InvalidTransType")));
    }
    const Support::AttributeData* behaviour = m_statement->GetParentConnection()->GetInfo(infoType);
    // A data source that does not say closes cursors, as most do.
    return (nullptr == behaviour) ? static_cast<uint16_t>(SQL_CB_CLOSE) : behaviour->GetUInt16Value();
}

void StatementState::AbortUnexpectedResult(int16_t in_returnCode)
{
    Support::tavro_abort(__func__, __FILE__, __LINE__, "Unexpected result %d", static_cast<int>(in_returnCode));
}

bool StatementState::IsNeedDataState() const
{
    return false;
}

bool StatementState::HasCursor() const
{
    return false;
}

void StatementState::SQLBindCol(uint16_t in_column, int16_t in_targetType, void* in_target, int64_t in_bufferLength,
                                int64_t* in_indicator)
{
    LogEntry(STATE_CLASS, "SQLBindCol");
    if (0 == in_column)
    {
        TAVROTHROW(ErrorException(Support::DIAG_OPTL_FEAT_NOT_IMPLD, Support::ODBC_ERROR,
                                  tavro_wstring(L"BookmarkColumnNotSupported")));
    }
    Connection& connection = *m_statement->GetParentConnection();
    // Unbinding does not look at the type.
    if ((nullptr != in_target) &&
        !connection.GetDSIConnection()->GetTypeConversionInfo()->IsSupportedCType(in_targetType))
    {
        TAVROTHROW(ErrorException(Support::DIAG_OPTL_FEAT_NOT_IMPLD, Support::ODBC_ERROR,
                                  tavro_wstring(L"SqlCTypeNotSupported")));
    }
    AppDescriptor* ard = m_statement->GetARD();
    try
    {
        const Support::AttributeData* maxColumns = connection.GetInfo(SQL_MAX_COLUMNS_IN_SELECT);
        const uint16_t limit = (nullptr == maxColumns) ? 0 : maxColumns->GetUInt16Value();
        if ((0 != limit) && (in_column > limit))
        {
            TAVROTHROW(ErrorException(Support::DIAG_INVALID_DSCPTR_INDEX, Support::ODBC_ERROR,
                                      tavro_wstring(L"InvalidDescIndex")));
        }
        if (nullptr != in_target)
        {
            // One length/indicator buffer serves as both.
            ard->SqlBindCol(in_column, in_targetType, in_bufferLength, in_target, in_indicator, in_indicator);
        }
        else
        {
            ard->DropRecord(in_column);
        }
    }
    catch (...)
    {
        // A failed bind never leaves a half-bound column.
        LogCurrentException(STATE_CLASS, "SQLBindCol");
        ard->DropRecord(in_column);
        throw;
    }
}

void StatementState::SQLBindParameter(uint16_t in_number, int16_t in_ioType, int16_t in_valueType,
                                      int16_t in_parameterType, uint64_t in_columnSize, int16_t in_decimalDigits,
                                      void* in_value, int64_t in_bufferLength, int64_t* in_indicator)
{
    LogEntry(STATE_CLASS, "SQLBindParameter");
    DSI::ODBCSemantics* semantics = Driver::GetDriver()->GetSemantics();
    TAVRO_ASSERT(semantics);
    DSI::IStatement& dsiStatement = *m_statement->GetDSIStatement();
    semantics->SqlBindParameterPreHook(dsiStatement, in_number, in_ioType, in_valueType, in_parameterType,
                                       in_columnSize, in_decimalDigits, in_value, in_bufferLength, in_indicator);
    DSI::IConnection& connection = *m_statement->GetParentConnection()->GetDSIConnection();
    CheckParameterBinding(connection, in_ioType, in_valueType, in_parameterType, in_columnSize, in_value,
                          in_bufferLength);

    AppDescriptor& apd = *m_statement->GetAPD();
    ImplParamDescriptor& ipd = *m_statement->GetIPD();
    HandleLockHolder apdLock(apd.GetCriticalSection());
    HandleLockHolder ipdLock(ipd.GetCriticalSection());
    const int16_t apdCount = apd.GetHeader().GetCount();
    const int16_t ipdCount = ipd.GetHeader().GetCount();
    try
    {
        apd.SetField(in_number, SQL_DESC_OCTET_LENGTH_PTR, in_indicator, SQL_IS_POINTER);
        apd.SetField(in_number, SQL_DESC_INDICATOR_PTR, in_indicator, SQL_IS_POINTER);
        int16_t valueType = in_valueType;
        apd.SetField(in_number, SQL_DESC_CONCISE_TYPE, &valueType, SQL_IS_SMALLINT);
        int64_t bufferLength = in_bufferLength;
        apd.SetField(in_number, SQL_DESC_OCTET_LENGTH, &bufferLength, SQL_IS_INTEGER);
        int16_t parameterType = in_parameterType;
        ipd.SetField(in_number, SQL_DESC_CONCISE_TYPE, &parameterType, SQL_IS_SMALLINT);
        int16_t ioType = in_ioType;
        ipd.SetField(in_number, SQL_DESC_PARAMETER_TYPE, &ioType, SQL_IS_SMALLINT);
        SetParameterSize(apd, ipd, in_number, in_ioType, in_parameterType, in_columnSize, in_decimalDigits);
        apd.SetField(in_number, SQL_DESC_DATA_PTR, in_value, SQL_IS_POINTER);
        ImplParamDescriptorRecord& ipdRecord = *ipd.GetExistingRecord(in_number);
        semantics->SqlBindParameterPostHook(
            dsiStatement, in_number, static_cast<DSI::DSIParameterType>(ipdRecord.GetParameterType()), in_valueType,
            in_parameterType, in_columnSize, in_decimalDigits, nullptr == in_value, in_bufferLength,
            *ipdRecord.GetMetadata(), *apd.GetBoundRecord(in_number)->GetMetadata());
    }
    catch (...)
    {
        // Records this call made go again; fields set on existing ones stay.
        LogCurrentException(STATE_CLASS, "SQLBindParameter");
        if (apd.GetHeader().GetCount() != apdCount)
        {
            apd.DropRecord(in_number);
        }
        if (ipd.GetHeader().GetCount() != ipdCount)
        {
            ipd.DropRecord(in_number);
        }
        throw;
    }
}

void StatementState::SetParameterSize(AppDescriptor& io_apd, ImplParamDescriptor& io_ipd, uint16_t in_number,
                                      int16_t in_ioType, int16_t in_parameterType, uint64_t in_columnSize,
                                      int16_t in_decimalDigits)
{
    const Support::SqlDataTypeUtilities& utilities =
        *m_statement->GetParentConnection()->GetDSIConnection()->GetSqlDataTypeUtilities();
    if (utilities.IsCharacterOrBinaryType(in_parameterType))
    {
        uint64_t length = in_columnSize;
        io_ipd.SetField(in_number, SQL_DESC_LENGTH, &length, SQL_IS_UINTEGER);
    }
    else if (utilities.IsExactNumericType(in_parameterType))
    {
        int16_t precision = static_cast<int16_t>(in_columnSize);
        io_ipd.SetField(in_number, SQL_DESC_PRECISION, &precision, SQL_IS_SMALLINT);
        int16_t scale = in_decimalDigits;
        io_ipd.SetField(in_number, SQL_DESC_SCALE, &scale, SQL_IS_SMALLINT);
    }
    else if (utilities.IsIntegerType(in_parameterType))
    {
        bool isUnsigned = false;
        if ((SQL_PARAM_INPUT == in_ioType) &&
            m_statement->GetParentConnection()->GetDSIConnection()->GetSqlCDataTypeUtilities()->ChangeSignedness(
                *io_apd.GetBoundRecord(in_number)->GetMetadata(), *io_ipd.GetExistingRecord(in_number)->GetMetadata(),
                isUnsigned))
        {
            int16_t flag = isUnsigned ? 1 : 0;
            io_ipd.SetField(in_number, SQL_DESC_UNSIGNED, &flag, SQL_IS_SMALLINT);
        }
    }
    else if (utilities.IsApproximateNumericType(in_parameterType))
    {
        int16_t precision = static_cast<int16_t>(in_columnSize);
        io_ipd.SetField(in_number, SQL_DESC_PRECISION, &precision, SQL_IS_SMALLINT);
    }
    else if (utilities.IsTimeType(in_parameterType) || IsIntervalWithSeconds(in_parameterType))
    {
        int16_t precision = in_decimalDigits;
        io_ipd.SetField(in_number, SQL_DESC_PRECISION, &precision, SQL_IS_SMALLINT);
    }
}

AutoPtr<StatementState> StatementState::SQLCancel()
{
    LogEntry(STATE_CLASS, "SQLCancel");
    if (m_statement->IsInCancelableFunction())
    {
        m_statement->GetDSIStatement()->OnCancel();
        QueryManager* queryManager = m_statement->GetQueryManager();
        if (nullptr != queryManager)
        {
            queryManager->CancelOperation(true);
        }
    }
    return AutoPtr<StatementState>();
}

AutoPtr<StatementState> StatementState::SQLCloseCursor()
{
    LogEntry(STATE_CLASS, "SQLCloseCursor");
    RaiseInvalidCursorState();
}

void StatementState::SQLDescribeParam(uint16_t, int16_t*, uint64_t*, int16_t*, int16_t*)
{
    LogEntry(STATE_CLASS, "SQLDescribeParam");
    RaiseFunctionSequenceError();
}

TransitionResult StatementState::SQLExtendedFetch(uint16_t, int64_t, uint64_t*, uint16_t*)
{
    LogEntry(STATE_CLASS, "SQLExtendedFetch");
    RaiseFunctionSequenceError();
}

AutoPtr<StatementState> StatementState::SQLFreeStmt(uint16_t in_option)
{
    LogEntry(STATE_CLASS, "SQLFreeStmt");
    int16_t noRecords = 0;
    switch (in_option)
    {
    case SQL_CLOSE:
        break;
    case SQL_DROP:
        // The entry layer turns SQL_DROP into freeing the handle.
        Support::tavro_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s",
                             "SQLFreeStmt(SQL_DROP) should have been mapped to SQLFreeHandle by DM or CInterface");
    case SQL_UNBIND:
        m_statement->GetARD()->SetHeaderField(SQL_DESC_COUNT, &noRecords);
        break;
    case SQL_RESET_PARAMS:
        m_statement->GetAPD()->SetHeaderField(SQL_DESC_COUNT, &noRecords);
        break;
    default:
        TAVROTHROW(ErrorException(Support::DIAG_INVALID_ATTR_OPT_IDENT, Support::ODBC_ERROR,
                                  tavro_wstring(L"InvalidFreeStmtOptionIdent")));
    }
    return AutoPtr<StatementState>();
}

void StatementState::SQLGetCursorNameW(void* out_name, int16_t in_bufferLength, int16_t* out_nameLength)
{
    LogEntry(STATE_CLASS, "SQLGetCursorNameW");
    const tavro_wstring name = m_statement->GetCursorName();
    TavroWStringHelper::ExtractWStringForODBCReturnValue(name, true, out_name, in_bufferLength, out_nameLength,
                                                         &m_statement->GetDiagManager(), nullptr);
}

void StatementState::SQLGetStmtAttrW(int32_t in_attribute, void* out_value, int32_t in_bufferLength,
                                     int32_t* out_stringLength)
{
    LogEntry(STATE_CLASS, "SQLGetStmtAttrW");
    m_statement->GetAttributes()->GetAttribute(in_attribute, out_value, in_bufferLength, out_stringLength);
}

void StatementState::SQLNumParams(int16_t* out_count)
{
    LogEntry(STATE_CLASS, "SQLNumParams");
    if (nullptr != out_count)
    {
        *out_count = static_cast<int16_t>(m_statement->GetQueryManager()->GetNumParams());
    }
}

void StatementState::SQLNumResultCols(int16_t* out_count)
{
    LogEntry(STATE_CLASS, "SQLNumResultCols");
    if (nullptr == out_count)
    {
        return;
    }
    try
    {
        m_statement->GetIRD()->GetHeaderField(SQL_DESC_COUNT, out_count, nullptr);
    }
    catch (NoDataException&)
    {
        // A result without columns: the row descriptor says "no data", the
        // application is owed a count of zero.
        *out_count = 0;
    }
}

TransitionResult StatementState::SQLParamData(void**)
{
    LogEntry(STATE_CLASS, "SQLParamData");
    RaiseFunctionSequenceError();
}

TransitionResult StatementState::SQLPrepareW(void* in_text, int32_t in_length)
{
    LogEntry(STATE_CLASS, "SQLPrepareW");
    if (!m_statement->GetParentConnection()->BeginTransaction(m_statement))
    {
        return Stay(SQL_ERROR);
    }
    // The application's mistakes are refused while the previous query is
    // still in place, so that a prepared statement stays usable after them.
    const int32_t length = CheckQueryText(in_text, in_length);
    m_statement->ReplaceQueryManager(nullptr);
    AutoPtr<QueryManager> manager(InternalPrepare(in_text, length, false));
    m_statement->ReplaceQueryManager(manager.Detach());
    m_statement->SetPreparedBySQLPrepare(true);
    return Stay(SQL_SUCCESS);
}

int32_t StatementState::CheckQueryText(const void* in_text, int32_t in_length)
{
    if (nullptr == in_text)
    {
        TAVROTHROW(
            ErrorException(Support::DIAG_INVALID_NULL_PTR, Support::ODBC_ERROR, tavro_wstring(L"InvalidNullPtr")));
    }
    if ((in_length <= 0) && (SQL_NTS != in_length))
    {
        TAVROTHROW(ErrorException(Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH, Support::ODBC_ERROR,
                                  tavro_wstring(L"InvalidStrOrBuffLen")));
    }
    return StatementTextLength(in_text, in_length);
}

TransitionResult StatementState::SQLPutData(void*, int64_t)
{
    LogEntry(STATE_CLASS, "SQLPutData");
    RaiseFunctionSequenceError();
}

void StatementState::SQLRowCount(int64_t* out_rowCount)
{
    LogEntry(STATE_CLASS, "SQLRowCount");
    if (nullptr == out_rowCount)
    {
        return;
    }
    QueryManager* queryManager = m_statement->GetQueryManager();
    if (nullptr == queryManager)
    {
        TAVROTHROW(ODBCInternalException(tavro_wstring(L"InvalidQueryMgr")));
    }
    DSI::IResult* result = queryManager->GetCurrentResult();
    if (nullptr == result)
    {
        TAVROTHROW(ODBCInternalException(tavro_wstring(L"InvalidExecResults")));
    }
    uint64_t count = 0;
    if (!result->GetRowCount(count))
    {
        *out_rowCount = -1;
        return;
    }
    if (count <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
    {
        *out_rowCount = static_cast<int64_t>(count);
        return;
    }
    TAVRO_TRACE(1, "Rowcount returned from DSII (%llu) was truncated. Returning ROW_COUNT_UNKNOWN instead.",
                static_cast<unsigned long long>(count));
    m_statement->GetDiagManager().PostWarning(
        Support::DIAG_GENERAL_WARNING, Support::ODBC_ERROR, tavro_wstring(L"SQLRowcountTruncation"),
        std::vector<tavro_wstring>{Support::NumberConverter::ConvertUIntNativeToWString(count)}, -1, -1);
    *out_rowCount = -1;
}

void StatementState::SQLSetCursorNameW(void* in_name, int16_t in_length)
{
    LogEntry(STATE_CLASS, "SQLSetCursorNameW");
    tavro_wstring name;
    Support::Platform::s_platform->GetODBCStringConverter()->ConvertSQLWCHARCharsToWString(
        static_cast<const uint8_t*>(in_name), in_length, false, name);
    m_statement->GetParentConnection()->SetCursorNameForStatement(name, m_statement);
}

void StatementState::SQLSetStmtAttrW(int32_t in_attribute, void* in_value, int32_t in_length)
{
    LogEntry(STATE_CLASS, "SQLSetStmtAttrW");
    m_statement->GetAttributes()->SetAttribute(in_attribute, in_value, in_length);
}

TransitionResult StatementState::DoColAttributeOnlyCount(uint16_t in_field, int16_t* out_stringLength,
                                                         int64_t* out_numericAttribute)
{
    if (SQL_DESC_COUNT != in_field)
    {
        TAVROTHROW(ErrorException(Support::DIAG_INVALID_DSCPTR_FIELD_IDENT, Support::ODBC_ERROR,
                                  tavro_wstring(L"InvalidDescFieldIdent")));
    }
    if (nullptr != out_numericAttribute)
    {
        ImplRowDescriptor* ird = m_statement->GetIRD();
        HandleLockHolder lock(ird->GetCriticalSection());
        int16_t count = 0;
        try
        {
            ird->GetHeaderField(SQL_DESC_COUNT, &count, nullptr);
        }
        catch (NoDataException&)
        {
            count = 0;
        }
        *out_numericAttribute = count;
    }
    if (nullptr != out_stringLength)
    {
        *out_stringLength = 8;
    }
    return Stay(SQL_SUCCESS);
}

} // namespace ODBC
} // namespace Tavro
