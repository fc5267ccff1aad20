// Log lines of the backend client wrappers: each goes to the connection log
// and, when tracing is on, to the trace channel with the same text (function
// entry at trace level 4, debug lines at 3).
#pragma once

#include "Support/ILogger.h"
#include "Tools/trace.h"

#include <string>

namespace Tavro {
namespace Drune {
namespace ClientLog {

// Writes the entrance line where it goes.
void WriteEntrance(Support::ILogger& in_log, const char* in_namespace, const char* in_class, const char* in_function);

// Every call of the client enters here: with logs and trace off (as most
// run) only the two tests are made.
inline void Entrance(Support::ILogger& in_log, const char* in_namespace, const char* in_class, const char* in_function)
{
    if (tavro_trace_on() || (in_log.GetLogLevel() > Support::LOG_DEBUG))
    {
        WriteEntrance(in_log, in_namespace, in_class, in_function);
    }
}

// Callers test IsDebug first so that nothing is formatted below debug level.
inline bool IsDebug(Support::ILogger& in_log)
{
    return in_log.GetLogLevel() >= Support::LOG_DEBUG;
}

void Debug(Support::ILogger& in_log, const char* in_namespace, const char* in_class, const char* in_function,
           const std::string& in_text);

// A fixed line: below debug level it costs the level test only.
void Debug(Support::ILogger& in_log, const char* in_namespace, const char* in_class, const char* in_function,
           const char* in_text);
// Debug for texts that are cheap to make (connect-time lines).
inline void DebugIfOn(Support::ILogger& in_log, const char* in_namespace, const char* in_class, const char* in_function,
                      const std::string& in_text)
{
    if (IsDebug(in_log))
    {
        Debug(in_log, in_namespace, in_class, in_function, in_text);
    }
}

} // namespace ClientLog
} // namespace Drune
} // namespace Tavro
