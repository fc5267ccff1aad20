/*
 * Carries out ODBC connection calls according to the state a connection is in. ConnectionState
 * holds the default behaviour, and the Allocated, Connected and Statement classes replace calls
 * that their state must refuse or must precede with a transaction. The methods take what they work
 * on from the Connection passed in, which leads to the attributes, diagnostics, statements and
 * transactions, while the Driver maps handles to objects. Refusals are thrown with an ODBC
 * diagnostic state rather than returned, but a transaction that cannot begin is reported by
 * returning SQL_ERROR. Setting an attribute runs in three steps: special cases, storing, then
 * applying the stored value.
 */
#include "ODBC/ConnectionState.h"

#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "DSI/ODBCSemantics.h"
#include "ODBC/Attributes.h"
#include "ODBC/CInterfaceUtilities.h"
#include "ODBC/ClosedCalls.h"
#include "ODBC/Connection.h"
#include "ODBC/ConnectionAttributes.h"
#include "ODBC/Driver.h"
#include "ODBC/FunctionEntrance.h"
#include "ODBC/Environment.h"
#include "ODBC/EnvironmentAttributes.h"
#include "ODBC/ExplicitAppDescriptor.h"
#include "ODBC/ODBCFunctionsHelper.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementTextCheck.h"
#include "ODBC/TavroWStringHelper.h"
#include "Support/DMCharacteristics.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ILogger.h"
#include "Support/NumberCast.h"
#include "Support/NumberConverter.h"
#include "Support/Platform.h"
#include "Support/SecretRedaction.h"
#include "Support/SingletonWrapperT.h"
#include "Support/VoidPtrConverter.h"
#include "Support/ICU/IODBCStringConverter.h"
#include "Tools/trace.h"

#include <sqlext.h>

#include <cstring>

