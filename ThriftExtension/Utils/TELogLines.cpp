#include "TELogLines.h"

#include "ThriftExtension/TEComponentId.h"
#include "Support/NarrowStringUtilities.h"
#include "Tools/trace.h"

#include <string>

namespace Tavro {
namespace ThriftExtension {

void TELogLines::Entrance()
{
    TAVRO_TRACE(4, "%s::%s: Entering function", m_class, m_function);
    if ((nullptr != m_log) && (m_log->GetLogLevel() >= Support::LOG_TRACE))
    {
        m_log->LogFunctionEntrance(TE_LOG_NAMESPACE, m_class, m_function);
    }
}

void TELogLines::Write(Support::LogLevel in_level, const char* in_format, va_list in_args)
{
    const bool toLog = (nullptr != m_log) && (m_log->GetLogLevel() >= in_level);
    const bool toTrace = tavro_trace_on();
    if (!toLog && !toTrace)
    {
        return;
    }
    const std::string text = Support::FormatText(in_format, in_args);
    if (toLog)
    {
        switch (in_level)
        {
        case Support::LOG_WARNING:
            m_log->LogWarning(TE_LOG_NAMESPACE, m_class, m_function, "%s", text.c_str());
            break;
        case Support::LOG_INFO:
            m_log->LogInfo(TE_LOG_NAMESPACE, m_class, m_function, "%s", text.c_str());
            break;
        case Support::LOG_TRACE:
            m_log->LogTrace(TE_LOG_NAMESPACE, m_class, m_function, "%s", text.c_str());
            break;
        default:
            m_log->LogDebug(TE_LOG_NAMESPACE, m_class, m_function, "%s", text.c_str());
            break;
        }
    }
    if (toTrace)
    {
        TAVRO_TRACE(Support::LOG_WARNING == in_level ? 2 : 3, "%s::%s: %s", m_class, m_function, text.c_str());
    }
}

#define TE_LOG_LINES_LEVEL(name, level)                   \
    void TELogLines::name(const char* in_format, ...)     \
    {                                                     \
        va_list args;                                     \
        va_start(args, in_format);                        \
        Write(level, in_format, args);                    \
        va_end(args);                                     \
    }
TE_LOG_LINES_LEVEL(Info, Support::LOG_INFO)
TE_LOG_LINES_LEVEL(Debug, Support::LOG_DEBUG)
TE_LOG_LINES_LEVEL(Warning, Support::LOG_WARNING)
TE_LOG_LINES_LEVEL(Trace, Support::LOG_TRACE)
#undef TE_LOG_LINES_LEVEL

} // namespace ThriftExtension
} // namespace Tavro
