/*
 * Sets up a trace-level log that writes debug messages bare and leaves the layout of other levels
 * to the base class.
 */
#include "SQLEngine/SETreeLog.h"

namespace Tavro {
namespace SQLEngine {

SETreeLog::SETreeLog(const Support::tavro_wstring& in_fileName) : DSI::DSILog(in_fileName)
{
    SetLogLevel(Support::LOG_TRACE);
    SetLogNamespace("Tavro::SQLEngine");
}

void SETreeLog::FormatLogLine(Support::LogLevel in_logLevel, const char* in_namespace, const char* in_class,
                              const char* in_function, const char* in_format, std::string& out_line)
{
    if (Support::LOG_DEBUG != in_logLevel)
    {
        DSILog::FormatLogLine(in_logLevel, in_namespace, in_class, in_function, in_format, out_line);
        return;
    }
    // The text is copied as it stands, with no formatting applied; a null format gives an empty
    // line.
    out_line = in_format ? in_format : "";
    out_line += '\n';
}

} // namespace SQLEngine
} // namespace Tavro
