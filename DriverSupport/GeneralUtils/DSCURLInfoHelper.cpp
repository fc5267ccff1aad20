/*
 * Writes what libcurl reports, its debug output and its version data, to the driver log.
 * DSCURLDebugCallback receives the debug output and passes header text through
 * HideSensitiveHeaders and HideRequestQuery before logging it, as the DSCURLDebugData behind its
 * user pointer directs. LogCURLVersionInfo uses the two name tables to turn libcurl's age number
 * and feature bits into readable lines.
 */
#include "DriverSupport/DSCURLInfoHelper.h"
#include "Support/NameCase.h"

#include "../Core/DSLogLines.h"

#include <curl/curl.h>

#include <strings.h>

#include <algorithm>

#include <string>
#include <utility>

namespace Tavro {
namespace DriverSupport {

namespace {

// libcurl's feature bits from bit 0 to bit 21 with their libcurl names.
#define DS_CURL_FEATURE(name) {CURL_VERSION_##name, "CURL_VERSION_" #name}
const std::pair<int, const char*> s_curlFeatures[] = {
    DS_CURL_FEATURE(IPV6),
    DS_CURL_FEATURE(KERBEROS4),
    DS_CURL_FEATURE(SSL),
    DS_CURL_FEATURE(LIBZ),
    DS_CURL_FEATURE(NTLM),
    DS_CURL_FEATURE(GSSNEGOTIATE),
    DS_CURL_FEATURE(DEBUG),
    DS_CURL_FEATURE(ASYNCHDNS),
    DS_CURL_FEATURE(SPNEGO),
    DS_CURL_FEATURE(LARGEFILE),
    DS_CURL_FEATURE(IDN),
    DS_CURL_FEATURE(SSPI),
    DS_CURL_FEATURE(CONV),
    DS_CURL_FEATURE(CURLDEBUG),
    DS_CURL_FEATURE(TLSAUTH_SRP),
    DS_CURL_FEATURE(NTLM_WB),
    DS_CURL_FEATURE(HTTP2),
    DS_CURL_FEATURE(GSSAPI),
    DS_CURL_FEATURE(KERBEROS5),
    DS_CURL_FEATURE(UNIX_SOCKETS),
    DS_CURL_FEATURE(PSL),
    DS_CURL_FEATURE(HTTPS_PROXY),
};
#undef DS_CURL_FEATURE

const std::pair<int, const char*> s_versionAges[] = {
    {0, "CURLVERSION_FIRST"}, {1, "CURLVERSION_SECOND"}, {2, "CURLVERSION_THIRD"},
    {3, "CURLVERSION_FOURTH"}, {10, "CURLVERSION_LAST"}};

// Guards the %s arguments below: libcurl leaves a version string null when the matching library is
// not built in, and a null %s is undefined.
const char* OrNone(const char* in_text)
{
    return (nullptr == in_text) ? "" : in_text;
}

// Indexed by the numeric value of curl_infotype, so the order must follow libcurl's enum from 0 to
// 7. The range check in DSCURLDebugCallback relies on these eight entries.
const char* const DS_CURL_DEBUG_INFO_TYPENAME[] = {"CURLINFO_TEXT",        "CURLINFO_HEADER_IN",
                                                   "CURLINFO_HEADER_OUT",  "CURLINFO_DATA_IN",
                                                   "CURLINFO_DATA_OUT",    "CURLINFO_SSL_DATA_IN",
                                                   "CURLINFO_SSL_DATA_OUT", "CURLINFO_END"};

// HTTP header names ignore case but the set's own lookup does not, hence the scan over the names
// instead of find().
bool HoldsName(const std::set<std::string>& in_names, const std::string& in_name)
{
    for (const std::string& name : in_names)
    {
        if (0 == Support::AsciiCompareNoCase(name.c_str(), in_name.c_str()))
        {
            return true;
        }
    }
    return false;
}

} // namespace

// Rebuilds the block line by line and swaps it in at the end. With "authorization" in in_names,
// "Authorization: abc\r\n" becomes "Authorization: **********\r\n". The mask has a fixed length,
// so it does not show how long the value was. Lines without a colon, such as the status line
// "HTTP/1.1 200 OK" or the blank end line, are copied as they are.
void DSCURLInfoHelper::HideSensitiveHeaders(std::string& io_headers, const std::set<std::string>& in_names)
{
    std::string result;
    size_t start = 0;
    while (start < io_headers.size())
    {
        size_t end = io_headers.find('\n', start);
        // One past the line feed, or the end of the text for an unfinished last line; either way
        // the loop moves forward.
        end = (std::string::npos == end) ? io_headers.size() : end + 1;
        const std::string line = io_headers.substr(start, end - start);
        const size_t colon = line.find(':');
        if (std::string::npos != colon && HoldsName(in_names, line.substr(0, colon)))
        {
            // The original line ending is put back, so the masked block keeps its line structure.
            const bool crlf = line.size() >= 2 && '\r' == line[line.size() - 2];
            result += line.substr(0, colon) + ": **********" + (('\n' == line.back()) ? (crlf ? "\r\n" : "\n") : "");
        }
        else
        {
            result += line;
        }
        start = end;
    }
    io_headers.swap(result);
}

// "GET /a?x=1 HTTP/1.1" has its target from index 4 to 10 and the question mark at 6, so four
// characters go and "GET /a HTTP/1.1" remains.
void DSCURLInfoHelper::HideRequestQuery(std::string& io_headers)
{
    // The request line is the block's first line: METHOD SP target SP version.
    const size_t lineEnd = std::min(io_headers.find('\n'), io_headers.size());
    const size_t targetStart = io_headers.find(' ');
    if (std::string::npos == targetStart || targetStart >= lineEnd)
    {
        return;
    }
    // npos is the largest size_t, so std::min falls back to the line end when no second space
    // follows.
    const size_t targetEnd = std::min(io_headers.find(' ', targetStart + 1), lineEnd);
    const size_t query = io_headers.find('?', targetStart);
    // Also false when there is no question mark (npos) or when the first one lies in a later
    // header, which must stay whole.
    if (query < targetEnd)
    {
        io_headers.erase(query, targetEnd - query);
    }
}

// Returns 0 on every path, as libcurl requires of a debug callback. The user pointer must be a
// DSCURLDebugData or null.
extern "C" int DSCURLDebugCallback(CURL* /* in_handle */, curl_infotype in_type, char* in_data, size_t in_size,
                                   void* in_debugData)
{
    const DSCURLDebugData* const debug = static_cast<const DSCURLDebugData*>(in_debugData);
    if ((nullptr == debug) || (nullptr == debug->m_log) || (debug->m_log->GetLogLevel() < Support::LOG_DEBUG))
    {
        return 0;
    }
    DSLogLines lines(debug->m_log, "DSCURLUtils", "DSCURLDebugCallback");
    const int type = static_cast<int>(in_type);
    lines.Debug("Info type: %s", (type >= 0 && type <= 7) ? DS_CURL_DEBUG_INFO_TYPENAME[type] : "UNKNOWN");
    if ((nullptr == in_data) || (0 == in_size))
    {
        return 0;
    }
    // Bodies are logged by size alone; their content stays out of the log.
    if ((CURLINFO_DATA_IN == in_type) || (CURLINFO_DATA_OUT == in_type))
    {
        lines.Debug("Byte size: \n%zu", in_size);
        return 0;
    }
    if ((CURLINFO_SSL_DATA_IN == in_type) || (CURLINFO_SSL_DATA_OUT == in_type))
    {
        return 0;
    }
    // libcurl's buffer is not null-terminated, so the size bounds the copy. The masking then edits
    // this copy and leaves libcurl's data untouched.
    std::string text(in_data, in_size);
    if (((CURLINFO_HEADER_OUT == in_type) || (CURLINFO_HEADER_IN == in_type)) && (nullptr != debug->m_sensitiveHeaders))
    {
        DSCURLInfoHelper::HideSensitiveHeaders(text, *debug->m_sensitiveHeaders);
    }
    // Outgoing headers alone begin with a request line.
    if ((CURLINFO_HEADER_OUT == in_type) && debug->m_hideRequestQuery)
    {
        DSCURLInfoHelper::HideRequestQuery(text);
    }
    lines.Debug("Info data: \n%s", text.c_str());
    return 0;
}

// An age without a row in s_versionAges, such as 5, gives "UNKNOWN".
const char* DSCURLInfoHelper::GetVersionAgeName(int in_age)
{
    for (const auto& age : s_versionAges)
    {
        if (age.first == in_age)
        {
            return age.second;
        }
    }
    return "UNKNOWN";
}

void DSCURLInfoHelper::LogCURLVersionInfo(Support::ILogger& in_log)
{
    DSLogLines lines(&in_log, "DSCURLUtils", "LogCURLVersionInfo");
    lines.Entrance();
    // Nothing to ask libcurl for when no line would be written: a connect
    // makes this call each time.
    if (!lines.IsWritten(Support::LOG_DEBUG))
    {
        return;
    }
    const curl_version_info_data* info = curl_version_info(CURLVERSION_TENTH);
    // The curl_version_info wrapper in DSCURLLibrary.cpp answers null when libcurl could not be
    // loaded.
    if (nullptr == info)
    {
        lines.Debug("cURL version info unavailable.");
        return;
    }
    lines.Debug("age: %s", GetVersionAgeName(static_cast<int>(info->age)));
    lines.Debug("version: %s", OrNone(info->version));
    lines.Debug("version_num: %u", info->version_num);
    lines.Debug("host: %s", OrNone(info->host));
    for (const auto& feature : s_curlFeatures)
    {
        lines.Debug("%s: %s", feature.second, (0 != (info->features & feature.first)) ? "ENABLED" : "DISABLED");
    }
    lines.Debug("ssl_version: %s", OrNone(info->ssl_version));
    lines.Debug("ssl_version_num: %ld", info->ssl_version_num);
    lines.Debug("libz_version: %s", OrNone(info->libz_version));
    lines.Debug("ares: %s", OrNone(info->ares));
    lines.Debug("ares_num: %d", info->ares_num);
    lines.Debug("libidn: %s", OrNone(info->libidn));
    lines.Debug("iconv_ver_num: %d", info->iconv_ver_num);
    lines.Debug("libssh_version: %s", OrNone(info->libssh_version));
}

} // namespace DriverSupport
} // namespace Tavro
