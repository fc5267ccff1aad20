// Failure and progress lines of the temporary-storage files: each goes to the
// trace channel and, when the file has a logger at the line's level, to the
// log. Not a public header.
#pragma once

#include <cstdint>
#include <string>

namespace Tavro {
namespace Support {
class ILogger;
class tavro_wstring;
} // namespace Support

namespace DSI {
namespace StorageReport {

enum class Channel
{
    ERROR_LINE,   // LogError from LOG_ERROR
    WARNING_LINE, // LogWarning from LOG_WARNING
    INFO_LINE,    // LogInfo from LOG_INFO
    DEBUG_LINE,   // LogDebug from LOG_DEBUG
    TRACE_LINE    // LogTrace from LOG_TRACE
};

// Writes one formatted line at the trace level and through the logger (may be
// null). Nothing escapes: a failing logger is traced and dropped.
void Emit(Channel in_channel, int in_traceLevel, Support::ILogger* in_logger, const char* in_namespace,
          const char* in_class, const char* in_function, const char* in_file, int in_line, const char* in_format,
          ...) noexcept __attribute__((format(printf, 9, 10)));

// Decimal texts for message parameters.
Support::tavro_wstring Int64Text(int64_t in_value);
Support::tavro_wstring UInt64Text(uint64_t in_value);

// The system's text for an errno value, as a message parameter.
Support::tavro_wstring ErrnoText(int in_errno);

} // namespace StorageReport
} // namespace DSI
} // namespace Tavro

#define TAVRO_STORAGE_LINE(channel, level, logger, ns, cls, fn, ...)                                                 \
    ::Tavro::DSI::StorageReport::Emit(::Tavro::DSI::StorageReport::Channel::channel, (level), (logger), (ns), (cls), \
                                      (fn), __FILE__, __LINE__, __VA_ARGS__)
