/*
 * Sends the client's entry and debug lines to the connection log and the trace channel.
 * WriteEntrance and the fixed-text Debug test each sink on its own, while the std::string Debug
 * leaves the log's level test to its caller.
 */
#include "DruneClientLog.h"

#include "Tools/trace.h"

namespace Tavro {
namespace Drune {
namespace ClientLog {

void WriteEntrance(Support::ILogger& in_log, const char* in_namespace, const char* in_class, const char* in_function)
{
    if (tavro_trace_on())
    {
        tavro_trace(4, in_function, __FILE__, __LINE__, "%s::%s: Entering function", in_class, in_function);
    }
    if (in_log.GetLogLevel() > Support::LOG_DEBUG)
    {
        in_log.LogFunctionEntrance(in_namespace, in_class, in_function);
    }
}

void Debug(Support::ILogger& in_log, const char* in_namespace, const char* in_class, const char* in_function,
           const std::string& in_text)
{
    // The text is an argument of "%s" and never the format itself, so a percent sign in it is
    // printed as it stands.
    in_log.LogDebug(in_namespace, in_class, in_function, "%s", in_text.c_str());
    if (tavro_trace_on())
    {
        tavro_trace(3, in_function, __FILE__, __LINE__, "%s", in_text.c_str());
    }
}

void Debug(Support::ILogger& in_log, const char* in_namespace, const char* in_class, const char* in_function,
           const char* in_text)
{
    if (IsDebug(in_log))
    {
        in_log.LogDebug(in_namespace, in_class, in_function, "%s", in_text);
    }
    if (tavro_trace_on())
    {
        tavro_trace(3, in_function, __FILE__, __LINE__, "%s", in_text);
    }
}

} // namespace ClientLog
} // namespace Drune
} // namespace Tavro
