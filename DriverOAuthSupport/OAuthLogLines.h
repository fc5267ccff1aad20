// The lines of an OAuth operation: the driver-support lines under the
// namespace its kind logs with.
#pragma once

#include "DriverSupport/DSLogLines.h"

namespace Tavro {
namespace DriverOAuthSupport {

// The connection, settings and REST action.
extern const char* const OAUTH_LOG_NAMESPACE; // "DriverOAuthSupport"
// The token providers.
extern const char* const OAUTH_PROVIDER_LOG_NAMESPACE; // "Tavro::DriverOAuthSupport"

class OAuthLogLines : public DriverSupport::DSLogLines
{
public:
    // The log may be null.
    OAuthLogLines(Support::ILogger* in_log, const char* in_namespace, const char* in_class, const char* in_function)
        : DSLogLines(in_log, in_class, in_function, in_namespace)
    {
    }
};

} // namespace DriverOAuthSupport
} // namespace Tavro
