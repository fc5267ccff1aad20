#include "DriverSupport/DSLogLines.h"

#include "DriverSupport/DSComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Tools/trace.h"

#include <cstdio>
#include <vector>

namespace Tavro {
namespace DriverSupport {

void DSLogLines::Entrance()
{
    if (IsEnabled(Support::LOG_TRACE))
    {
        m_log->LogFunctionEntrance(m_namespace, m_class, m_function);
    }
}

bool DSLogLines::IsWritten(Support::LogLevel in_level) const
{
    return IsEnabled(in_level) || tavro_trace_on();
}

void DSLogLines::Write(Support::LogLevel in_level, const char* in_format, va_list in_args)
{
    const bool toLog = IsEnabled(in_level);
    const bool toTrace = tavro_trace_on();
    if (!toLog && !toTrace)
    {
        return;
    }
    va_list copy;
    va_copy(copy, in_args);
    const int length = std::vsnprintf(nullptr, 0, in_format, copy);
    va_end(copy);
    if (length < 0)
    {
        return;
    }
    std::vector<char> text(static_cast<size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), in_format, in_args);
    if (toLog)
    {
        switch (in_level)
        {
        case Support::LOG_INFO:
            m_log->LogInfo(m_namespace, m_class, m_function, "%s", text.data());
            break;
        case Support::LOG_WARNING:
            m_log->LogWarning(m_namespace, m_class, m_function, "%s", text.data());
            break;
        case Support::LOG_TRACE:
            m_log->LogTrace(m_namespace, m_class, m_function, "%s", text.data());
            break;
        case Support::LOG_ERROR:
            m_log->LogError(m_namespace, m_class, m_function, "%s", text.data());
            break;
        default:
            m_log->LogDebug(m_namespace, m_class, m_function, "%s", text.data());
            break;
        }
    }
    if (toTrace && Support::LOG_ERROR == in_level)
    {
        Support::Impl::TraceError(m_function, __FILE__, __LINE__, "%s::%s: %s", m_class, m_function, text.data());
    }
    else if (toTrace)
    {
        TAVRO_TRACE(3, "%s::%s: %s", m_class, m_function, text.data());
    }
}

#define DS_LOG_LINES_LEVEL(name, level)               \
    void DSLogLines::name(const char* in_format, ...) \
    {                                                 \
        va_list args;                                 \
        va_start(args, in_format);                    \
        Write(level, in_format, args);                \
        va_end(args);                                 \
    }
DS_LOG_LINES_LEVEL(Info, Support::LOG_INFO)
DS_LOG_LINES_LEVEL(Debug, Support::LOG_DEBUG)
DS_LOG_LINES_LEVEL(Warning, Support::LOG_WARNING)
DS_LOG_LINES_LEVEL(Trace, Support::LOG_TRACE)
DS_LOG_LINES_LEVEL(Error, Support::LOG_ERROR)
#undef DS_LOG_LINES_LEVEL

} // namespace DriverSupport
} // namespace Tavro
