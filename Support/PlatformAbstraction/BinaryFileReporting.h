// Failure reports and raises shared by the file classes. Not a public header.
#pragma once

#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/LocalizableDiagnostic.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tavro {
namespace Support {

class ILogger;

namespace FileReport {

// Where a line goes besides the trace channel, and from which log level the
// logger takes it.
enum class Channel
{
    ERROR_LINE,   // trace level 1 (as an error line), LogError from LOG_ERROR
    WARNING_LINE, // trace level 2, LogWarning from LOG_WARNING
    DEBUG_LINE,   // the given trace level, LogDebug from LOG_DEBUG
    TRACE_LINE    // the given trace level, LogTrace at LOG_TRACE
};

// Writes one formatted line to the trace channel (when on) and to the logger
// (when it has one at the channel's level). Nothing escapes: a failure of the
// logger is itself logged and traced, then dropped.
void Emit(Channel in_channel,
          int in_traceLevel,
          ILogger* in_logger,
          const char* in_namespace,
          const char* in_class,
          const char* in_function,
          const char* in_file,
          int in_line,
          const char* in_format,
          ...) noexcept
#if defined(__GNUC__)
    __attribute__((format(printf, 9, 10)))
#endif
    ;

// Narrow UTF-8 text (file names as logged, system error texts) as a message parameter.
tavro_wstring FromUTF8(const std::string& in_text);

tavro_wstring Int64Text(int64_t in_value);
tavro_wstring UInt64Text(uint64_t in_value);

// The system's text for an errno value, as UTF-8.
std::string ErrorText(int in_errno);

} // namespace FileReport
} // namespace Support
} // namespace Tavro

#define TAVRO_FILE_ERROR(logger, ns, cls, fn, ...)                                                      \
    ::Tavro::Support::FileReport::Emit(::Tavro::Support::FileReport::Channel::ERROR_LINE, 1, (logger), \
                                       (ns), (cls), (fn), __FILE__, __LINE__, __VA_ARGS__)

#define TAVRO_FILE_WARNING(logger, ns, cls, fn, ...)                                                      \
    ::Tavro::Support::FileReport::Emit(::Tavro::Support::FileReport::Channel::WARNING_LINE, 2, (logger), \
                                       (ns), (cls), (fn), __FILE__, __LINE__, __VA_ARGS__)

#define TAVRO_FILE_DEBUG(level, logger, ns, cls, fn, ...)                                                      \
    ::Tavro::Support::FileReport::Emit(::Tavro::Support::FileReport::Channel::DEBUG_LINE, (level), (logger), \
                                       (ns), (cls), (fn), __FILE__, __LINE__, __VA_ARGS__)

#define TAVRO_FILE_TRACE(level, logger, ns, cls, fn, ...)                                                      \
    ::Tavro::Support::FileReport::Emit(::Tavro::Support::FileReport::Channel::TRACE_LINE, (level), (logger), \
                                       (ns), (cls), (fn), __FILE__, __LINE__, __VA_ARGS__)

// Raises a ProductException of the support component with the key and the
// parameters (tavro_wstring values), tracing the raise at the call site.
#define TAVRO_FILE_RAISE(key, ...)                                                 \
    TAVROTHROW(::Tavro::Support::ProductException(::Tavro::Support::LocalizableDiagnostic( \
        ::Tavro::Support::SUPPORT_ERROR, (key), std::vector<::Tavro::Support::tavro_wstring>{__VA_ARGS__})))
