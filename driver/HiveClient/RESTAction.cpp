#include "driver/HiveClient/RESTAction.h"

#include "driver/Core/DruneConstants.h"
#include "DruneDiscoveryJson.h"

#include "DriverSupport/DSCURLSSLUtils.h"
#include "DriverSupport/DSCommonSSLUtils.h"
#include "Support/AutoPtr.h"

#include <cstring>
#include <strings.h>
#include <memory>
#include <vector>

namespace Tavro {
namespace Drune {

const std::string RESTAction::ALL = "*/*";
const std::string RESTAction::PROTOBUF = "application/x-protobuf";
const std::string RESTAction::TEXT_PLAIN = "text/plain";

namespace {

const char s_headerContentType[] = "Content-Type: ";
const char s_headerAccept[] = "Accept: ";
const char LOCATION_PREFIX[] = "location: ";
const size_t LOCATION_PREFIX_LENGTH = sizeof(LOCATION_PREFIX) - 1;

// Header names are case-insensitive; HTTP/2 sends them in lower case.
bool IsLocationHeader(const char* in_data, size_t in_length)
{
    return in_length >= LOCATION_PREFIX_LENGTH && 0 == strncasecmp(in_data, LOCATION_PREFIX, LOCATION_PREFIX_LENGTH);
}

struct SlistDeallocator
{
    static void Free(curl_slist* in_list) { curl_slist_free_all(in_list); }
};

bool IsSuccessStatus(long in_status)
{
    return (in_status >= 200 && in_status <= 299) || 307 == in_status;
}

} // namespace

size_t WriteResponseToString(char* in_data, size_t in_size, size_t in_count, void* in_target)
{
    const size_t length = in_size * in_count;
    static_cast<std::string*>(in_target)->append(in_data, length);
    return length;
}

size_t WriteHeaderToString(char* in_data, size_t in_size, size_t in_count, void* in_location)
{
    const size_t length = in_size * in_count;
    if (IsLocationHeader(in_data, length))
    {
        size_t end = length;
        while (end > LOCATION_PREFIX_LENGTH && ('\r' == in_data[end - 1] || '\n' == in_data[end - 1]))
        {
            --end;
        }
        static_cast<std::string*>(in_location)
            ->assign(in_data + LOCATION_PREFIX_LENGTH, end - LOCATION_PREFIX_LENGTH);
    }
    return length;
}

size_t ReadParameter(char* out_buffer, size_t in_size, size_t in_count, void* in_parameter)
{
    std::string& parameter = *static_cast<std::string*>(in_parameter);
    const size_t capacity = in_size * in_count;
    const size_t count = (capacity < parameter.size()) ? capacity : parameter.size();
    std::memcpy(out_buffer, parameter.data(), count);
    if (count < parameter.size())
    {
        parameter.erase(0, count);
    }
    return count;
}

template <typename T>
void RESTAction::SetOption(CURLoption in_option, T in_value)
{
    const CURLcode code = curl_easy_setopt(m_curl.get(), in_option, in_value);
    if (CURLE_OK != code)
    {
        Fail(code);
    }
}

RESTAction::RESTAction(const std::string& in_baseUrl, std::string in_serviceName, int in_timeoutMs,
                       bool in_followRedirects, std::string in_keysToCheck)
    : m_baseUrl(in_baseUrl),
      m_serviceName(std::move(in_serviceName)),
      m_keysToCheck(std::move(in_keysToCheck)),
      m_curl(curl_easy_init()),
      m_responseCode(0),
      m_timeoutMs(in_timeoutMs),
      m_followRedirects(in_followRedirects),
      m_hasProxy(false),
      m_hasSsl(false),
      m_hasCredentials(false)
{
    if (nullptr == m_curl.get())
    {
        Fail(CURLE_FAILED_INIT);
    }
    ApplyConstructionOptions();
}

void RESTAction::ApplyConstructionOptions()
{
    (void)curl_easy_setopt(m_curl.get(), CURLOPT_FOLLOWLOCATION, m_followRedirects ? 1L : 0L);
    if (m_timeoutMs > 0)
    {
        (void)curl_easy_setopt(m_curl.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(m_timeoutMs));
    }
}

void RESTAction::SetEndpoint(const std::string& in_endpoint)
{
    m_parameter.clear();
    curl_easy_reset(m_curl.get());
    m_location.clear();
    m_responseCode = 0;
    m_endpoint = in_endpoint;
    // The reset dropped every option: without them the request would bypass
    // the proxy, ignore the CA file, send no credentials and might hang.
    ApplyConstructionOptions();
    if (m_hasProxy)
    {
        SetProxyOptions();
    }
    if (m_hasSsl)
    {
        SetSslOptions();
    }
    if (m_hasCredentials)
    {
        SetUidPwdOptions();
    }
}

void RESTAction::SetParameter(const std::string& in_parameter)
{
    m_parameter = in_parameter;
}

void RESTAction::Encode(const std::string& in_text, std::string& out_encoded) const
{
    std::unique_ptr<char, void (*)(void*)> escaped(
        curl_easy_escape(m_curl.get(), in_text.data(), static_cast<int>(in_text.size())), curl_free);
    if (!escaped)
    {
        Fail(CURLE_OUT_OF_MEMORY);
    }
    out_encoded = escaped.get();
}

void RESTAction::ApplyProxySettings(const DriverSupport::DSHttpProxySettings& in_proxy)
{
    if (!in_proxy.m_useProxy)
    {
        return;
    }
    m_proxySettings = in_proxy;
    m_hasProxy = true;
    SetProxyOptions();
}

void RESTAction::SetProxyOptions()
{
    const std::string proxy = "http://" + m_proxySettings.m_host + ":" + std::to_string(m_proxySettings.m_port);
    (void)curl_easy_setopt(m_curl.get(), CURLOPT_PROXY, proxy.c_str());
    (void)curl_easy_setopt(m_curl.get(), CURLOPT_HTTPPROXYTUNNEL, 1L);
    (void)curl_easy_setopt(m_curl.get(), CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
    if (1 == m_proxySettings.m_proxyAuthType)
    {
        const std::string userPassword = m_proxySettings.m_user + ":" + m_proxySettings.m_password;
        (void)curl_easy_setopt(m_curl.get(), CURLOPT_PROXYUSERPWD, userPassword.c_str());
    }
}

void RESTAction::ApplySslSettings(const DriverSupport::DSSSLSettings& in_ssl)
{
    if (!in_ssl.m_isSSL)
    {
        return;
    }
    m_sslSettings = in_ssl;
    m_hasSsl = true;
    SetSslOptions();
}

void RESTAction::SetSslOptions()
{
    SetOption(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1));
    SetOption(CURLOPT_SSL_CTX_FUNCTION, DriverSupport::SslCtx_Callback);
    SetOption(CURLOPT_SSL_CTX_DATA, static_cast<void*>(&m_sslSettings));
    SetOption(CURLOPT_SSL_VERIFYPEER, 1L);
    // Without a file of its own, libcurl's system trust store serves.
    if (!DriverSupport::DSCommonSSLUtils::UsesSystemTrustStore(m_sslSettings))
    {
        SetOption(CURLOPT_CAINFO, m_sslSettings.m_trustedCerts.c_str());
    }
    SetOption(CURLOPT_SSL_VERIFYHOST, m_sslSettings.m_allowHostNameCNMismatch ? 0L : 2L);
}

void RESTAction::ApplyUidPwdSettings(const DriverSupport::DSUidPwdSettings& in_credentials)
{
    m_credentials = in_credentials;
    m_hasCredentials = true;
    SetUidPwdOptions();
}

void RESTAction::SetUidPwdOptions()
{
    SetOption(CURLOPT_USERNAME, m_credentials.m_user.c_str());
    SetOption(CURLOPT_PASSWORD, m_credentials.m_password.c_str());
    SetOption(CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
}

void RESTAction::Collect(std::string& out_body)
{
    SetOption(CURLOPT_WRITEFUNCTION, WriteResponseToString);
    SetOption(CURLOPT_WRITEDATA, static_cast<void*>(&out_body));
}

void RESTAction::Get(std::string& out_body)
{
    out_body.clear();
    Collect(out_body);
    DoAction(GET, ALL, "");
}

void RESTAction::Post(const std::string& in_contentType, const std::string& in_accept)
{
    std::string dropped;
    Collect(dropped);
    DoAction(POST, in_contentType, in_accept);
}

void RESTAction::Put(const std::string& in_contentType, const std::string& in_accept)
{
    std::string dropped;
    Collect(dropped);
    DoAction(PUT, in_contentType, in_accept);
}

void RESTAction::Delete()
{
    std::string dropped;
    Collect(dropped);
    DoAction(DELETE, ALL, ALL);
}

void RESTAction::DoAction(RequestType in_type, const std::string& in_contentType, const std::string& in_accept)
{
    m_location.clear();
    SetOption(CURLOPT_HEADERFUNCTION, WriteHeaderToString);
    SetOption(CURLOPT_HEADERDATA, static_cast<void*>(&m_location));
    std::string url = m_baseUrl + m_endpoint;
    if (GET == in_type && !m_parameter.empty())
    {
        url += "?" + m_parameter;
    }
    SetOption(CURLOPT_URL, url.c_str());
    // A DELETE's method would otherwise stay on the handle for the next
    // request made without SetEndpoint.
    SetOption(CURLOPT_CUSTOMREQUEST, static_cast<const char*>(nullptr));
    switch (in_type)
    {
    case DELETE:
        SetOption(CURLOPT_HTTPGET, 1L);
        SetOption(CURLOPT_CUSTOMREQUEST, "DELETE");
        break;
    case GET:
        SetOption(CURLOPT_HTTPGET, 1L);
        break;
    case POST:
        SetOption(CURLOPT_POST, 1L);
        SetOption(CURLOPT_POSTFIELDS, m_parameter.c_str());
        SetOption(CURLOPT_POSTFIELDSIZE, static_cast<long>(m_parameter.size()));
        break;
    case PUT:
        SetOption(CURLOPT_UPLOAD, 1L);
        SetOption(CURLOPT_READFUNCTION, ReadParameter);
        SetOption(CURLOPT_READDATA, static_cast<void*>(&m_parameter));
        SetOption(CURLOPT_INFILESIZE, static_cast<long>(m_parameter.size()));
        break;
    default:
        DiscoveryJson::ThrowDrune("DruneUnknownHttpRequestType", {std::to_string(static_cast<int>(in_type))});
    }

    const std::string contentType = s_headerContentType + in_contentType;
    const std::string accept = s_headerAccept + in_accept;
    Support::AutoPtr<curl_slist, SlistDeallocator> headers(curl_slist_append(nullptr, contentType.c_str()));
    curl_slist* withAccept = headers.Get() ? curl_slist_append(headers.Get(), accept.c_str()) : nullptr;
    if (nullptr == withAccept)
    {
        Fail(CURLE_OUT_OF_MEMORY);
    }
    SetOption(CURLOPT_HTTPHEADER, headers.Get());

    CURLcode code = curl_easy_perform(m_curl.get());
    // The list must not outlive this request on the handle.
    (void)curl_easy_setopt(m_curl.get(), CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    headers.Attach(nullptr);
    if (CURLE_OK != code)
    {
        Fail(code);
    }
    long status = 0;
    code = curl_easy_getinfo(m_curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (CURLE_OK != code)
    {
        Fail(code);
    }
    m_responseCode = status;
    if (!IsSuccessStatus(status))
    {
        Fail("HTTP status " + std::to_string(status));
    }
    m_parameter.clear();
}

void RESTAction::Fail(CURLcode in_code) const
{
    Fail(curl_easy_strerror(in_code));
}

void RESTAction::Fail(const std::string& in_reason) const
{
    if (m_keysToCheck.empty())
    {
        DiscoveryJson::ThrowDrune("DruneRESTErr", {m_serviceName, in_reason});
    }
    DiscoveryJson::ThrowDrune("DruneRESTErrCheckKeys", {m_serviceName, in_reason, m_keysToCheck});
}

} // namespace Drune
} // namespace Tavro
