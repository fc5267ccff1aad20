// Makes the driver-support loggers, and two helpers of code that logs errors.
#pragma once

#include "Support/tavro_wstring.h"

namespace Tavro {
namespace Support {
class ErrorException;
} // namespace Support

namespace DriverSupport {

class DSLogger;

class DSLoggerFactory
{
public:
    // A new logger, owned by the caller.
    static DSLogger* CreateLogger(const Support::tavro_wstring& in_logName);

    // The exception's message in "en-US", through the DSI driver's message
    // source; empty when no DSI driver exists. Logs are read in English
    // whatever the user's locale.
    static Support::tavro_wstring GetErrorMessageEnUS(Support::ErrorException& in_exception);

    // The product passes the connection's "ActivityId"; on this platform it
    // changes nothing.
    static void SetActivityId(const Support::tavro_wstring& in_activityId, DSLogger& io_logger);
};

} // namespace DriverSupport
} // namespace Tavro
