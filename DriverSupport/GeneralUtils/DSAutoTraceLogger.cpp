#include "DriverSupport/DSAutoTraceLogger.h"

#include "DriverSupport/DSLogLines.h"

namespace Tavro {
namespace DriverSupport {

DSAutoTraceLogger::DSAutoTraceLogger(Support::ILogger* in_logger, const std::string& in_message)
    : m_message(in_message), m_logger(in_logger)
{
    DSLogLines(m_logger, "DSAutoTraceLogger", "DSAutoTraceLogger").Entrance();
}

DSAutoTraceLogger::~DSAutoTraceLogger()
{
    // The message is data, never a format: it may hold a per cent sign.
    DSLogLines(m_logger, "DSAutoTraceLogger", "~DSAutoTraceLogger").Trace("%s", m_message.c_str());
}

} // namespace DriverSupport
} // namespace Tavro
