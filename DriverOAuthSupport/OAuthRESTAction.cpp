#include "DriverOAuthSupport/OAuthRESTAction.h"

#include "OAuthErrors.h"
#include "OAuthLogLines.h"

#include "DriverSupport/DSCURLSSLUtils.h"
#include "DriverSupport/DSCommonSSLUtils.h"
#include "DriverSupport/DSProductHelper.h"

#include <strings.h>

#include <chrono>
#include <cstring>
#include <memory>

namespace Tavro {
namespace DriverOAuthSupport {

using Support::tavro_wstring;

namespace {

const char* const CLASS_NAME = "OAuthRESTAction";

const char* const CURL_DEBUINFO_TYPENAME[] = {"CURLINFO_TEXT",      "CURLINFO_HEADER_IN",    "CURLINFO_HEADER_OUT",
                                              "CURLINFO_DATA_IN",   "CURLINFO_DATA_OUT",     "CURLINFO_SSL_DATA_IN",
                                              "CURLINFO_SSL_DATA_OUT"};

const char* const HEADER_CONTENT_TYPE = "Content-Type: ";
const char* const LOCATION_HEADER = "Location: ";
// Only TLS: a token request carries a client secret.
const char* const ALLOWED_PROTOCOLS = "https";

// Headers whose values are credentials.
const char* const CREDENTIAL_HEADERS[] = {"Authorization", "Proxy-Authorization", "Cookie", "Set-Cookie"};
const char* const MASKED_VALUE = ": **********";

struct SlistFree
{
    void operator()(curl_slist* in_list) const { curl_slist_free_all(in_list); }
};

bool IsCredentialHeader(const std::string& in_name)
{
    for (const char* name : CREDENTIAL_HEADERS)
    {
        if (0 == strcasecmp(name, in_name.c_str()))
        {
            return true;
        }
    }
    return false;
}

} // namespace

std::string MaskCredentialHeaders(const std::string& in_headers)
{
    std::string masked;
    size_t start = 0;
    while (start < in_headers.size())
    {
        size_t end = in_headers.find('\n', start);
        const bool hasEnd = (std::string::npos != end);
        if (!hasEnd)
        {
            end = in_headers.size();
        }
        const std::string line = in_headers.substr(start, end - start);
        const size_t colon = line.find(':');
        if (std::string::npos != colon && IsCredentialHeader(line.substr(0, colon)))
        {
            masked += line.substr(0, colon) + MASKED_VALUE;
        }
        else
        {
            masked += line;
        }
        if (hasEnd)
        {
            masked += '\n';
        }
        start = end + 1;
    }
    return masked;
}

extern "C" {

int OAuthLoggingCallback(CURL* /* in_handle */, curl_infotype in_type, char* in_data, size_t in_size,
                         void* in_logger)
{
    if (nullptr == in_logger)
    {
        return 0;
    }
    OAuthLogLines lines(static_cast<Support::ILogger*>(in_logger), OAUTH_LOG_NAMESPACE, CLASS_NAME,
                        "LoggingCallback");
    const int type = static_cast<int>(in_type);
    if (type >= 0 && type <= CURLINFO_SSL_DATA_OUT)
    {
        lines.Debug("Info type: %s", CURL_DEBUINFO_TYPENAME[type]);
    }
    // TLS records are binary and would only show encrypted bytes.
    if (nullptr == in_data || 0 == in_size || CURLINFO_SSL_DATA_IN == in_type || CURLINFO_SSL_DATA_OUT == in_type)
    {
        return 0;
    }
    if (CURLINFO_DATA_IN == in_type || CURLINFO_DATA_OUT == in_type)
    {
        lines.Debug("Byte size: \n%d", static_cast<int>(in_size));
        return 0;
    }
    // libcurl's data is not NUL-terminated.
    std::string text(in_data, in_size);
    if (CURLINFO_HEADER_IN == in_type || CURLINFO_HEADER_OUT == in_type)
    {
        text = MaskCredentialHeaders(text);
    }
    lines.Debug("Info data: \n%.*s", static_cast<int>(text.size()), text.data());
    return 0;
}

size_t OAuthWriteHeaderToString(char* in_buffer, size_t in_size, size_t in_count, std::string* io_location)
{
    const size_t length = in_size * in_count;
    const size_t prefix = std::strlen(LOCATION_HEADER);
    if (length >= 10 && 0 == std::strncmp(in_buffer, LOCATION_HEADER, prefix))
    {
        size_t end = length;
        while (end > prefix && ('\r' == in_buffer[end - 1] || '\n' == in_buffer[end - 1]))
        {
            --end;
        }
        io_location->assign(in_buffer + prefix, end - prefix);
    }
    return length;
}

size_t OAuthWriteResponseToString(char* in_buffer, size_t in_size, size_t in_count, std::string* io_response)
{
    const size_t length = in_size * in_count;
    io_response->append(in_buffer, length);
    return length;
}
}

template <typename T>
void OAuthRESTAction::SetOption(CURLoption in_option, T in_value)
{
    const CURLcode code = curl_easy_setopt(m_curl, in_option, in_value);
    if (CURLE_OK != code)
    {
        Fail(code);
    }
}

OAuthRESTAction::OAuthRESTAction(const std::string& in_baseUrl, const oauth_rest_settings& in_rest,
                                 const DriverSupport::DSSSLSettings& in_ssl, Support::ILogger* in_logger)
    : m_logger(in_logger),
      m_proxyHost(in_rest.proxy_host),
      m_proxyPort(in_rest.proxy_port),
      m_proxyUid(in_rest.proxy_uid),
      m_proxyPwd(in_rest.proxy_pwd),
      m_sslCtxFunction(in_rest.ssl_ctx_function),
      m_sslSettings(in_ssl),
      m_baseUrl(in_baseUrl),
      m_curl(curl_easy_init()),
      m_responseCode(0),
      m_verbose(nullptr != in_logger && in_logger->GetLogLevel() >= Support::LOG_DEBUG)
{
    OAuthLogLines(m_logger, OAUTH_LOG_NAMESPACE, CLASS_NAME, "OAuthRESTAction").Entrance();
    if (nullptr == m_curl)
    {
        ThrowOAuthError("OAuthAPIErr", {curl_easy_strerror(CURLE_FAILED_INIT)});
    }
    m_userAgent = DriverSupport::DSProductHelper::GetUserAgentString(tavro_wstring(""), tavro_wstring("")).GetAsUTF8();
    Reset();
}

OAuthRESTAction::~OAuthRESTAction()
{
    curl_easy_cleanup(m_curl);
}

void OAuthRESTAction::Reset()
{
    OAuthLogLines(m_logger, OAUTH_LOG_NAMESPACE, CLASS_NAME, "Reset").Entrance();
    m_parameters.clear();
    m_location.clear();
    m_responseCode = 0;
    curl_easy_reset(m_curl);
    (void)curl_easy_setopt(m_curl, CURLOPT_TCP_KEEPALIVE, 1L);
    if (m_verbose)
    {
        (void)curl_easy_setopt(m_curl, CURLOPT_DEBUGFUNCTION, OAuthLoggingCallback);
        (void)curl_easy_setopt(m_curl, CURLOPT_DEBUGDATA, static_cast<void*>(m_logger));
        (void)curl_easy_setopt(m_curl, CURLOPT_VERBOSE, 1L);
    }
    SetOption(CURLOPT_HEADERFUNCTION, OAuthWriteHeaderToString);
    SetOption(CURLOPT_HEADERDATA, static_cast<void*>(&m_location));
}

void OAuthRESTAction::SetBaseURL(const std::string& in_baseUrl)
{
    m_baseUrl = in_baseUrl;
}

void OAuthRESTAction::SetEndpoint(const std::string& in_endpoint)
{
    OAuthLogLines(m_logger, OAUTH_LOG_NAMESPACE, CLASS_NAME, "SetEndpoint").Entrance();
    Reset();
    m_endpoint = in_endpoint;
}

void OAuthRESTAction::SetParameter(const std::string& in_parameters)
{
    m_parameters = in_parameters;
}

void OAuthRESTAction::Post(const std::string& in_contentType, std::string& out_response)
{
    OAuthLogLines(m_logger, OAUTH_LOG_NAMESPACE, CLASS_NAME, "Post").Entrance();
    DoAction(1, in_contentType, out_response);
}

void OAuthRESTAction::DoAction(OAuthRequestType in_type, const std::string& in_contentType, std::string& out_response)
{
    OAuthLogLines lines(m_logger, OAUTH_LOG_NAMESPACE, CLASS_NAME, "DoAction");
    std::string url = m_baseUrl + m_endpoint;
    if (0 == in_type && !m_parameters.empty())
    {
        url += "?" + m_parameters;
    }
    SetOption(CURLOPT_URL, url.c_str());
    SetOption(CURLOPT_PROTOCOLS_STR, ALLOWED_PROTOCOLS);
    SetOption(CURLOPT_REDIR_PROTOCOLS_STR, ALLOWED_PROTOCOLS);
    SetOption(CURLOPT_IPRESOLVE, static_cast<long>(CURL_IPRESOLVE_V4));
    SetOption(CURLOPT_SSL_VERIFYPEER, 1L);
    SetOption(CURLOPT_SSL_VERIFYHOST, m_sslSettings.m_allowHostNameCNMismatch ? 0L : 2L);
    if (nullptr != m_sslCtxFunction)
    {
        SetOption(CURLOPT_SSL_CTX_DATA, static_cast<void*>(&m_sslSettings));
        (void)curl_easy_setopt(m_curl, CURLOPT_SSL_CTX_FUNCTION, m_sslCtxFunction);
    }
    // Without a file of its own, libcurl's system trust store serves.
    if (!DriverSupport::DSCommonSSLUtils::UsesSystemTrustStore(m_sslSettings))
    {
        SetOption(CURLOPT_CAINFO, m_sslSettings.m_trustedCerts.c_str());
    }
    if (1 == in_type)
    {
        SetOption(CURLOPT_POST, 1L);
        SetOption(CURLOPT_HTTPGET, 0L);
        SetOption(CURLOPT_UPLOAD, 0L);
        // An empty body is sent as such: without one libcurl would read the
        // process's standard input.
        SetOption(CURLOPT_POSTFIELDS, m_parameters.c_str());
        SetOption(CURLOPT_POSTFIELDSIZE, static_cast<long>(m_parameters.size()));
        lines.Info("Sending POST request to %s", url.c_str());
    }
    else if (0 == in_type)
    {
        SetOption(CURLOPT_HTTPGET, 1L);
        SetOption(CURLOPT_POST, 0L);
        SetOption(CURLOPT_UPLOAD, 0L);
        lines.Info("Sending GET request to %s", url.c_str());
    }
    else
    {
        ThrowOAuthError("OAuthAPIUnknownRequestType", {std::to_string(in_type)});
    }
    out_response.clear();
    SetOption(CURLOPT_WRITEFUNCTION, OAuthWriteResponseToString);
    SetOption(CURLOPT_WRITEDATA, static_cast<void*>(&out_response));
    std::string proxy;
    if (!m_proxyHost.empty())
    {
        lines.Info("Using proxy to %s:%d", m_proxyHost.c_str(), static_cast<int>(m_proxyPort));
        proxy = m_proxyHost + ":" + std::to_string(m_proxyPort);
        SetOption(CURLOPT_PROXY, proxy.c_str());
        if (!m_proxyUid.empty())
        {
            SetOption(CURLOPT_PROXYUSERNAME, m_proxyUid.c_str());
        }
        if (!m_proxyPwd.empty())
        {
            SetOption(CURLOPT_PROXYPASSWORD, m_proxyPwd.c_str());
        }
    }
    const std::string contentType = HEADER_CONTENT_TYPE + in_contentType;
    std::unique_ptr<curl_slist, SlistFree> headers(curl_slist_append(nullptr, contentType.c_str()));
    CURLcode code = CURLE_OK;
    if (!headers || CURLE_OK != (code = curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, headers.get())))
    {
        ThrowOAuthError("OAuthAPIErr", {curl_easy_strerror(headers ? code : CURLE_OUT_OF_MEMORY)});
    }
    if (!m_userAgent.empty())
    {
        (void)curl_easy_setopt(m_curl, CURLOPT_USERAGENT, m_userAgent.c_str());
    }

    lines.Trace("Send REST request.");
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    code = curl_easy_perform(m_curl);
    // The list must not outlive this request on the handle.
    (void)curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    headers.reset();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    lines.Trace("Received REST response in %f seconds.", elapsed.count());
    if (CURLE_OK != code)
    {
        Fail(code);
    }
    long status = 0;
    code = curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
    if (CURLE_OK != code)
    {
        Fail(code);
    }
    m_responseCode = status;
    lines.Trace("Received REST response with response code: %d", static_cast<int>(status));
}

void OAuthRESTAction::Fail(CURLcode in_code)
{
    DriverSupport::CheckAndThrowStandardizedError(in_code, m_sslSettings, *m_logger, nullptr);
    ThrowOAuthError("OAuthAPIErr", {curl_easy_strerror(in_code)});
}

} // namespace DriverOAuthSupport
} // namespace Tavro
