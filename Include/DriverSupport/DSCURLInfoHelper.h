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
    // libcurl's version record at debug level, one line a field and one a
    // feature (ENABLED or DISABLED); "cURL version info unavailable." when
    // libcurl gives none.
    static void LogCURLVersionInfo(Support::ILogger& in_log);

    // Each line whose name before the first colon is in the set (compared
    // without regard to case) becomes the name followed by ": **********".
    static void HideSensitiveHeaders(std::string& io_headers, const std::set<std::string>& in_names);

    // Drops the query string from the target of the request line ("GET
    // /path?query HTTP/1.1") that opens a block of outgoing headers.
    static void HideRequestQuery(std::string& io_headers);

    // The name of a curl_version_info age: "UNKNOWN" for one not listed.
    static const char* GetVersionAgeName(int in_age);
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
    // Outgoing request lines lose their query string (a pre-signed link
    // carries its credentials there).
    bool m_hideRequestQuery = false;
};

// libcurl's CURLOPT_DEBUGFUNCTION over a DSCURLDebugData (which may be
// null): debug lines only; always 0.
extern "C" int DSCURLDebugCallback(CURL* in_handle, curl_infotype in_type, char* in_data, size_t in_size,
                                   void* in_debugData);

} // namespace DriverSupport
} // namespace Tavro
