#include "StorageReport.h"

#include "Support/ILogger.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/NumberConverter.h"
#include "Support/Tavro.h"
#include "Support/tavro_wstring.h"
#include "Tools/trace.h"

#include <cstdarg>

namespace Tavro {
namespace DSI {
namespace StorageReport {

namespace {

void ToLogger(Channel in_channel, Support::ILogger& in_logger, const char* in_namespace, const char* in_class,
              const char* in_function, const std::string& in_text)
{
    const Support::LogLevel level = in_logger.GetLogLevel();
    switch (in_channel)
    {
    case Channel::ERROR_LINE:
        if (level >= Support::LOG_ERROR)
        {
            in_logger.LogError(in_namespace, in_class, in_function, "%s", in_text.c_str());
        }
        break;
    case Channel::WARNING_LINE:
        if (level >= Support::LOG_WARNING)
        {
            in_logger.LogWarning(in_namespace, in_class, in_function, "%s", in_text.c_str());
        }
        break;
    case Channel::INFO_LINE:
        if (level >= Support::LOG_INFO)
        {
            in_logger.LogInfo(in_namespace, in_class, in_function, "%s", in_text.c_str());
        }
        break;
    case Channel::DEBUG_LINE:
        if (level >= Support::LOG_DEBUG)
        {
            in_logger.LogDebug(in_namespace, in_class, in_function, "%s", in_text.c_str());
        }
        break;
    case Channel::TRACE_LINE:
        if (level >= Support::LOG_TRACE)
        {
            in_logger.LogTrace(in_namespace, in_class, in_function, "%s", in_text.c_str());
        }
        break;
    }
}

} // namespace

void Emit(Channel in_channel, int in_traceLevel, Support::ILogger* in_logger, const char* in_namespace,
          const char* in_class, const char* in_function, const char* in_file, int in_line, const char* in_format,
          ...) noexcept
{
    if (!tavro_trace_on() && nullptr == in_logger)
    {
        return;
    }
    try
    {
        va_list args;
        va_start(args, in_format);
        const std::string text = Support::FormatText(in_format, args);
        va_end(args);
        if (tavro_trace_on())
        {
            tavro_trace(in_traceLevel, in_function, in_file, in_line, "%s", text.c_str());
        }
        if (nullptr != in_logger)
        {
            ToLogger(in_channel, *in_logger, in_namespace, in_class, in_function, text);
        }
    }
    catch (...)
    {
        TAVRO_TRACE(1, "Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.");
    }
}

Support::tavro_wstring Int64Text(int64_t in_value)
{
    return Support::tavro_wstring(Support::NumberConverter::ConvertInt64ToString(in_value));
}

Support::tavro_wstring UInt64Text(uint64_t in_value)
{
    return Support::tavro_wstring(Support::NumberConverter::ConvertUInt64ToString(in_value));
}

Support::tavro_wstring ErrnoText(int in_errno)
{
    return Support::tavro_wstring(Support::tavro_strerror(in_errno));
}

} // namespace StorageReport
} // namespace DSI
} // namespace Tavro
