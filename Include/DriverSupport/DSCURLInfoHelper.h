// Helpers around libcurl for the logs of drivers that make HTTP transfers.
#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <set>
#include <string>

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

    // Each line whose name before the first colon is in the set (compared
    // without regard to case) becomes the name followed by ": **********".
    static void HideSensitiveHeaders(std::string& io_headers, const std::set<std::string>& in_names);
};

// What the transfer debug callback logs with. Bodies are always logged by
// their size only and TLS records not at all, since either may carry a
// secret; in_logDataSizeOnly is kept for the callers that state it.
struct DSCURLDebugData
{
    Support::ILogger* m_log;
    // Header names whose values are masked; may be null.
    const std::set<std::string>* m_sensitiveHeaders;
    bool m_logDataSizeOnly;
};

// libcurl's CURLOPT_DEBUGFUNCTION over a DSCURLDebugData (which may be
// null): debug lines only; always 0.
extern "C" int DSCURLDebugCallback(CURL* in_handle, curl_infotype in_type, char* in_data, size_t in_size,
                                   void* in_debugData);

} // namespace DriverSupport
} // namespace Tavro