namespace Tavro {
namespace ODBC {

using Support::AttributeData;
using Support::AutoPtr;
using Support::ErrorException;
using Support::tavro_wstring;

namespace {

const char* const LOG_NAMESPACE = "Tavro::ODBC";

// Serves conditions that the calling layer should have ruled out, as opposed to Refuse, which
// reports an application's error. Being noreturn, it lets a function with a result, such as
// SQLAllocHandle, end in it without a return statement.
[[noreturn]] void RaiseInternal(const wchar_t* in_key)
{
    TAVROTHROW(ODBCInternalException(tavro_wstring(in_key)));
}

[[noreturn]] void RaiseTransactionsNotSupported()
{
    TAVROTHROW(
        ErrorException(Support::DIAG_OPTL_FEAT_NOT_IMPLD, Support::ODBC_ERROR, tavro_wstring(L"TransNotSupported")));
}

// Lengths are computed in 32 bits, but SQLGetInfo reports them in 16. A length of 40000 exceeds
// 32767, so it goes through the checked cast instead of being cut to -25536. A null out_length
// means the caller does not want the length, and nothing is converted.
void SetInfoLength(int16_t* out_length, int32_t in_length)
{
    if (nullptr != out_length)
    {
        *out_length = Support::tavro_number_cast_throw<int16_t>(in_length, __func__, __FILE__, __LINE__);
    }
}

bool IsDataDirectDriverManager()
{
    using DMSingleton = Support::SingletonWrapperT<Support::DMCharacteristics>;
    // HasInstance comes first, so that GetInstance is not called before the characteristics have
    // been set up; until then the answer is false.
    return DMSingleton::HasInstance() && (Support::DDDM_NAME == DMSingleton::GetInstance()->GetDriverManagerName());
}

/// Auto-commit off on a data source without transactions: succeeds without
/// a change (the application reads on with auto-commit) when the source is
/// read-only or the driver allows fake transactions; before a connect the
/// request is remembered unless the driver forbids that.
void HandleAutocommitOffWithoutTransactions(Connection& in_connection)
{
    // The read-only answer and the DSI connection are consulted only once the connection is open;
    // a request made earlier is decided by the driver property below.
    if (in_connection.IsConnected())
    {
        const AttributeData* readOnly = in_connection.GetInfo(SQL_DATA_SOURCE_READ_ONLY);
        if (nullptr == readOnly)
        {
            RaiseInternal(L"ObtainCheckingConnAttrFailed");
        }
        // The information value is the ODBC string "Y" or "N", not a number. With "Y" no data can
        // be changed through this source, so leaving auto-commit on loses nothing for the
        // application.
        if (tavro_wstring(L"Y") == *readOnly->GetWStringValue())
        {
            return;
        }
        if (Driver::GetDriver()->GetSemantics()->AllowFakeTransactions(*in_connection.GetDSIConnection()))
        {
            return;
        }
        // Reached on an open connection when the source is writable and the driver does not allow
        // fake transactions. Succeeding here would let the application believe that it can still
        // roll back changes that are already permanent.
        RaiseTransactionsNotSupported();
    }
    if (1 != in_connection.GetDriverPropertyAsUInt32(DSI::DSI_DRIVER_NO_DELAYED_AUTOCOMMIT_OFF))
    {
        in_connection.SetDelayedAutocommitOff(true);
    }
    RaiseTransactionsNotSupported();
}

/// Whether the default SQLSetConnectAttr stores nothing and returns.
bool IsHandledWithoutStoring(Connection& in_connection, int32_t in_attribute, void* in_value)
{
    // ODBC passes integer attributes inside the pointer argument itself, so the value is taken
    // from the pointer's bits and the pointer is not followed.
    const uint32_t low32 = Support::VoidPtrConverter::GetUInt32FromVoidPtr(in_value);
    if ((SQL_ATTR_AUTOCOMMIT == in_attribute) && (SQL_AUTOCOMMIT_OFF == low32) &&
        !in_connection.IsTransactionsSupported())
    {
        HandleAutocommitOffWithoutTransactions(in_connection);
        return true;
    }
    // The attribute came with ODBC 3.8, which the version check writes as 380. An application that
    // declared ODBC 3.0 is told that the attribute identifier is invalid, just as if the driver
    // did not know it.
    if ((SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE == in_attribute) &&
        !in_connection.GetDiagManager().IsAtLeastODBCVersion(380))
    {
        TAVROTHROW(ErrorException(Support::DIAG_INVALID_ATTR_OPT_IDENT, Support::ODBC_ERROR, OdbcErrInvalidAttrIdent,
                                  std::vector<tavro_wstring>{tavro_wstring(L"SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE")}));
    }
    // Changing the catalog under an open cursor is refused before the value is stored, so the
    // stored catalog and the one in use do not drift apart.
    if ((SQL_ATTR_CURRENT_CATALOG == in_attribute) && in_connection.HasOpenCursors())
    {
        TAVROTHROW(ErrorException(Support::DIAG_INVALID_CURSOR_STATE, Support::ODBC_ERROR,
                                  tavro_wstring(L"InvalidCursorStateSetCatalog")));
    }
    // These two attribute numbers are accepted and dropped under the one driver manager tested
    // for. Under another one the result is false, and they go on to SetAttribute like the rest.
    // The driver manager is looked up only for these two numbers.
    return ((1041 == in_attribute) || (1042 == in_attribute)) && IsDataDirectDriverManager();
}

/// What follows a stored value: auto-commit and the two asynchronous modes
/// take effect on the connection.
void ApplyStoredAttribute(Connection& in_connection, int32_t in_attribute, void* in_value)
{
    switch (in_attribute)
    {
    case SQL_ATTR_AUTOCOMMIT:
    {
        // The value is read back from the attributes instead of being taken from in_value, so the
        // connection follows what SetAttribute really kept. A missing entry right after storing is
        // an internal error.
        const AttributeData* stored = in_connection.GetAttributes()->GetAttribute(SQL_ATTR_AUTOCOMMIT);
        if (nullptr == stored)
        {
            RaiseInternal(L"ObtainCheckingConnAttrFailed");
        }
        const bool isOn = (SQL_AUTOCOMMIT_ON == stored->GetUInt32Value());
        in_connection.SetAutocommitEnabled(isOn);
        if (isOn)
        {
            // Turning auto-commit on cancels a manual-commit request made
            // before the connect: a later connect must not apply it.
            in_connection.SetDelayedAutocommitOff(false);
        }
        return;
    }
    case SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE:
        // The comparison turns the integer carried in the pointer into a flag:
        // SQL_ASYNC_DBC_ENABLE_ON switches the connection's own functions to asynchronous
        // execution, and another value switches them back. SQL_ATTR_ASYNC_ENABLE below sets the
        // mode of statements instead.
        in_connection.SetAsyncExecution(SQL_ASYNC_DBC_ENABLE_ON ==
                                        Support::VoidPtrConverter::GetUInt32FromVoidPtr(in_value));
        return;
    case SQL_ATTR_ASYNC_ENABLE:
        in_connection.SetStatementExecutionMode(SQL_ASYNC_ENABLE_ON == reinterpret_cast<uintptr_t>(in_value));
        return;
    default:
        return;
    }
}

} // namespace

ConnectionState::~ConnectionState() = default;

// Throws, so the state methods below can end in it without returning a result. in_key names a
// message, not the text itself; in_state carries the diagnostic state that goes with it.
void ConnectionState::Refuse(Support::DiagState in_state, const wchar_t* in_key)
{
    TAVROTHROW(ErrorException(in_state, Support::ODBC_ERROR, tavro_wstring(in_key)));
}

// The class and function names come from the caller, so the entry shows which state class took the
// call. An override has to pass its own class name, or the log would point to the wrong state.
void ConnectionState::LogEntry(Connection& in_connection, const char* in_class, const char* in_function)
{
    ODBC_FUNCTION_ENTRANCE(in_connection.GetLog(), in_class, in_function);
}

// Creates a statement or an explicit descriptor on an open connection. The handle is generated
// first because the constructor needs it, and out_handle is written last, so a failed allocation
// leaves the caller's variable untouched.
int16_t ConnectionState::SQLAllocHandle(Connection& in_connection, int16_t in_handleType, void* /* in_inputHandle */,
                                        void** out_handle)
{
    LogEntry(in_connection, "ConnectionState", "SQLAllocHandle");
    Driver* driver = Driver::GetDriver();
    if (SQL_HANDLE_STMT == in_handleType)
    {
        void* handle = driver->GenerateStatementHandle();
        AutoPtr<Statement> statement;
        try
        {
            // The AutoPtr owns the statement until both the driver's map and the connection know
            // it.
            statement.Attach(new Statement(handle, &in_connection));
        }
        catch (...)
        {
            // When the constructor throws, no object stands behind the generated handle. It is
            // given back here before the error travels on, or it would stay taken.
            driver->UnregisterStatement(handle);
            throw;
        }
        driver->RegisterStatement(handle, statement.Get());
        in_connection.AddStatement(statement.Get());
        // From here on the connection is responsible for the statement; SQLFreeHandle deletes it
        // through Connection::DeleteStatement. Without the Detach the AutoPtr would delete it on
        // return and leave a dangling pointer in the driver and the connection.
        statement.Detach();
        *out_handle = handle;
        return SQL_SUCCESS;
    }
    if (SQL_HANDLE_DESC == in_handleType)
    {
        void* handle = driver->GenerateDescriptorHandle();
        AutoPtr<ExplicitAppDescriptor> descriptor;
        try
        {
            descriptor.Attach(new ExplicitAppDescriptor(handle, in_connection.GetDSIConnection()->GetMessageSource(),
                                                        in_connection.GetLog(), &in_connection));
        }
        catch (...)
        {
            driver->UnregisterAppDescriptor(handle);
            throw;
        }
        // The descriptor has a diagnostics manager of its own. It takes over the connection's
        // locale and ODBC version before it is registered, so that its first error already follows
        // the same language and version rules.
        descriptor->GetDiagManager().SetLocale(in_connection.GetDiagManager().GetLocale());
        descriptor->GetDiagManager().SetODBCVersion(in_connection.GetDiagManager().GetODBCVersion());
        driver->RegisterAppDescriptor(handle, descriptor.Get());
        in_connection.AddExplicitAppDescriptor(descriptor.Get());
        descriptor.Detach();
        *out_handle = handle;
        return SQL_SUCCESS;
    }
    // Environment and connection handles are not allocated from a connection, so a type such as
    // SQL_HANDLE_DBC arriving here is an internal error.
    RaiseInternal(L"AllocNonStmtDescInConn");
}

// The driver hears of the cancel only while a cancelable function is running on the connection.
// With nothing to cancel the call still succeeds, without effect.
int16_t ConnectionState::SQLCancelHandle(Connection& in_connection)
{
    LogEntry(in_connection, "ConnectionState", "SQLCancelHandle");
    if (in_connection.IsInCancelableFunction())
    {
        in_connection.GetDSIConnection()->OnCancel();
    }
    return SQL_SUCCESS;
}

// The default has nothing to end and reports success. The real commit or rollback is in
// EndAllTransactions.
int16_t ConnectionState::SQLEndTran(Connection& /* in_connection */, int16_t /* in_originHandleType */,
                                    int16_t /* in_completionType */)
{
    return SQL_SUCCESS;
}

// Runs the statement without beginning a transaction. ExecuteInTransaction wraps this call and
// SQLExecDirectW for the case where one must be started first.
int16_t ConnectionState::SQLExecute(Connection& in_connection, Statement& in_statement)
{
    LogEntry(in_connection, "ConnectionState", "SQLExecute");
    return in_statement.SQLExecute();
}

int16_t ConnectionState::SQLExecDirectW(Connection& in_connection, Statement& in_statement, void* in_text,
                                        int32_t in_length)
{
    LogEntry(in_connection, "ConnectionState", "SQLExecDirectW");
    return in_statement.SQLExecDirectW(in_text, in_length);
}

// Releases a statement or an explicit descriptor. The checks come before the deletion, so a
// refused release leaves the object and its handle in use. There is no return code: success is a
// normal return, and failures are thrown.
void ConnectionState::SQLFreeHandle(Connection& in_connection, int16_t in_handleType, void* in_handle)
{
    Driver* driver = Driver::GetDriver();
    if (SQL_HANDLE_DESC == in_handleType)
    {
        AppDescriptor* descriptor = driver->GetAppDescriptor(in_handle);
        if (nullptr == descriptor)
        {
            RaiseInternal(L"InvalidAppDesc");
        }
        // A descriptor that was allocated together with a statement is not the application's to
        // free; it is refused with the ODBC state for misuse of an automatically allocated
        // descriptor.
        if (!descriptor->IsExplicit())
        {
            Refuse(Support::DIAG_INVALID_USE_OF_AUTO_ALLOC_DSCPTR, L"FreeImplicitAppDesc");
        }
        // The release's own call is inside the record; another thread's
        // call on the descriptor would outlive it.
        ClosedCalls closed;
        // The 1 stands for the release's own call. If the record holds a further call on the
        // descriptor, closing fails and the application gets a function sequence error.
        if (!closed.TryClose(driver->DescriptorCallsOf(in_handle), 1))
        {
            Refuse(Support::DIAG_FUNC_SQNCE_ERR, L"FuncSeqErr");
        }
        // Deleting the descriptor gives its handle back.
        in_connection.DeleteExplicitAppDescriptor(descriptor);
        // Reached only when the deletion did not throw; on an exception, closed goes out of scope
        // without Keep having been called.
        closed.Keep();
        return;
    }
    if (SQL_HANDLE_STMT == in_handleType)
    {
        Statement* statement = driver->GetStatementHandleMap().MapStatementHandle(in_handle);
        if (nullptr == statement)
        {
            RaiseInternal(L"InvalidStmt");
        }
        // A task still running on the pool, or a call another thread is
        // making on the statement, would outlive it. The release closed the
        // statement's records before it came here, so that none begins.
        if (statement->HasRunningTask() || statement->IsOperationExecutingSynchronously())
        {
            Refuse(Support::DIAG_FUNC_SQNCE_ERR, L"FuncSeqErr");
        }
        // The connection deletes the statement because it took ownership in SQLAllocHandle.
        in_connection.DeleteStatement(statement);
        return;
    }
    RaiseInternal(L"FreeNonStmtDescInConn");
}

// The function id decides how much is written to out_supported. The two "all functions" ids fill a
// whole array, in the ODBC 2 or ODBC 3 layout, while another id sets a single value. The caller's
// buffer must match the id it passes.
int16_t ConnectionState::SQLGetFunctions(Connection& in_connection, uint16_t in_functionId, uint16_t* out_supported)
{
    LogEntry(in_connection, "ConnectionState", "SQLGetFunctions");
    if (SQL_API_ALL_FUNCTIONS == in_functionId)
    {
        ODBCFunctionsHelper::GetFunctionsODBC2(out_supported);
    }
    else if (SQL_API_ODBC3_ALL_FUNCTIONS == in_functionId)
    {
        ODBCFunctionsHelper::GetFunctionsODBC3(out_supported);
    }
    else
    {
        const AttributeData* version =
            in_connection.GetParentEnvironment()->GetAttributes()->GetAttribute(SQL_ATTR_ODBC_VERSION);
        // Support for a single function depends on the ODBC version set on the environment. If
        // none is stored, ODBC 3 is assumed.
        ODBCFunctionsHelper::FunctionIsSupported(in_functionId, out_supported,
                                                 (nullptr != version) ? version->GetInt32Value() : SQL_OV_ODBC3);
    }
    return SQL_SUCCESS;
}

// Finds the value for an information type and copies it in the form ODBC expects. The value is
// written before the length, so a length that does not fit 16 bits is detected after the buffer
// has been filled.
void ConnectionState::SQLGetInfoW(Connection& in_connection, uint16_t in_infoType, void* out_value,
                                  int16_t in_bufferLength, int16_t* out_length)
{
    int32_t length = 0;
    // Both types are answered with a constant 0, ODBC's value for "not capable", without asking
    // the connection.
    if ((SQL_DRIVER_AWARE_POOLING_SUPPORTED == in_infoType) || (SQL_ASYNC_NOTIFICATION == in_infoType))
    {
        Attributes::ExtractAttrData(nullptr, *AttributeData::MakeNewUInt32AttributeData(0), 0, out_value, &length);
        SetInfoLength(out_length, length);
        return;
    }
    // A type ODBC does not list is refused as such before any value is
    // looked for, as the ANSI form refuses it: one answer for both forms.
    CInterfaceUtilities::GetInfoSqlType(in_infoType);
    const AttributeData* value = in_connection.GetInfo(in_infoType);
    if (nullptr == value)
    {
        // The type is one ODBC lists, but the connection has no value for it. The number goes into
        // the message as a parameter, so the application can see which type failed.
        TAVROTHROW(
            ErrorException(Support::DIAG_INVALID_INFO_TYPE, Support::ODBC_ERROR, tavro_wstring(L"GetInfoPropNotFound"),
                           std::vector<tavro_wstring>{Support::NumberConverter::ConvertUInt16ToWString(in_infoType)}));
    }
    if (SQL_CURSOR_SENSITIVITY == in_infoType)
    {
        // Held wider than the 32-bit answer ODBC gives.
        uint64_t wide = 0;
        Attributes::ExtractAttrData(&in_connection.GetDiagManager(), *value, sizeof(wide), &wide, nullptr);
        // The 64-bit value is narrowed with a checked cast and sent out as a new 32-bit attribute.
        // A held value of 2 thus fills 4 bytes of the caller's buffer, whereas copying it directly
        // would write 8 and overrun a 32-bit variable.
        Attributes::ExtractAttrData(nullptr,
                                    *AttributeData::MakeNewUInt32AttributeData(
                                        Support::tavro_number_cast_throw<uint32_t>(wide, __func__, __FILE__, __LINE__)),
                                    0, out_value, &length);
        SetInfoLength(out_length, length);
        return;
    }
    Attributes::ExtractAttrData(&in_connection.GetDiagManager(), *value, in_bufferLength, out_value, &length);
    SetInfoLength(out_length, length);
}

// Converts the text to the internal string type, lets the driver translate it, and copies the
// translation to the caller's buffer. The statement is not executed.
void ConnectionState::SQLNativeSqlW(Connection& in_connection, void* in_text, int32_t in_length, void* out_text,
                                    int32_t in_bufferLength, int32_t* out_length)
{
    const int32_t length = StatementTextLength(in_text, in_length);
    tavro_wstring query;
    Support::Platform::s_platform->GetODBCStringConverter()->ConvertSQLWCHARCharsToWString(
        static_cast<const uint8_t*>(in_text), length, false, query);
    Support::ILogger* log = in_connection.GetLog();
    // A SET statement may carry a secret as its value.
    const std::string before = Support::RedactStatementForLog(query).GetAsUTF8();
    // The trace does not depend on the connection's logger, which may be null or set below debug
    // level. Both receive the same redacted copy.
    TAVRO_TRACE(2, "Query Before: %s", before.c_str());
    if ((nullptr != log) && (log->GetLogLevel() >= Support::LOG_DEBUG))
    {
        log->LogDebug(LOG_NAMESPACE, "ConnectionState", "SQLNativeSqlW", "Query Before: %s", before.c_str());
    }
    tavro_wstring nativeQuery;
    // The driver is given the full query. Redaction applies to the copies made for the trace and
    // the log, so neither the translation nor the text returned to the application is altered by
    // it.
    in_connection.GetDSIConnection()->ToNativeSQL(query, nativeQuery);
    const std::string after = Support::RedactStatementForLog(nativeQuery).GetAsUTF8();
    TAVRO_TRACE(2, "Query After: %s", after.c_str());
    if ((nullptr != log) && (log->GetLogLevel() >= Support::LOG_DEBUG))
    {
        log->LogDebug(LOG_NAMESPACE, "ConnectionState", "SQLNativeSqlW", "Query After: %s", after.c_str());
    }
    TavroWStringHelper::ExtractWStringForODBCReturnValue(nativeQuery, true, out_text, in_bufferLength, out_length,
                                                         &in_connection.GetDiagManager(), nullptr);
}

void ConnectionState::SQLGetConnectAttr(Connection& in_connection, int32_t in_attribute, void* out_value,
                                        int32_t in_bufferLength, int32_t* out_length)
{
    LogEntry(in_connection, "ConnectionState", "SQLGetConnectAttr");
    in_connection.GetAttributes()->GetAttribute(in_attribute, out_value, in_bufferLength, out_length);
}

// Checks for special cases, stores the value, then makes the connection act on it. This order
// matters: if SetAttribute throws on a bad value, ApplyStoredAttribute does not run, and the
// connection's behaviour still matches its stored attributes.
void ConnectionState::SQLSetConnectAttr(Connection& in_connection, int32_t in_attribute, void* in_value,
                                        int32_t in_length)
{
    LogEntry(in_connection, "ConnectionState", "SQLSetConnectAttr");
    if (IsHandledWithoutStoring(in_connection, in_attribute, in_value))
    {
        return;
    }
    ConnectionAttributes* attributes = in_connection.GetAttributes();
    if (nullptr == attributes)
    {
        RaiseInternal(L"ObtainCheckingConnAttrFailed");
    }
    attributes->SetAttribute(in_attribute, in_value, in_length);
    ApplyStoredAttribute(in_connection, in_attribute, in_value);
}

// Begins a transaction for the statement, executes it, and finishes statement transactions that
// stand outside a connection transaction. in_text and in_length are used only when in_isDirect is
// true.
int16_t ConnectionState::ExecuteInTransaction(Connection& in_connection, Statement& in_statement, bool in_isDirect,
                                              void* in_text, int32_t in_length)
{
    if (!in_connection.BeginTransaction(&in_statement))
    {
        return SQL_ERROR;
    }
    // The qualified names select the base versions even when a derived state overrides them. An
    // override can therefore route its call through here without ending up in itself again.
    const int16_t result = in_isDirect
                               ? ConnectionState::SQLExecDirectW(in_connection, in_statement, in_text, in_length)
                               : ConnectionState::SQLExecute(in_connection, in_statement);
    // A failed execution returns before the completion step below, and so does one that throws.
    // Other results, such as SQL_SUCCESS_WITH_INFO, go on to it.
    if (SQL_ERROR == result)
    {
        return result;
    }
    in_connection.GetTransactionManager().CompleteStatementTransactionsOutsideTransaction();
    return result;
}

// Both completion types are tested by name, so an unknown value is refused and is not taken for a
// commit or a rollback.
void ConnectionState::EndAllTransactions(Connection& in_connection, int16_t in_completionType)
{
    if (SQL_ROLLBACK == in_completionType)
    {
        in_connection.RollbackAllTransactions(false);
    }
    else if (SQL_COMMIT == in_completionType)
    {
        in_connection.CommitAllTransactions(false);
    }
    else
    {
        Refuse(Support::DIAG_INVALID_TRANSACTION_OPCODE, L"InvalidTransType");
    }
}

// Not connected.

int16_t ConnectionStateAllocated::SQLAllocHandle(Connection& in_connection, int16_t in_handleType,
                                                 void* /* in_inputHandle */, void** /* out_handle */)
{
    LogEntry(in_connection, "ConnectionStateAllocated", "SQLAllocHandle");
    // A statement or descriptor needs an open connection, so these two types get the "connection
    // not open" state. Other types are an internal error, as in the base class.
    if ((SQL_HANDLE_STMT == in_handleType) || (SQL_HANDLE_DESC == in_handleType))
    {
        Refuse(Support::DIAG_CONN_NOT_OPEN, L"NoEstConn");
    }
    RaiseInternal(L"AllocNonStmtDescInConn");
}

// There is no connection to close yet, so the call is refused and does not pass as a harmless
// success.
int16_t ConnectionStateAllocated::SQLDisconnect(Connection& in_connection)
{
    LogEntry(in_connection, "ConnectionStateAllocated", "SQLDisconnect");
    Refuse(Support::DIAG_CONN_NOT_OPEN, L"NoEstConn");
}

// A catalog function needs a connection, so reaching this state is a sequence error; the statement
// is not touched.
int16_t ConnectionStateAllocated::ExecuteCatalogFunction(Connection& in_connection, Statement& /* in_statement */,
                                                         CatalogFunctionId /* in_function */,
                                                         const std::vector<Support::Variant>& /* in_arguments */)
{
    LogEntry(in_connection, "ConnectionStateAllocated", "ExecuteCatalogFunction");
    Refuse(Support::DIAG_FUNC_SQNCE_ERR, L"FuncSeqErr");
}

// Connected or connecting, without statements.

int16_t ConnectionStateConnected::SQLConnectW(Connection& in_connection, void*, int16_t, void*, int16_t, void*, int16_t)
{
    LogEntry(in_connection, "ConnectionStateConnected", "SQLConnectW");
    // A second connect would replace a connection that is established or under way. The
    // application has to disconnect first.
    Refuse(Support::DIAG_CONN_NAME_IN_USE, L"ConnAlreadyEst");
}

int16_t ConnectionStateConnected::SQLDriverConnectW(Connection& in_connection, void*, void*, int16_t, void*, int16_t,
                                                    int16_t*, uint16_t)
{
    LogEntry(in_connection, "ConnectionStateConnected", "SQLDriverConnectW");
    Refuse(Support::DIAG_CONN_NAME_IN_USE, L"ConnAlreadyEst");
}

// This state counts no statements, so a catalog function, which runs on a statement, is out of
// sequence here. ConnectionStateStatement has the version that does the work.
int16_t ConnectionStateConnected::ExecuteCatalogFunction(Connection& in_connection, Statement& /* in_statement */,
                                                         CatalogFunctionId /* in_function */,
                                                         const std::vector<Support::Variant>& /* in_arguments */)
{
    LogEntry(in_connection, "ConnectionStateConnected", "ExecuteCatalogFunction");
    Refuse(Support::DIAG_FUNC_SQNCE_ERR, L"FuncSeqErr");
}

// Connected with statements.

int16_t ConnectionStateStatement::SQLBrowseConnectW(Connection& in_connection, void*, int16_t, void*, int16_t, int16_t*)
{
    LogEntry(in_connection, "ConnectionStateStatement", "SQLBrowseConnectW");
    // Browsing builds up a connection over several calls. Once statements exist that phase is
    // over, so a further call is refused like the other two ways to connect.
    Refuse(Support::DIAG_CONN_NAME_IN_USE, L"ConnAlreadyEst");
}

int16_t ConnectionStateStatement::SQLConnectW(Connection& in_connection, void*, int16_t, void*, int16_t, void*, int16_t)
{
    LogEntry(in_connection, "ConnectionStateStatement", "SQLConnectW");
    Refuse(Support::DIAG_CONN_NAME_IN_USE, L"ConnAlreadyEst");
}

int16_t ConnectionStateStatement::SQLDriverConnectW(Connection& in_connection, void*, void*, int16_t, void*, int16_t,
                                                    int16_t*, uint16_t)
{
    LogEntry(in_connection, "ConnectionStateStatement", "SQLDriverConnectW");
    Refuse(Support::DIAG_CONN_NAME_IN_USE, L"ConnAlreadyEst");
}

// Begins the transaction itself, because ExecuteInTransaction handles only the two execute calls.
// If it cannot begin, the catalog function is not run; otherwise the statement's own result is
// passed back unchanged.
int16_t ConnectionStateStatement::ExecuteCatalogFunction(Connection& in_connection, Statement& in_statement,
                                                         CatalogFunctionId in_function,
                                                         const std::vector<Support::Variant>& in_arguments)
{
    LogEntry(in_connection, "ConnectionStateStatement", "ExecuteCatalogFunction");
    if (!in_connection.BeginTransaction(&in_statement))
    {
        return SQL_ERROR;
    }
    return in_statement.ExecuteCatalogFunction(in_function, in_arguments);
}

} // namespace ODBC
} // namespace Tavro
