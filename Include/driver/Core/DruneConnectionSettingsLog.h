// The settings a connection runs with, written to its log once the connect
// has succeeded: the product's own lines, then the transport settings'
// (TESettings::LogSettings). No line shows a password, secret or token.
#pragma once

#include "driver/Core/DruneSettings.h"

#include <cstdint>
#include <string>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace Drune {

// in_establishTimeout is the connect time-out in seconds (0 for none),
// in_givenServerType the server type as configured (3 before it is stored
// as 2), in_serverVersion the server's version text.
void LogConnectionSettings(Support::ILogger& in_log, const DruneSettings& in_settings, int in_establishTimeout,
                           int32_t in_givenServerType, const std::string& in_serverVersion);

} // namespace Drune
} // namespace Tavro
