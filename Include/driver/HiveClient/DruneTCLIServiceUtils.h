// Status checks and operation clean-up shared by the HiveServer2 client and
// the session manager: the one place where a server status is judged, logged
// and turned into the driver's error.
#pragma once

#include <thrift-generated/TCLIService.h>

#include <string>
#include <string_view>

namespace Tavro {
namespace Support {
class ILogger;
}

namespace Drune {

class DruneSettings;
class DruneTCLIServiceIf;

class DruneTCLIServiceUtils
{
public:
    // Replaces out_text with the status's multi-line description: code name,
    // info messages, SQLSTATE, error code and message, and the presence flags.
    static void LogTStatusToString(const apache::hive::service::cli::thrift::TStatus& in_status,
                                   std::string& out_text);

    // The description at debug level; nothing below it.
    static void LogTStatus(const apache::hive::service::cli::thrift::TStatus& in_status, Support::ILogger& in_log);

    // Returns for SUCCESS and SUCCESS_WITH_INFO; every other code, also
    // STILL_EXECUTING, raises the server's error naming the operation. The
    // server's SQLSTATE is used when UseSqlStateFromServer is on and it has
    // exactly five characters; the native code never comes from errorCode.
    // in_operationName is a view: a successful call, nearly every one, builds
    // no string from the literal that names it.
    static void ThrowOnNotSuccess(const apache::hive::service::cli::thrift::TStatus& in_status,
                                  std::string_view in_operationName, Support::ILogger& in_log,
                                  const DruneSettings& in_settings);

    // A failure of the server's SQL compiler: the trigger of the fallback to
    // the untranslated query.
    static bool IsSyntaxOrSemanticAnalysisError(const apache::hive::service::cli::thrift::TStatus& in_status);

    // The server no longer knows the session (InvalidSessionAutoRecover on):
    // an invalid-handle status, or an error outside the server's statement
    // errors (codes 10000-49999, SQLSTATE 42000) that names "Invalid SessionHandle".
    static bool IsInvalidSessionHandleError(const apache::hive::service::cli::thrift::TStatus& in_status,
                                            const DruneSettings& in_settings);

    // The request every execution sends: empty overlay, synchronous, no
    // server time-out (the client enforces it), direct results when the
    // session uses them.
    static void InitializeExecStmtReq(apache::hive::service::cli::thrift::TExecuteStatementReq& out_request,
                                      const std::string& in_statement, const DruneSettings& in_settings,
                                      Support::ILogger& in_log);

    // Sends CloseOperation; the reply's status is not examined. Thrift
    // failures become "DruneHiveError", others "DruneHS2CloseOperationError".
    static void CloseOperation(const apache::hive::service::cli::thrift::TOperationHandle& in_operationHandle,
                               apache::hive::service::cli::thrift::TCLIServiceIf& in_service);

    // Sends CloseSession; the reply's status is not examined and every
    // failure passes to the caller.
    static void CloseSession(const apache::hive::service::cli::thrift::TSessionHandle& in_sessionHandle,
                             DruneTCLIServiceIf& in_service);
};

// CloseOperation for destructors and clean-up paths: every failure is logged
// at debug level and swallowed.
void CloseOperationNoThrow(const apache::hive::service::cli::thrift::TOperationHandle& in_operationHandle,
                           DruneTCLIServiceIf& in_service, Support::ILogger& in_log) noexcept;

} // namespace Drune
} // namespace Tavro
