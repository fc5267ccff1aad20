#include "DriverSupport/DSCURLInfoHelper.h"

#include "../Core/DSLogLines.h"

#include <curl/curl.h>

#include <strings.h>

#include <string>
#include <utility>

namespace Tavro {
namespace DriverSupport {

namespace {

// libcurl's feature bits from 1 to 2097152 with the names the log shows.
const std::pair<int, const char*> s_curlFeatures[] = {
    {CURL_VERSION_IPV6, "IPV6"},
    {CURL_VERSION_KERBEROS4, "KERBEROS4"},
    {CURL_VERSION_SSL, "SSL"},
    {CURL_VERSION_LIBZ, "LIBZ"},
    {CURL_VERSION_NTLM, "NTLM"},
    {CURL_VERSION_GSSNEGOTIATE, "GSSNEGOTIATE"},
    {CURL_VERSION_DEBUG, "DEBUG"},
    {CURL_VERSION_ASYNCHDNS, "ASYNCHDNS"},
    {CURL_VERSION_SPNEGO, "SPNEGO"},
    {CURL_VERSION_LARGEFILE, "LARGEFILE"},
    {CURL_VERSION_IDN, "IDN"},
    {CURL_VERSION_SSPI, "SSPI"},
    {CURL_VERSION_CONV, "CONV"},
    {CURL_VERSION_CURLDEBUG, "CURLDEBUG"},
    {CURL_VERSION_TLSAUTH_SRP, "TLSAUTH_SRP"},
    {CURL_VERSION_NTLM_WB, "NTLM_WB"},
    {CURL_VERSION_HTTP2, "HTTP2"},
    {CURL_VERSION_GSSAPI, "GSSAPI"},
    {CURL_VERSION_KERBEROS5, "KERBEROS5"},
    {CURL_VERSION_UNIX_SOCKETS, "UNIX_SOCKETS"},
    {CURL_VERSION_PSL, "PSL"},
    {CURL_VERSION_HTTPS_PROXY, "HTTPS_PROXY"},
};

const char* const DS_CURL_DEBUG_INFO_TYPENAME[] = {"CURLINFO_TEXT",        "CURLINFO_HEADER_IN",
                                                   "CURLINFO_HEADER_OUT",  "CURLINFO_DATA_IN",
                                                   "CURLINFO_DATA_OUT",    "CURLINFO_SSL_DATA_IN",
                                                   "CURLINFO_SSL_DATA_OUT", "CURLINFO_END"};

bool HoldsName(const std::set<std::string>& in_names, const std::string& in_name)
{
    for (const std::string& name : in_names)
    {
        if (0 == strcasecmp(name.c_str(), in_name.c_str()))
        {
            return true;
        }
    }
    return false;
}

} // namespace

void DSCURLInfoHelper::HideSensitiveHeaders(std::string& io_headers, const std::set<std::string>& in_names)
{
    std::string result;
    size_t start = 0;
    while (start < io_headers.size())
    {
        size_t end = io_headers.find('\n', start);
        end = (std::string::npos == end) ? io_headers.size() : end + 1;
        const std::string line = io_headers.substr(start, end - start);
        const size_t colon = line.find(':');
        if (std::string::npos != colon && HoldsName(in_names, line.substr(0, colon)))
        {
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
    if ((CURLINFO_DATA_IN == in_type) || (CURLINFO_DATA_OUT == in_type))
    {
        lines.Debug("Byte size: \n%zu", in_size);
        return 0;
    }
    if ((CURLINFO_SSL_DATA_IN == in_type) || (CURLINFO_SSL_DATA_OUT == in_type))
    {
        return 0;
    }
    std::string text(in_data, in_size);
    if (((CURLINFO_HEADER_OUT == in_type) || (CURLINFO_HEADER_IN == in_type)) && (nullptr != debug->m_sensitiveHeaders))
    {
        DSCURLInfoHelper::HideSensitiveHeaders(text, *debug->m_sensitiveHeaders);
    }
    lines.Debug("Info data: \n%s", text.c_str());
    return 0;
}

void DSCURLInfoHelper::LogCURLVersionInfo(Support::ILogger& in_log)
{
    DSLogLines lines(&in_log, "DSCURLInfoHelper", "LogCURLVersionInfo");
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    if (nullptr == info || nullptr == info->version)
    {
        lines.Info("cURL version info unavailable.");
        return;
    }
    std::string features;
    for (const auto& feature : s_curlFeatures)
    {
        if (0 != (info->features & feature.first))
        {
            features += features.empty() ? "" : " ";
            features += feature.second;
        }
    }
    lines.Info("cURL version: %s, SSL: %s, features: %s", info->version,
               nullptr != info->ssl_version ? info->ssl_version : "none", features.c_str());
}

} // namespace DriverSupport
} // namespace Tavro
