#include "driver/HiveClient/DruneTCLIServiceUtils.h"

#include "DruneClientLog.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneTCLIServiceIf.h"

#include "Support/DiagState.h"
#include "Support/ILogger.h"
#include "Support/SQLState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Tools/trace.h"

#include <cctype>
#include <vector>

namespace Tavro {
namespace Drune {

namespace cli = apache::hive::service::cli::thrift;
using Support::tavro_wstring;

namespace {

const char CLASS_NAME[] = "FOTCLIServiceUtils";
const char PIECE_START[] = "\n    ";

// Indexed by TStatusCode.
const char* const TSTATUS_CODE_NAMES[] = {"SUCCESS_STATUS", "SUCCESS_WITH_INFO_STATUS", "STILL_EXECUTING_STATUS",
                                          "ERROR_STATUS", "INVALID_HANDLE_STATUS"};

// Error codes of the server's SQL compiler.
const int32_t FIRST_COMPILER_ERROR_CODE = 10000;
const int32_t LAST_COMPILER_ERROR_CODE = 19999;
const unsigned long SYNTAX_ERROR_SQLSTATE_NUMBER = 42000;
const char* const ANALYSIS_ERROR_MARKERS[] = {"ParseException", "AnalysisException", "NoSuchTableException",
                                              "NoSuchDatabaseException"};

const char* BoolText(bool in_value)
{
    return in_value ? "true" : "false";
}

void AppendCodePiece(cli::TStatusCode::type in_code, std::string& io_text)
{
    const uint32_t code = static_cast<uint32_t>(in_code);
    io_text += PIECE_START;
    if (code < sizeof(TSTATUS_CODE_NAMES) / sizeof(TSTATUS_CODE_NAMES[0]))
    {
        io_text += "TStatus.statusCode=";
        io_text += TSTATUS_CODE_NAMES[code];
    }
    else
    {
        io_text += "Unknown status code " + std::to_string(code);
    }
}

// The leading digits of the SQLSTATE as a number; 0 when it starts otherwise.
unsigned long LeadingNumber(const std::string& in_text)
{
    unsigned long number = 0;
    for (size_t i = 0; i < in_text.size() && std::isdigit(static_cast<unsigned char>(in_text[i])); ++i)
    {
        number = number * 10 + static_cast<unsigned long>(in_text[i] - '0');
        if (number > SYNTAX_ERROR_SQLSTATE_NUMBER)
        {
            break;
        }
    }
    return number;
}

// A name as Spark writes its error classes: capitals, digits, "_" and the
// "." of a sub-class.
bool IsErrorClassName(const std::string& in_name)
{
    if (in_name.empty())
    {
        return false;
    }
    for (const char c : in_name)
    {
        if (!std::isupper(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c)) && '_' != c &&
            '.' != c)
        {
            return false;
        }
    }
    return true;
}

// The error class Spark writes in brackets at the head of its message or
// after an exception's name: "...AnalysisException: [TABLE_OR_VIEW_NOT_FOUND]".
std::string ErrorClassOf(const std::string& in_message)
{
    for (size_t open = in_message.find('['); std::string::npos != open; open = in_message.find('[', open + 1))
    {
        if (0 != open && (open < 2 || 0 != in_message.compare(open - 2, 2, ": ")))
        {
            continue;
        }
        const size_t close = in_message.find(']', open);
        if (std::string::npos == close)
        {
            return std::string();
        }
        const std::string name = in_message.substr(open + 1, close - open - 1);
        if (IsErrorClassName(name))
        {
            return name;
        }
    }
    return std::string();
}

// What the server said of its error besides the text: its error class, its
// SQLSTATE and its error code where it gave them; otherwise the call it
// failed. A code of 0, a state that is no SQLSTATE and the general HY000
// (which the driver's own fetch failures carry too) say nothing.
std::string CauseOf(const cli::TStatus& in_status, const std::string& in_operationName)
{
    std::string cause;
    const auto add = [&cause](const std::string& in_part) { cause += (cause.empty() ? "" : ", ") + in_part; };
    const std::string errorClass = ErrorClassOf(in_status.errorMessage);
    if (!errorClass.empty())
    {
        add("error class " + errorClass);
    }
    if (5 == in_status.sqlState.size() && "HY000" != in_status.sqlState)
    {
        add("SQLSTATE " + in_status.sqlState);
    }
    if (0 != in_status.errorCode)
    {
        add("error code " + std::to_string(in_status.errorCode));
    }
    return cause.empty() ? "a failure of " + in_operationName : cause;
}

// The SQLSTATE and the error code of a refusal of the server's compiler,
// whose message carries the error class itself.
std::string CompilerCodesOf(const cli::TStatus& in_status)
{
    const bool hasState = 5 == in_status.sqlState.size();
    const bool hasCode = 0 != in_status.errorCode;
    const std::string state = hasState ? "SQLSTATE " + in_status.sqlState : std::string();
    const std::string code = hasCode ? "error code " + std::to_string(in_status.errorCode) : std::string();
    if (hasState && hasCode)
    {
        return state + " and " + code;
    }
    return hasState ? state : (hasCode ? code : std::string("no SQLSTATE or error code"));
}

[[noreturn]] void ThrowStatus(const Support::SQLState& in_state, const char* in_key,
                              std::vector<tavro_wstring> in_parameters)
{
    TAVROTHROW(Support::ErrorException(in_state, DRUNE_ERROR, tavro_wstring(in_key), in_parameters));
}

} // namespace

void DruneTCLIServiceUtils::LogTStatusToString(const cli::TStatus& in_status, std::string& out_text)
{
    out_text.clear();
    AppendCodePiece(in_status.statusCode, out_text);
    out_text += PIECE_START;
    out_text += "TStatus.infoMessages=";
    for (const std::string& message : in_status.infoMessages)
    {
        out_text += "\"" + message + "\"";
    }
    out_text += PIECE_START + std::string("TStatus.sqlState=") + in_status.sqlState;
    out_text += PIECE_START + std::string("TStatus.errorCode=") + std::to_string(in_status.errorCode);
    out_text += PIECE_START + std::string("TStatus.errorMessage=\"") + in_status.errorMessage + "\"";
    out_text += PIECE_START + std::string("TStatus.__isset.errorCode: ") + BoolText(in_status.__isset.errorCode);
    out_text += PIECE_START + std::string("TStatus.__isset.errorMessage: ") + BoolText(in_status.__isset.errorMessage);
    out_text += PIECE_START + std::string("TStatus.__isset.infoMessages: ") + BoolText(in_status.__isset.infoMessages);
    out_text += PIECE_START + std::string("TStatus.__isset.sqlState: ") + BoolText(in_status.__isset.sqlState);
}

void DruneTCLIServiceUtils::LogTStatus(const cli::TStatus& in_status, Support::ILogger& in_log)
{
    if (!ClientLog::IsDebug(in_log))
    {
        return;
    }
    std::string text;
    LogTStatusToString(in_status, text);
    ClientLog::Debug(in_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "LogTStatus", text);
}

void DruneTCLIServiceUtils::ThrowOnNotSuccess(const cli::TStatus& in_status, std::string_view in_operationName,
                                              Support::ILogger& in_log, const DruneSettings& in_settings)
{
    if (cli::TStatusCode::SUCCESS_STATUS == in_status.statusCode ||
        cli::TStatusCode::SUCCESS_WITH_INFO_STATUS == in_status.statusCode)
    {
        return;
    }
    const std::string operationName(in_operationName);
    std::string statusText;
    LogTStatusToString(in_status, statusText);
    ClientLog::DebugIfOn(in_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "ThrowOnNotSuccess",
                         "Backend returned non-SUCCESS status for operation " + operationName + ": " + statusText);
    const bool useServerState =
        in_settings.m_useSqlStateFromServer && in_status.__isset.sqlState && 5 == in_status.sqlState.size();
    const Support::SQLState serverState =
        useServerState ? Support::SQLState(in_status.sqlState.c_str()) : Support::SQLState();
    if (IsSyntaxOrSemanticAnalysisError(in_status))
    {
        ThrowStatus(useServerState ? serverState : Support::SQLState(Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION),
                    "DruneHQLSyntaxOrSemanticError",
                    {tavro_wstring(CompilerCodesOf(in_status)), tavro_wstring(in_status.errorMessage)});
    }
    if (!in_settings.m_invalidSessionAutoRecover &&
        std::string::npos != in_status.errorMessage.find("Invalid SessionHandle"))
    {
        // The driver may not open a new session: the message says the
        // session is gone and which key would have replaced it.
        ThrowStatus(Support::SQLState(Support::DIAG_COMM_LINK_FAILURE), "DruneSessionLostNoRecoverError",
                    {tavro_wstring(operationName), tavro_wstring(in_status.errorMessage)});
    }
    const Support::SQLState state = useServerState ? serverState : Support::SQLState(Support::DIAG_GENERAL_ERROR);
    if (!in_status.errorMessage.empty())
    {
        ThrowStatus(state, "DruneTCLIServiceClientStatusError",
                    {tavro_wstring(CauseOf(in_status, operationName)), tavro_wstring(in_status.errorMessage)});
    }
    ThrowStatus(state, "ErrorFromHiveWithEmptyErrorMsg", {tavro_wstring(operationName + " " + statusText)});
}

bool DruneTCLIServiceUtils::IsSyntaxOrSemanticAnalysisError(const cli::TStatus& in_status)
{
    if (in_status.errorCode >= FIRST_COMPILER_ERROR_CODE && in_status.errorCode <= LAST_COMPILER_ERROR_CODE)
    {
        return true;
    }
    if (SYNTAX_ERROR_SQLSTATE_NUMBER == LeadingNumber(in_status.sqlState))
    {
        return true;
    }
    for (const char* marker : ANALYSIS_ERROR_MARKERS)
    {
        if (std::string::npos != in_status.errorMessage.find(marker))
        {
            return true;
        }
    }
    return false;
}

bool DruneTCLIServiceUtils::IsInvalidSessionHandleError(const cli::TStatus& in_status,
                                                        const DruneSettings& in_settings)
{
    if (!in_settings.m_invalidSessionAutoRecover)
    {
        return false;
    }
    if (cli::TStatusCode::INVALID_HANDLE_STATUS == in_status.statusCode)
    {
        return true;
    }
    if (in_status.statusCode < cli::TStatusCode::STILL_EXECUTING_STATUS ||
        SYNTAX_ERROR_SQLSTATE_NUMBER == LeadingNumber(in_status.sqlState) ||
        (in_status.errorCode >= 10000 && in_status.errorCode <= 49999))
    {
        // The server's own errors of the statement, not of the session.
        return false;
    }
    return std::string::npos != in_status.errorMessage.find("Invalid SessionHandle");
}

void DruneTCLIServiceUtils::InitializeExecStmtReq(cli::TExecuteStatementReq& out_request,
                                                  const std::string& in_statement, const DruneSettings& in_settings,
                                                  Support::ILogger& in_log)
{
    out_request.__set_confOverlay(std::map<std::string, std::string>());
    out_request.__set_runAsync(false);
    out_request.__set_queryTimeout(0);
    out_request.statement = in_statement;
    if (in_settings.m_isDirectResultsRequested)
    {
        cli::TSparkGetDirectResults directResults;
        directResults.maxRows = in_settings.m_rowsFetchedPerBlock;
        out_request.__set_getDirectResults(directResults);
        ClientLog::Debug(in_log, DRUNE_LOG_NAMESPACE, "DruneTCLIServiceUtils", "SetExecStmtDirectResultReq",
                         "Setting the getDirectResults field in TExecuteStatementReq");
    }
}

void DruneTCLIServiceUtils::CloseOperation(const cli::TOperationHandle& in_operationHandle,
                                           cli::TCLIServiceIf& in_service)
{
    cli::TCloseOperationReq request;
    request.operationHandle = in_operationHandle;
    try
    {
        cli::TCloseOperationResp response;
        in_service.CloseOperation(response, request);
    }
    catch (const Support::ErrorException&)
    {
        throw;
    }
    catch (const apache::thrift::TException& e)
    {
        ThrowStatus(Support::SQLState(Support::DIAG_GENERAL_ERROR), "DruneHiveError", {tavro_wstring(e.what())});
    }
    catch (...)
    {
        ThrowStatus(Support::SQLState(Support::DIAG_GENERAL_ERROR), "DruneHS2CloseOperationError", {});
    }
}

void DruneTCLIServiceUtils::CloseSession(const cli::TSessionHandle& in_sessionHandle, DruneTCLIServiceIf& in_service)
{
    cli::TCloseSessionReq request;
    request.sessionHandle = in_sessionHandle;
    cli::TCloseSessionResp response;
    in_service.CloseSession(response, request);
}

void CloseOperationNoThrow(const cli::TOperationHandle& in_operationHandle, DruneTCLIServiceIf& in_service,
                           Support::ILogger& in_log) noexcept
{
    std::string failure;
    try
    {
        DruneTCLIServiceUtils::CloseOperation(in_operationHandle, in_service);
        return;
    }
    catch (Support::ErrorException& e)
    {
        failure = "Error occurred while closing operation. Error message: " +
                  e.GetMessageText(nullptr, "en-US").GetAsUTF8();
    }
    catch (const std::exception& e)
    {
        failure = std::string("Error occurred while closing operation. Error message: ") + e.what();
    }
    catch (...)
    {
        failure = "Unknown error occurred while closing operation.";
    }
    try
    {
        ClientLog::Debug(in_log, DRUNE_LOG_NAMESPACE, "", "CloseOperationNoThrow", failure);
    }
    catch (...)
    {
        // A failing log must not leave a destructor.
    }
}

} // namespace Drune
} // namespace Tavro
