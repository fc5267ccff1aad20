// What explains a statement the server refused, for the application: the
// server's refusal of the generated text before the failure of the text as
// written that ran after it, or the server's refusal of a text as written
// before the SQL engine's reason for not translating it. Shared by the
// server calls of execution and of the description at prepare.
#pragma once

namespace Tavro {
namespace Support {
class ErrorException;
class ILogger;
class IWarningListener;
} // namespace Support

namespace Drune {

class DruneQueryExecutionContext;

// Call while in_failure, the failure of a server call of the context, is
// handled; it is thrown on by the caller. Logs both refusals and posts the
// one that comes first to the listener (none when null): the generated
// text's refusal before the failure of the text as written, the engine's
// reason before the server's refusal of the text as written.
void ReportRefusals(DruneQueryExecutionContext& in_context, Support::ErrorException& in_failure,
                    Support::IWarningListener* in_listener, Support::ILogger& in_log);

} // namespace Drune
} // namespace Tavro
