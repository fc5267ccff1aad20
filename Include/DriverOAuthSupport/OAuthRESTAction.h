// One HTTPS request against an OAuth endpoint on a reused libcurl easy
// handle: the connection's proxy, TLS settings, SSL-context callback and
// user agent, and libcurl's own trace at debug level (secrets masked). The
// status and body are handed back unjudged.
#pragma once

#include "DriverOAuthSupport/OAuthSettings.h"
#include "DriverSupport/DSSSLSettings.h"

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace DriverOAuthSupport {

// 0: GET, 1: POST; anything else is refused.
typedef int32_t OAuthRequestType;

class OAuthRESTAction
{
public:
    // The logger must not be null. A handle that cannot be made raises
    // "OAuthAPIErr".
    OAuthRESTAction(const std::string& in_baseUrl, const oauth_rest_settings& in_rest,
                    const DriverSupport::DSSSLSettings& in_ssl, Support::ILogger* in_logger);
    ~OAuthRESTAction();
    OAuthRESTAction(const OAuthRESTAction&) = delete;
    OAuthRESTAction& operator=(const OAuthRESTAction&) = delete;

    // Clears the per-request state (parameters, location, status).
    void Reset();
    void SetBaseURL(const std::string& in_baseUrl);
    // Resets first: set the parameters after the endpoint.
    void SetEndpoint(const std::string& in_endpoint);
    void SetParameter(const std::string& in_parameters);
    void Post(const std::string& in_contentType, std::string& out_response);
    // Only https URLs are fetched, redirects included; anything else fails
    // with "OAuthAPIErr".
    void DoAction(OAuthRequestType in_type, const std::string& in_contentType, std::string& out_response);

    int64_t GetResponseCode() const { return m_responseCode; }
    const std::string& GetLocation() const { return m_location; }
    const std::string& GetUserAgent() const { return m_userAgent; }

private:
    // A failing option fails as Fail says.
    template <typename T>
    void SetOption(CURLoption in_option, T in_value);
    // The standardized SSL error for the code, else "OAuthAPIErr".
    [[noreturn]] void Fail(CURLcode in_code);

    Support::ILogger* m_logger;
    std::string m_proxyHost;
    uint16_t m_proxyPort;
    std::string m_proxyUid;
    std::string m_proxyPwd;
    curl_ssl_ctx_callback m_sslCtxFunction;
    DriverSupport::DSSSLSettings m_sslSettings;
    std::string m_baseUrl;
    std::string m_endpoint;
    std::string m_location;
    std::string m_parameters;
    std::string m_userAgent;
    CURL* m_curl;
    int64_t m_responseCode;
    bool m_verbose;
};

extern "C" {
// libcurl's debug callback: the kind, and the data with its length (bodies
// as byte counts only, TLS records skipped, credential headers masked).
int OAuthLoggingCallback(CURL* in_handle, curl_infotype in_type, char* in_data, size_t in_size, void* in_logger);
// Keeps the value of a "Location: " header.
size_t OAuthWriteHeaderToString(char* in_buffer, size_t in_size, size_t in_count, std::string* io_location);
size_t OAuthWriteResponseToString(char* in_buffer, size_t in_size, size_t in_count, std::string* io_response);
}

// The header block with the values of "Authorization", "Proxy-Authorization",
// "Cookie" and "Set-Cookie" (names in any case) replaced by ten asterisks.
std::string MaskCredentialHeaders(const std::string& in_headers);

} // namespace DriverOAuthSupport
} // namespace Tavro
