// What explains a statement the server refused, for the application: the
// server's refusal of the generated text before the failure of the text as
// written that ran after it; for a text as written that the SQL engine
// refused, the engine's reason before the server's refusal, unless the
// engine's grammar had no reading of the text: the server's grammar is
// wider, so its refusal is the statement's cause and comes first. Shared by
// the server calls of execution and of the description at prepare.
#pragma once

#include "Support/AutoPtr.h"

namespace Tavro {
namespace Support {
class ErrorException;
class ILogger;
class IWarningListener;
} // namespace Support

namespace Drune {

class DruneQueryExecutionContext;

// Call while in_failure, the failure of a server call of the context, is
// handled. Logs both refusals, posts the one that comes first to the
// listener (none when null) and throws the one that follows it: in_failure
// itself, or the engine's refusal when the server's goes first.
[[noreturn]] void ThrowWithRefusals(DruneQueryExecutionContext& in_context, Support::ErrorException& in_failure,
                                    Support::IWarningListener* in_listener, Support::ILogger& in_log);

// Logs the SQL engine's refusal of a text that cannot go to the server as
// written (it holds parameter markers or an ODBC escape), with the whole
// statement, which the refusal quotes only in part.
void LogEngineRefusalKept(Support::ILogger& in_log, const Support::ErrorException& in_engineRefusal,
                          const std::string& in_statement);

// A copy of the SQL engine's refusal that keeps the kind of failure it is,
// which tells how it is reported.
Support::AutoPtr<Support::ErrorException> CopyEngineRefusal(const Support::ErrorException& in_refusal);

} // namespace Drune
} // namespace Tavro
