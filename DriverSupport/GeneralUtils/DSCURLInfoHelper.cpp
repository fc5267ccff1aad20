#include "DriverSupport/DSCURLInfoHelper.h"

#include "../Core/DSLogLines.h"

#include <curl/curl.h>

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

} // namespace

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
