// Logging of the message classes: to the driver log when a driver with a log
// is installed, and to the trace channel when it is on. Without a driver there
// is nowhere to log, which is normal in tools and early start-up.
#pragma once

#include "Support/ILogger.h"
#include "Tools/trace.h"

namespace Tavro {
namespace DSI {
namespace Messages {

// The driver log, or null when no driver (or no log) is installed.
Support::ILogger* DriverLogOrNull();

} // namespace Messages
} // namespace DSI
} // namespace Tavro

// DSI_MESSAGE_LOG(LOG_ERROR, LogError, "DSIXmlMessageReader", "OpenFile", "format", args...)
#define DSI_MESSAGE_LOG(level, method, className, functionName, ...)                           \
    do                                                                                         \
    {                                                                                          \
        TAVRO_TRACE(2, __VA_ARGS__);                                                           \
        ::Tavro::Support::ILogger* dsiMessageLog_ = ::Tavro::DSI::Messages::DriverLogOrNull(); \
        if (dsiMessageLog_ && (dsiMessageLog_->GetLogLevel() >= ::Tavro::Support::level))      \
        {                                                                                      \
            dsiMessageLog_->method("Tavro::DSI", (className), (functionName), __VA_ARGS__);    \
        }                                                                                      \
    } while (0)
