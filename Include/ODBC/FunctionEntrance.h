// The record every ODBC-layer operation writes on entry: a trace line at
// level 4 and, when the log is at trace level, a function-entrance line
// under "Tavro::ODBC".
#pragma once

#include "Support/ILogger.h"
#include "Tools/trace.h"

namespace Tavro {
namespace ODBC {

inline void LogFunctionEntrance(Support::ILogger* in_log, const char* in_className, const char* in_functionName)
{
    if ((nullptr != in_log) && (in_log->GetLogLevel() > Support::LOG_DEBUG))
    {
        in_log->LogFunctionEntrance("Tavro::ODBC", in_className, in_functionName);
    }
}

} // namespace ODBC
} // namespace Tavro

// A macro so that the trace line names the calling function and source line.
#define ODBC_FUNCTION_ENTRANCE(log, className, functionName)                   \
    do                                                                         \
    {                                                                          \
        TAVRO_TRACE(4, "Entering function");                                   \
        ::Tavro::ODBC::LogFunctionEntrance((log), (className), (functionName)); \
    } while (0)
