// Plain HTTP(S) requests over one libcurl easy handle: one request at a
// time, the answer body returned as text. The status-endpoint discovery
// client makes its GET of the status document with it. It logs nothing;
// every failure is an ErrorException whose first parameter is the service
// name given at construction, so that the message says which service failed.
//
// The handle's options live in the object too: the proxy, TLS and
// credential settings applied, the time-out and the redirect rule are set
// again after every reset of the handle (SetEndpoint), so that each request
// goes through the configured proxy, checks against the configured CA file,
// sends its credentials and stays within its time-out.
#pragma once

#include "DriverSupport/DSSSLSettings.h"

#include <curl/curl.h>

#include <cstddef>
#include <memory>
#include <string>

namespace Tavro {
namespace Drune {

struct CurlEasyCleanup
{
    void operator()(CURL* in_handle) const { curl_easy_cleanup(in_handle); }
};

class RESTAction
{
public:
    static const std::string ALL;
    static const std::string PROTOBUF;
    static const std::string TEXT_PLAIN;

    enum RequestType
    {
        DELETE = 0,
        GET = 1,
        POST = 2,
        PUT = 3
    };

    // in_timeoutMs above 0 limits every whole request. A failed request
    // names in_keysToCheck, the connection keys that give its address, when
    // there are such.
    RESTAction(const std::string& in_baseUrl, std::string in_serviceName, int in_timeoutMs, bool in_followRedirects,
               std::string in_keysToCheck = std::string());
    ~RESTAction() = default;

    RESTAction(const RESTAction&) = delete;
    RESTAction& operator=(const RESTAction&) = delete;

    // Empties the parameter, the Location and the status, resets the handle
    // and applies the kept options again.
    void SetEndpoint(const std::string& in_endpoint);

    // The query string of a GET, or the body of a POST or PUT.
    void SetParameter(const std::string& in_parameter);

    // Percent-encodes every byte but ASCII letters, digits and "-._~".
    void Encode(const std::string& in_text, std::string& out_encoded) const;

    // Each is kept and applied again after every SetEndpoint.
    void ApplyProxySettings(const DriverSupport::DSHttpProxySettings& in_proxy);
    void ApplySslSettings(const DriverSupport::DSSSLSettings& in_ssl);
    void ApplyUidPwdSettings(const DriverSupport::DSUidPwdSettings& in_credentials);

    void Get(std::string& out_body);
    void Post(const std::string& in_contentType, const std::string& in_accept);
    void Put(const std::string& in_contentType, const std::string& in_accept);
    void Delete();

    void DoAction(RequestType in_type, const std::string& in_contentType, const std::string& in_accept);

    // The value of the last "Location" header of the last answer (the
    // header's name in any case).
    const std::string& GetLocation() const { return m_location; }
    // The HTTP status of the last answer; 0 before the first.
    long GetResponseCode() const { return m_responseCode; }

private:
    void ApplyConstructionOptions();
    void SetProxyOptions();
    void SetSslOptions();
    void SetUidPwdOptions();
    void Collect(std::string& out_body);
    [[noreturn]] void Fail(CURLcode in_code) const;
    [[noreturn]] void Fail(const std::string& in_reason) const;
    template <typename T>
    void SetOption(CURLoption in_option, T in_value);

    std::string m_baseUrl;
    std::string m_endpoint;
    std::string m_location;
    std::string m_parameter;
    std::string m_serviceName;
    std::string m_keysToCheck;
    // CURL is void: no AutoPtr can hold it.
    std::unique_ptr<CURL, CurlEasyCleanup> m_curl;
    long m_responseCode;

    int m_timeoutMs;
    bool m_followRedirects;
    bool m_hasProxy;
    bool m_hasSsl;
    bool m_hasCredentials;
    DriverSupport::DSHttpProxySettings m_proxySettings;
    // The SSL-context callback reads this copy during each request.
    DriverSupport::DSSSLSettings m_sslSettings;
    DriverSupport::DSUidPwdSettings m_credentials;
};

// libcurl callbacks; they return the number of bytes taken.
// The answer body, appended to the std::string the user pointer names.
size_t WriteResponseToString(char* in_data, size_t in_size, size_t in_count, void* in_target);
// A "Location: " header line (the name in any case) replaces the std::string the user pointer names.
size_t WriteHeaderToString(char* in_data, size_t in_size, size_t in_count, void* in_location);
// The upload body, taken from the front of the std::string the user pointer names.
size_t ReadParameter(char* out_buffer, size_t in_size, size_t in_count, void* in_parameter);

} // namespace Drune
} // namespace Tavro
