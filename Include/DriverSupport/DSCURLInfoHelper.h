// Helpers around libcurl for the logs of drivers that make HTTP transfers.
#pragma once

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace DriverSupport {

class DSCURLInfoHelper
{
public:
    // The libcurl version and the names of its features, at info level;
    // "cURL version info unavailable." when libcurl gives none.
    static void LogCURLVersionInfo(Support::ILogger& in_log);
};

} // namespace DriverSupport
} // namespace Tavro
