/*
 * Writes what metadata filters report to two independent outputs, the trace channel and the log,
 * each with its own switch. Both functions run their work in a try block whose failures are logged
 * and dropped.
 */
#include "MetadataFilterLogging.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

namespace Tavro {
namespace DSI {
namespace MetadataFilterLogging {

namespace {

const char* const LOG_NAMESPACE = "Tavro::DSI";
// Filters report from their own LogFilter methods, so records carry that name, not the helper's.
const char* const LOG_FUNCTION = "LogFilter";

} // namespace

void LogFilterText(Support::ILogger* in_log, const char* in_class, const std::function<std::string()>& in_text)
{
    TAVRO_ASSERT(in_log);
    try
    {
        // Both switches are read before the text is built, so in_text runs at most once and not at
        // all when nobody listens.
        const bool traced = tavro_trace_on();
        const bool logged = in_log->GetLogLevel() >= Support::LOG_TRACE;
        if (!traced && !logged)
        {
            return;
        }
        const std::string text = in_text();
        if (traced)
        {
            tavro_trace(4, LOG_FUNCTION, __FILE__, __LINE__, "%s", text.c_str());
        }
        if (logged)
        {
            in_log->LogTrace(LOG_NAMESPACE, in_class, LOG_FUNCTION, "%s", text.c_str());
        }
    }
    // Supplies the handlers that complete the try block, so an exception thrown by in_text is
    // caught as well.
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(in_log, LOG_NAMESPACE, in_class, LOG_FUNCTION)
}

void LogFilterEntry(Support::ILogger* in_log, const char* in_class)
{
    TAVRO_ASSERT(in_log);
    try
    {
        if (tavro_trace_on())
        {
            tavro_trace(4, LOG_FUNCTION, __FILE__, __LINE__, "Entering function");
        }
        if (in_log->GetLogLevel() > Support::LOG_DEBUG)
        {
            in_log->LogFunctionEntrance(LOG_NAMESPACE, in_class, LOG_FUNCTION);
        }
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(in_log, LOG_NAMESPACE, in_class, LOG_FUNCTION)
}

} // namespace MetadataFilterLogging
} // namespace DSI
} // namespace Tavro
