// Writes one message when a scope ends, whichever way it is left: to the
// trace channel, and to the log at trace level when the log is at trace.
#pragma once

#include <string>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace DriverSupport {

class DSAutoTraceLogger
{
public:
    // in_logger may be null (trace channel only); it must outlive the object.
    DSAutoTraceLogger(Support::ILogger* in_logger, const std::string& in_message);
    virtual ~DSAutoTraceLogger();

    DSAutoTraceLogger(const DSAutoTraceLogger&) = delete;
    DSAutoTraceLogger& operator=(const DSAutoTraceLogger&) = delete;

private:
    std::string m_message;
    Support::ILogger* m_logger;
};

} // namespace DriverSupport
} // namespace Tavro
