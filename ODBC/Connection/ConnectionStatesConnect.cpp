// Connecting, browsing and disconnecting: SQLConnect, SQLDriverConnect and
// the first SQLBrowseConnect step of C2, the further browse steps of C3, and
// SQLDisconnect of C3 to C5. The entry methods around them lock the
// connection, clear its diagnostics, and afterwards tell the state manager
// that the connection is connected, needs data or is disconnected.
#include "ODBC/ConnectionState.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "DSI/ODBCSemantics.h"
#include "ODBC/Connection.h"
#include "ODBC/ConnectionSettings.h"
#include "ODBC/DiagManager.h"
#include "ODBC/Driver.h"
#include "ODBC/ODBCInternalException.h"
#include "Support/AttributeData.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ICU/IODBCStringConverter.h"
#include "Support/Platform.h"
#include "Support/SQLState.h"
#include "Tools/trace.h"

#include <sqlext.h>

#include <utility>
#include <vector>

namespace Tavro {
namespace ODBC {

using Support::AutoPtr;
using Support::ErrorException;
using Support::tavro_wstring;

namespace {

// Passed with diagnostics that concern the whole connection and so point at no row or column.
constexpr int64_t NO_ROW = -1;
constexpr int32_t NO_COLUMN = -1;

/// Text of the driver manager's wide code units (length in code units or
/// SQL_NTS); a null pointer gives the null string.
tavro_wstring FromDriverManagerText(const void* in_text, int16_t in_length)
{
    tavro_wstring text;
    Support::Platform::s_platform->GetODBCStringConverter()->ConvertSQLWCHARCharsToWString(
        static_cast<const uint8_t*>(in_text), in_length, false, text);
    return text;
}

// Tells the driver's semantics object which of the three connect calls is running. Each of them
// calls this before it builds its ConnectionSettings.
void NotifyConnectionMethod(Connection& in_connection, DSI::ODBCSemantics::ConnectionMethod in_method)
{
    Driver::GetDriver()->GetSemantics()->NotifyConnectionMethod(*in_connection.GetDSIConnection(), in_method);
}

/// Whether the settings are completed and checked with the data store
/// before a connect that does not prompt.
bool CallUpdateConnectionSettings()
{
    Support::AttributeData* check = FindDriverProperty(*DSI::DSIDriverSingleton::GetDSIDriver(),
                                                       DSI::DSI_DRIVER_CHECK_CONNECTION_SETTINGS);
    // An absent property is an internal error and is not read as "no check"; for a present one,
    // any value but 0 means yes.
    if (nullptr == check)
    {
        TAVROTHROW_INVALID_OPR(L"CallUpdateConnectionSettings");
    }
    return 0 != check->GetUInt32Value();
}

/// Posts 28000 naming the missing credentials, when some are missing, and
/// returns the 08001 naming every missing required setting.
ErrorException GetAndPostErrorsOnCannotConnect(ConnectionSettings& in_settings, Connection& in_connection)
{
    // The two errors take different ways out. The credentials error is posted at once, while the
    // other is only returned, so the caller must throw it or post it itself. With nothing missing
    // among the credentials, only the returned one exists.
    const tavro_wstring credentials = in_settings.GetMissingCredentialsAsString(in_connection);
    if (!credentials.IsEmpty())
    {
        in_connection.GetDiagManager().PostError(Support::DIAG_INVALID_AUTH_SPEC, Support::ODBC_ERROR,
                                                 tavro_wstring(L"CredentialMissing"),
                                                 std::vector<tavro_wstring>(1, credentials), NO_ROW, NO_COLUMN);
    }
    return ErrorException(Support::DIAG_CLIENT_UNABLE_TO_CONNECT, Support::ODBC_ERROR,
                          tavro_wstring(L"UnableToEstConn"),
                          std::vector<tavro_wstring>(1, in_settings.GetMissingRequiredSettingsAsString()));
}

/// The data store refused the credentials.
bool IsInvalidAuthorization(const ErrorException& in_error)
{
    // An error carries either a custom state or a state key, and a custom one takes precedence.
    // Testing the key alone would miss a data store that reports 28000 as its own state.
    return in_error.HasCustomState() ? (Support::SQLState("28000") == in_error.GetCustomState())
                                     : (Support::DIAG_INVALID_AUTH_SPEC == in_error.GetStateKey());
}

// Only adds the warning record. The return code stays with the caller: SQLDriverConnectW turns the
// result into SQL_SUCCESS_WITH_INFO, the browse steps keep SQL_NEED_DATA.
void PostTruncationIf(bool in_truncated, Connection& in_connection)
{
    if (in_truncated)
    {
        in_connection.GetDiagManager().PostWarning(Support::DIAG_STR_RIGHT_TRUNC_WARNING, Support::ODBC_ERROR,
                                                   tavro_wstring(L"StrRightTruncWarn"), NO_ROW, NO_COLUMN);
    }
}

/// SQL_ERROR when an error was posted during the call (the entry method
/// cleared the diagnostics before it), else the result.
int16_t ResultUnlessErrorPosted(Connection& in_connection, int16_t in_result)
{
    // A callee may post an error and still return normally. The posted error then outweighs the
    // result handed in, SQL_SUCCESS_WITH_INFO included.
    return in_connection.GetDiagManager().HasError() ? SQL_ERROR : in_result;
}

/// Writes the browse result, warns when it was cut, and keeps the settings
/// for the next browse step.
int16_t AskForMore(Connection& in_connection, AutoPtr<ConnectionSettings> in_settings, void* out_connectionString,
                   int16_t in_bufferLength, int16_t* out_length)
{
    bool truncated = false;
    // Whether the string is complete is ignored on purpose of the contract: this path answers
    // SQL_NEED_DATA in either case.
    in_settings->GetResultConnectionString(in_connection, truncated, out_connectionString, in_bufferLength,
                                           out_length);
    PostTruncationIf(truncated, in_connection);
    // The connection takes over the settings, and in_settings must not be used after the move. The
    // next browse step finds them through GetSettings.
    in_connection.SetSettings(std::move(in_settings));
    return SQL_NEED_DATA;
}

/// Ends the data store's connection; the connection string goes with it.
void DisconnectDataStore(Connection& in_connection)
{
    DSI::IConnection* dsiConnection = in_connection.GetDSIConnection();
    // The data store is disconnected first; if that throws, the connection string property is left
    // as it was.
    dsiConnection->Disconnect();
    dsiConnection->SetProperty(DSI::DSI_CONN_CONNECTION_STRING,
                               Support::AttributeData::MakeNewWStringAttributeData(tavro_wstring(L"")));
}

} // namespace

// C2

int16_t ConnectionState2::SQLConnectW(Connection& in_connection, void* in_serverName, int16_t in_serverNameLength,
                                      void* in_userName, int16_t in_userNameLength, void* in_authentication,
                                      int16_t in_authenticationLength)
{
    LogEntry(in_connection, "ConnectionState2", "SQLConnectW");
    NotifyConnectionMethod(in_connection, DSI::ODBCSemantics::CONNECTION_METHOD_CONNECT);
    const tavro_wstring dsn = FromDriverManagerText(in_serverName, in_serverNameLength);
    // A missing data source name is refused before any settings are built, with IM002, the state
    // ODBC uses for a data source that cannot be found.
    if (dsn.IsEmpty())
    {
        TAVROTHROW(ErrorException(Support::SQLState("IM002"), Support::ODBC_ERROR, tavro_wstring(L"InvalidDSN")));
    }
    const tavro_wstring uid = FromDriverManagerText(in_userName, in_userNameLength);
    const tavro_wstring pwd = FromDriverManagerText(in_authentication, in_authenticationLength);
    // SQLConnect has no window handle to offer, so the data store is told that it may not show a
    // dialog.
    in_connection.GetDSIConnection()->SetAppDialogInfo(false, nullptr);
    ConnectionSettings settings(dsn, uid, pwd, in_connection);
    // With the check switched off, the settings go to CompleteConnection as given and gaps show up
    // only there. With it on, a missing required setting stops the call here and is named in the
    // error, without the separate credentials record that SQLDriverConnectW posts.
    if (CallUpdateConnectionSettings())
    {
        settings.UpdateSettings(&in_connection);
        if (!settings.IsRequiredUnknownSettingsEmpty())
        {
            TAVROTHROW(ErrorException(Support::DIAG_CLIENT_UNABLE_TO_CONNECT, Support::ODBC_ERROR,
                                      tavro_wstring(L"UnableToEstConn"),
                                      std::vector<tavro_wstring>(1, settings.GetMissingRequiredSettingsAsString())));
        }
    }
    in_connection.CompleteConnection(settings);
    return ResultUnlessErrorPosted(in_connection, SQL_SUCCESS);
}

int16_t ConnectionState2::SQLDriverConnectW(Connection& in_connection, void* in_windowHandle,
                                            void* in_connectionString, int16_t in_length, void* out_connectionString,
                                            int16_t in_bufferLength, int16_t* out_length,
                                            uint16_t in_driverCompletion)
{
    LogEntry(in_connection, "ConnectionState2", "SQLDriverConnectW");
    if (nullptr == in_connectionString)
    {
        TAVROTHROW(ODBCInternalException(tavro_wstring(L"InvalidConnStr")));
    }
    NotifyConnectionMethod(in_connection, DSI::ODBCSemantics::CONNECTION_METHOD_DRIVER_CONNECT);
    DSI::IConnection* dsiConnection = in_connection.GetDSIConnection();
    // SQL_DRIVER_PROMPT, SQL_DRIVER_COMPLETE and SQL_DRIVER_COMPLETE_REQUIRED all permit a dialog;
    // whether one is shown is decided below.
    const bool mayPrompt = (SQL_DRIVER_NOPROMPT != in_driverCompletion);
    dsiConnection->SetAppDialogInfo(mayPrompt, in_windowHandle);
    ConnectionSettings settings(FromDriverManagerText(in_connectionString, in_length), in_connection);

    // SQL_DRIVER_PROMPT shows the dialog whenever the data store can show
    // one; the completing modes only when settings are missing.
    bool canPrompt = false;
    bool prompt = false;
    if (SQL_DRIVER_PROMPT == in_driverCompletion)
    {
        canPrompt = dsiConnection->CanPrompt(settings.GetConnectionSettingRequest());
        prompt = canPrompt;
    }
    // Skipped when the dialog is already certain, as UpdateSettingsWithDialog does the completing
    // then. SQL_DRIVER_NOPROMPT comes in only if the driver property asks for the check, the
    // completing modes in every case. SQL_DRIVER_PROMPT comes in when the data store cannot show a
    // dialog, and still connects silently if nothing required is missing.
    if (!prompt && (CallUpdateConnectionSettings() || mayPrompt))
    {
        settings.UpdateSettings(&in_connection);
        if (!settings.IsRequiredUnknownSettingsEmpty())
        {
            // Without permission to prompt, the gaps cannot be filled, so the attempt ends with
            // the errors that name them.
            if (!mayPrompt)
            {
                TAVROTHROW(GetAndPostErrorsOnCannotConnect(settings, in_connection));
            }
            // For SQL_DRIVER_PROMPT the question was already asked above, and the answer was no,
            // or this block would have been skipped.
            if (SQL_DRIVER_PROMPT != in_driverCompletion)
            {
                canPrompt = dsiConnection->CanPrompt(settings.GetConnectionSettingRequest());
            }
            if (!canPrompt)
            {
                // Only one error can leave as the exception. The one naming the missing settings
                // is therefore posted by hand, and the failed dialog is thrown after it, so the
                // application sees both.
                ErrorException cannotConnect = GetAndPostErrorsOnCannotConnect(settings, in_connection);
                in_connection.GetDiagManager().PostError(cannotConnect);
                TAVROTHROW(ErrorException(Support::DIAG_DIALOG_FAILED, Support::ODBC_ERROR,
                                          tavro_wstring(L"UnableToOpenPromptDialog")));
            }
            prompt = true;
        }
    }

    int16_t result = SQL_SUCCESS;
    if (prompt)
    {
        result = settings.UpdateSettingsWithDialog(&in_connection, in_windowHandle, in_driverCompletion);
        // The user cancelled the dialog. The call returns before the output string is written and
        // before any connect is tried.
        if (SQL_NO_DATA == result)
        {
            return SQL_NO_DATA;
        }
    }
    bool truncated = false;
    // Written before the connect, so the caller's buffer is already filled if CompleteConnection
    // throws. The truncation is remembered and reported only after the connect has gone through.
    settings.GetResultConnectionString(in_connection, truncated, out_connectionString, in_bufferLength, out_length);
    in_connection.CompleteConnection(settings);
    // A cut string does not undo the connection here, unlike in the first browse step: the connect
    // goes ahead and the result becomes SQL_SUCCESS_WITH_INFO.
    if (truncated)
    {
        PostTruncationIf(truncated, in_connection);
        result = SQL_SUCCESS_WITH_INFO;
    }
    return ResultUnlessErrorPosted(in_connection, result);
}

int16_t ConnectionState2::SQLBrowseConnectW(Connection& in_connection, void* in_connectionString, int16_t in_length,
                                            void* out_connectionString, int16_t in_bufferLength, int16_t* out_length)
{
    LogEntry(in_connection, "ConnectionState2", "SQLBrowseConnectW");
    if (nullptr == in_connectionString)
    {
        TAVROTHROW(ODBCInternalException(tavro_wstring(L"InvalidConnStr")));
    }
    NotifyConnectionMethod(in_connection, DSI::ODBCSemantics::CONNECTION_METHOD_BROWSE_CONNECT);
    const tavro_wstring connectionString = FromDriverManagerText(in_connectionString, in_length);
    in_connection.GetDSIConnection()->SetAppDialogInfo(false, nullptr);
    // Held on the heap, unlike the settings of the other two connect calls, because they may have
    // to outlive this call and pass to the connection for the next browse step.
    AutoPtr<ConnectionSettings> settings(new ConnectionSettings(connectionString, in_connection));
    settings->UpdateSettings(&in_connection);

    // The data store named a setting it does not know (01S00): the browse
    // starts again from the data source or driver alone.
    if (in_connection.GetDiagManager().HasRecordWithODBC3xState(
            Support::SQLState(Support::DIAG_INVALID_CONN_STR_ATTR)))
    {
        // Everything but the data source or driver is dropped, then the settings are completed
        // anew, so the next question is not built on the rejected input. The warning already
        // posted stays for the application to read.
        settings->RemoveExceptDSNOrDriver();
        settings->UpdateSettings(&in_connection);
        return AskForMore(in_connection, std::move(settings), out_connectionString, in_bufferLength, out_length);
    }

    bool truncated = false;
    const bool isComplete = settings->GetResultConnectionString(in_connection, truncated, out_connectionString,
                                                                in_bufferLength, out_length);
    // A complete string the application cannot hold is not connected: it
    // would have nothing to connect with again.
    if (!isComplete || truncated)
    {
        // Either reason leads to SQL_NEED_DATA, but only a cut string brings a warning. A
        // connection string that lacks a required password, for example, returns the request for
        // it, and the settings wait in the connection for the reply.
        PostTruncationIf(truncated, in_connection);
        in_connection.SetSettings(std::move(settings));
        return SQL_NEED_DATA;
    }
    try
    {
        in_connection.CompleteConnection(*settings);
    }
    catch (ErrorException& e)
    {
        // Only refused credentials keep the browse alive. Every other error ends the attempt, and
        // as SetSettings was not called on this path, these settings are discarded.
        if (!IsInvalidAuthorization(e))
        {
            TAVRO_TRACE(1, "Rethrowing current exception");
            throw;
        }
        // Asked again for the user name and password.
        in_connection.GetDiagManager().PostError(e);
        // Both are removed before UpdateSettings runs, as the refused pair would otherwise still
        // stand in the settings and the application would not be asked for it again.
        settings->RemoveUidPwdSettings();
        settings->UpdateSettings(&in_connection);
        return AskForMore(in_connection, std::move(settings), out_connectionString, in_bufferLength, out_length);
    }
    return ResultUnlessErrorPosted(in_connection, SQL_SUCCESS);
}

// C3

int16_t ConnectionState3::SQLBrowseConnectW(Connection& in_connection, void* in_connectionString, int16_t in_length,
                                            void* out_connectionString, int16_t in_bufferLength, int16_t* out_length)
{
    LogEntry(in_connection, "ConnectionState3", "SQLBrowseConnectW");
    in_connection.GetDSIConnection()->SetAppDialogInfo(false, nullptr);
    const tavro_wstring connectionString = FromDriverManagerText(in_connectionString, in_length);
    // The connection keeps ownership. The settings are changed in place, so what this step adds is
    // still there for the next one.
    ConnectionSettings* settings = in_connection.GetSettings();
    // Every way out of C2 with SQL_NEED_DATA stores settings first, so their absence here is an
    // internal error and not bad input.
    if ((nullptr == settings) || settings->IsSettingClear())
    {
        TAVROTHROW_INVALID_OPR(L"ConnectionState3::SQLBrowseConnectW");
    }
    // Taken before the reply is merged in, as it is the state to return to if the data store
    // refuses the credentials in that reply.
    const AutoPtr<ConnectionSettings> before = settings->Clone();

    bool truncated = false;
    // On false the application is asked again from the settings as they stand, without going
    // through UpdateSettings or trying a connect.
    if (!settings->AddAdditionalSettings(&in_connection, connectionString))
    {
        settings->GetResultConnectionString(in_connection, truncated, out_connectionString, in_bufferLength,
                                            out_length);
        return SQL_NEED_DATA;
    }
    settings->UpdateSettings(&in_connection);
    // Only an incomplete string asks for more here. A complete one that was cut still leads to the
    // connect, unlike in C2, and the warning follows once it succeeds.
    if (!settings->GetResultConnectionString(in_connection, truncated, out_connectionString, in_bufferLength,
                                             out_length))
    {
        PostTruncationIf(truncated, in_connection);
        return SQL_NEED_DATA;
    }
    try
    {
        in_connection.CompleteConnection(*settings);
    }
    catch (ErrorException& e)
    {
        if (!IsInvalidAuthorization(e))
        {
            TAVRO_TRACE(1, "Rethrowing current exception");
            throw;
        }
        *settings = *before;
        // The string is written a second time from the restored settings. Clearing the flag keeps
        // a cut of the first string from being reported for this one.
        truncated = false;
        settings->GetResultConnectionString(in_connection, truncated, out_connectionString, in_bufferLength,
                                            out_length);
        // The refusal is posted and not thrown, so the application gets SQL_NEED_DATA together
        // with the reason and can reply with other credentials.
        in_connection.GetDiagManager().PostError(e);
        PostTruncationIf(truncated, in_connection);
        return SQL_NEED_DATA;
    }
    if (truncated)
    {
        PostTruncationIf(truncated, in_connection);
        return SQL_SUCCESS_WITH_INFO;
    }
    return ResultUnlessErrorPosted(in_connection, SQL_SUCCESS);
}

int16_t ConnectionState3::SQLDisconnect(Connection& in_connection)
{
    LogEntry(in_connection, "ConnectionState3", "SQLDisconnect");
    // Disconnecting in C3 abandons the browse. No statements can exist yet, so the data store's
    // side is all there is to end, as in C4.
    DisconnectDataStore(in_connection);
    return SQL_SUCCESS;
}

// C4

int16_t ConnectionState4::SQLDisconnect(Connection& in_connection)
{
    LogEntry(in_connection, "ConnectionState4", "SQLDisconnect");
    DisconnectDataStore(in_connection);
    return SQL_SUCCESS;
}

// C5

int16_t ConnectionState5::SQLDisconnect(Connection& in_connection)
{
    LogEntry(in_connection, "ConnectionState5", "SQLDisconnect");
    // Statements have to go while the data store's connection is still up, since they work through
    // it. C6 has statements too, but refuses to disconnect.
    in_connection.DeleteAllStatements();
    DisconnectDataStore(in_connection);
    return SQL_SUCCESS;
}

} // namespace ODBC
} // namespace Tavro
