/*
 * Turns file events into trace and log lines, and values into text for raised messages. Emit
 * decides which of the two outputs want the line, formats it once, then hands the finished text to
 * Trace and Log. The small converters below it produce the wide strings that messages take as
 * parameters.
 */
#include "BinaryFileReporting.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/NumberConverter.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

#include <cstdarg>

namespace Tavro {
namespace Support {
namespace FileReport {

namespace {

// Levels grow with verbosity: a logger qualifies when its level is at or above the value returned
// here, so one set to LOG_WARNING takes errors and warnings but not debug lines.
LogLevel MinimumLogLevel(Channel in_channel)
{
    switch (in_channel)
    {
        case Channel::ERROR_LINE:
            return LOG_ERROR;
        case Channel::WARNING_LINE:
            return LOG_WARNING;
        case Channel::DEBUG_LINE:
            return LOG_DEBUG;
        case Channel::TRACE_LINE:
            return LOG_TRACE;
    }
    // Reached only by a value outside the enumeration, which is then treated as the most verbose
    // kind.
    return LOG_TRACE;
}

void Trace(Channel in_channel,
           int in_traceLevel,
           const char* in_function,
           const char* in_file,
           int in_line,
           const std::string& in_text)
{
    if (Channel::ERROR_LINE == in_channel)
    {
        // The text is already formatted and goes through "%s", so a percent sign in a file name is
        // not read as a conversion. Log does the same.
        Impl::TraceError(in_function, in_file, in_line, "%s", in_text.c_str());
    }
    else
    {
        tavro_trace(in_traceLevel, in_function, in_file, in_line, "%s", in_text.c_str());
    }
}

void Log(Channel in_channel,
         ILogger& in_logger,
         const char* in_namespace,
         const char* in_class,
         const char* in_function,
         const std::string& in_text)
{
    switch (in_channel)
    {
        case Channel::ERROR_LINE:
            in_logger.LogError(in_namespace, in_class, in_function, "%s", in_text.c_str());
            break;
        case Channel::WARNING_LINE:
            in_logger.LogWarning(in_namespace, in_class, in_function, "%s", in_text.c_str());
            break;
        case Channel::DEBUG_LINE:
            in_logger.LogDebug(in_namespace, in_class, in_function, "%s", in_text.c_str());
            break;
        case Channel::TRACE_LINE:
            in_logger.LogTrace(in_namespace, in_class, in_function, "%s", in_text.c_str());
            break;
    }
}

} // namespace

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
{
    try
    {
        const bool toTrace = tavro_trace_on();
        const bool toLog = (nullptr != in_logger) && (in_logger->GetLogLevel() >= MinimumLogLevel(in_channel));
        // Skips the formatting when neither output wants the line, which keeps disabled reports
        // cheap.
        if (!toTrace && !toLog)
        {
            return;
        }
        va_list args;
        va_start(args, in_format);
        std::string text;
        // va_end must run on both paths, so a failure in formatting is caught, the list closed and
        // the exception passed to the outer handler.
        try
        {
            text = FormatText(in_format, args);
        }
        catch (...)
        {
            va_end(args);
            throw;
        }
        va_end(args);

        if (toTrace)
        {
            Trace(in_channel, in_traceLevel, in_function, in_file, in_line, text);
        }
        if (toLog)
        {
            Log(in_channel, *in_logger, in_namespace, in_class, in_function, text);
        }
    }
    // Supplies the handlers of the outer try; an exception leaving this noexcept function would
    // end the process.
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(in_logger, in_namespace, in_class, in_function)
}

tavro_wstring FromUTF8(const std::string& in_text)
{
    // The length passed is in bytes, not characters, as UTF-8 may use several bytes for one.
    return tavro_wstring(in_text.data(), static_cast<int32_t>(in_text.size()), ENC_UTF_8);
}

tavro_wstring Int64Text(int64_t in_value)
{
    return FromUTF8(NumberConverter::ConvertInt64ToString(in_value));
}

tavro_wstring UInt64Text(uint64_t in_value)
{
    return FromUTF8(NumberConverter::ConvertUInt64ToString(in_value));
}

std::string ErrorText(int in_errno)
{
    return tavro_strerror(in_errno);
}

} // namespace FileReport
} // namespace Support
} // namespace Tavro
