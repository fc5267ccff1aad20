// The file logger of the driver-support logger: a rotating DSI file logger
// whose write path DSLogger calls, under its own lock, for lines it let pass.
#pragma once

#include "DSI/DSIFileLogger.h"

namespace Tavro {
namespace DriverSupport {

class DSLogger;

class DSFileLogger : public DSI::DSIFileLogger
{
public:
    using DSIFileLogger::DSIFileLogger;

private:
    friend class DSLogger;
};

} // namespace DriverSupport
} // namespace Tavro
