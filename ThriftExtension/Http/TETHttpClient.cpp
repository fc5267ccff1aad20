#include "ThriftExtension/TETHttpClient.h"
#include "Support/NameCase.h"

#include "../Utils/TEErrors.h"
#include "../Utils/TELogLines.h"
#include "ThriftExtension/TEUtils.h"
#include "Support/NarrowStringUtilities.h"

#include <thrift/transport/TTransportException.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace apache {
namespace thrift {
namespace transport {

using Tavro::ThriftExtension::TEHTTPCookieAttr;
using Tavro::ThriftExtension::TELogLines;
using Tavro::ThriftExtension::TESettings;
using Tavro::Support::DoesStringBeginWithCI;

namespace {

const char* const CLASS_NAME = "TEHttpClient";
const char* const SET_COOKIE = "Set-Cookie: ";
const char* const RETRY_AFTER = "Retry-After: ";

bool BeginsWithCI(const char* in_line, const std::string& in_prefix)
{
    return DoesStringBeginWithCI(in_line, std::strlen(in_line), in_prefix);
}

bool HoldsTokenExpired(const char* in_text)
{
    return (nullptr != std::strstr(in_text, "token")) && (nullptr != std::strstr(in_text, "expired"));
}

bool EndsWithCI(const char* in_text, const char* in_suffix)
{
    const size_t length = std::strlen(in_text);
    const size_t suffix = std::strlen(in_suffix);
    return (length >= suffix) && (0 == Tavro::Support::AsciiCompareNoCase(in_text + length - suffix, in_suffix));
}

// Settings and captured reply values reach the request as written: one that
// holds CR or LF would add lines of its own, so the request is refused. The
// pieces are appended in place: the request is one string.
template <class... Pieces>
void AppendLine(std::string& io_request, const Pieces&... in_pieces)
{
    const size_t start = io_request.size();
    (io_request.append(in_pieces), ...);
    if (std::string::npos != io_request.find_first_of("\r\n", start))
    {
        throw TTransportException(TTransportException::BAD_ARGS,
                                  "An HTTP request line holds a line break: the request is not sent");
    }
    io_request += TETHttpTransport::CRLF;
}

void ResetCookies(Tavro::ThriftExtension::TEHTTPSettings& io_record)
{
    for (auto& cookie : io_record.m_httpCookies)
    {
        cookie.second = TEHTTPCookieAttr();
    }
}

// The cookies of in_names (comma-separated) start empty in the record;
// others stay.
void ExtractHttpCookies(Tavro::ThriftExtension::TEHTTPSettings& io_record, const std::string& in_names)
{
    std::vector<std::string> names;
    Tavro::Support::Split(in_names, ',', names);
    for (const std::string& name : names)
    {
        if (!name.empty())
        {
            io_record.m_httpCookies[name] = TEHTTPCookieAttr();
        }
    }
}

Tavro::Support::ErrorException MakeAuthError(const std::string& in_detail)
{
    return Tavro::Support::ErrorException(Tavro::Support::SQLState("28000"), Tavro::ThriftExtension::TE_ERROR,
                                          Tavro::Support::tavro_wstring("TEAuthErrorWithDetails"),
                                          Tavro::ThriftExtension::WideParameters({in_detail}));
}

// The connection keys that hold what a refused sign-in of the kind sent.
const char* KeysToCheck(Tavro::ThriftExtension::TEHTTPAuthorizationType in_type)
{
    switch (in_type)
    {
    case Tavro::ThriftExtension::TE_HTTP_AUTH_BASIC:
        return "check the user name and password (UID and PWD)";
    case Tavro::ThriftExtension::TE_HTTP_AUTH_TOKEN:
        return "check the OAuth access token (Auth_AccessToken) or the OAuth flow that obtains it (Auth_Flow)";
    case Tavro::ThriftExtension::TE_HTTP_AUTH_NEGOTIATE:
        return "check the Kerberos ticket and the Kerberos keys (KrbRealm, KrbHostFQDN, KrbServiceName)";
    case Tavro::ThriftExtension::TE_HTTP_AUTH_OCI:
        return "check the OCI configuration (OCIConfigFile, OCIProfile)";
    default:
        return "the server asks for credentials: set AuthMech with UID and PWD";
    }
}

// A 401 or 403 answered without a message of the server's; through a proxy
// the proxy's credentials may be the refused ones.
std::string RefusedSignInText(const std::string& in_code, const TESettings& in_settings)
{
    const char* reason = ("401" == in_code) ? "Unauthorized" : "Forbidden";
    const char* proxy = in_settings.m_httpProxySettings.m_useProxy
                            ? ", or the proxy's user name and password (ProxyUID and ProxyPWD)"
                            : "";
    return "The server refused the sign-in with HTTP status " + in_code + " (" + reason + "): " +
           KeysToCheck(in_settings.m_httpAuthType) + proxy + ".";
}

std::string Narrow(const Tavro::Support::tavro_wstring& in_text)
{
    return in_text.GetAsUTF8();
}

} // namespace

TETHttpClient::TETHttpClient(std::shared_ptr<TTransport> in_transport, const std::string& in_host,
                             const std::string& in_port, TESettings& in_settings,
                             Tavro::ThriftExtension::ITEKerberosTokenFactory* in_krbTokenFactory,
                             Tavro::Support::ILogger* in_logger)
    : TETHttpClient(in_transport.get(), in_host, in_port, in_settings, in_krbTokenFactory, in_logger)
{
    m_transportHolder = std::move(in_transport);
}

TETHttpClient::TETHttpClient(TTransport* in_transport, const std::string& in_host, const std::string& in_port,
                             TESettings& in_settings,
                             Tavro::ThriftExtension::ITEKerberosTokenFactory* in_krbTokenFactory,
                             Tavro::Support::ILogger* in_logger)
    : TETHttpTransport(in_transport),
      m_host(in_host),
      m_path(in_settings.m_httpPath),
      m_settings(in_settings),
      m_answer(&in_settings.m_httpSettings),
      m_logger(in_logger),
      m_userAgent(in_settings.m_httpUserAgent),
      m_krbTokenFactory(in_krbTokenFactory)
{
    Init(in_port);
}

void TETHttpClient::SetAnswerRecord(Tavro::ThriftExtension::TEHTTPSettings& io_record)
{
    m_answer = &io_record;
    m_areCookiesListed = false;
}

std::map<std::string, TEHTTPCookieAttr>& TETHttpClient::Cookies()
{
    // Listed on first use, in the record the client writes: a new client
    // starts its connection's listed cookies afresh and leaves those of
    // other connections alone.
    if (!m_areCookiesListed)
    {
        ExtractHttpCookies(*m_answer, m_settings.m_httpAuthCookies);
        m_areCookiesListed = true;
    }
    return m_answer->m_httpCookies;
}

void TETHttpClient::Init(const std::string& in_port)
{
    if (!in_port.empty())
    {
        m_port = ":" + in_port;
    }
    const auto& proxy = m_settings.m_httpProxySettings;
    if (proxy.m_useProxy && (1 == proxy.m_proxyAuthType))
    {
        m_proxyAuthCredentials = proxy.m_user + ":" + proxy.m_password;
        Tavro::ThriftExtension::TEUtils::EncodeBase64(m_proxyAuthCredentials);
    }
}

void TETHttpClient::ReinitializeCookiesCache(TESettings& io_settings)
{
    ReinitializeCookiesCache(io_settings.m_httpSettings, io_settings.m_httpAuthCookies);
}

void TETHttpClient::ReinitializeCookiesCache(Tavro::ThriftExtension::TEHTTPSettings& io_record,
                                             const std::string& in_names)
{
    io_record.m_httpCookies.clear();
    ExtractHttpCookies(io_record, in_names);
}

int64_t TETHttpClient::GetCurrentTimeSeconds() const
{
    return static_cast<int64_t>(std::time(nullptr));
}

bool TETHttpClient::IsBrowserSignInMode() const
{
    return (Tavro::ThriftExtension::TE_HTTP_AUTH_TOKEN == m_settings.m_httpAuthType) &&
           (1 == m_settings.m_tokenAuthMode) && (0 == m_settings.m_tokenAuthFlow);
}

// ---- Opening ---------------------------------------------------------------

void TETHttpClient::open()
{
    TELogLines log(m_logger, CLASS_NAME, "open");
    log.Entrance();
    const int64_t started = GetCurrentTimeSeconds();
    TETHttpTransport::open();
    auto& saml = m_settings.m_samlSettings;
    if (!m_settings.m_isLoginTimeoutSet || !IsBrowserSignInMode() || saml.m_webServerTimeoutTakesPrecedence)
    {
        return;
    }
    if (0 == m_settings.m_loginTimeout)
    {
        saml.m_webServerTimeout = 0;
        return;
    }
    const int64_t remaining =
        static_cast<int64_t>(m_settings.m_loginTimeout) - (GetCurrentTimeSeconds() - started);
    if (remaining < 1)
    {
        Tavro::ThriftExtension::ThrowTEError("TESSOLoginTimeout", {std::to_string(m_settings.m_loginTimeout)});
    }
    saml.m_webServerTimeout = static_cast<int32_t>(std::min<int64_t>(remaining, INT32_MAX));
}

void TETHttpClient::OpenTunnelThroughProxy(TTransport& in_transport, const std::string& in_host,
                                           const std::string& in_port, const TESettings& in_settings)
{
    TESettings copy(in_settings);
    TETHttpClient client(&in_transport, in_host, in_port, copy, nullptr, nullptr);
    client.OpenTunnelThroughProxyInternal();
}

void TETHttpClient::OpenTunnelThroughProxyInternal()
{
    TELogLines(m_logger, CLASS_NAME, "OpenTunnelThroughProxyInternal").Entrance();
    std::string request;
    AppendLine(request, "CONNECT ", m_host, m_port, " HTTP/1.1");
    AppendLine(request, "Host: ", m_host, m_port);
    const auto& proxy = m_settings.m_httpProxySettings;
    if (proxy.m_useProxy && (1 == proxy.m_proxyAuthType))
    {
        AppendLine(request, "Proxy-Authorization: Basic ", m_proxyAuthCredentials);
    }
    AppendLine(request, "User-Agent: ", m_userAgent);
    request += CRLF;
    SendRequestText(request, nullptr, 0);
    SetHeadersPending();
    // A zero-length read runs the header block (and its checks) only.
    read(nullptr, 0);
}

// ---- Sending ---------------------------------------------------------------

void TETHttpClient::SendRequestText(const std::string& in_request, const uint8_t* in_body, uint32_t in_bodyLength)
{
    if (in_request.size() > UINT32_MAX)
    {
        throw TTransportException(TTransportException::UNKNOWN, "Header too big");
    }
    m_transport->write(reinterpret_cast<const uint8_t*>(in_request.data()), static_cast<uint32_t>(in_request.size()));
    if (in_bodyLength > 0)
    {
        m_transport->write(in_body, in_bodyLength);
    }
    m_transport->flush();
}

void TETHttpClient::AppendCookies(std::string& io_request)
{
    const int64_t now = GetCurrentTimeSeconds();
    std::string line;
    for (auto& entry : Cookies())
    {
        TEHTTPCookieAttr& cookie = entry.second;
        if (cookie.m_cookieValue.empty())
        {
            continue;
        }
        if (cookie.m_cookieExpiry > static_cast<uint64_t>(now))
        {
            line += line.empty() ? "Cookie: " : ";";
            line.append(entry.first).append(1, '=').append(cookie.m_cookieValue);
        }
        else
        {
            cookie.m_cookieValue.clear();
        }
    }
    if (!line.empty())
    {
        AppendLine(io_request, line);
    }
}

void TETHttpClient::AppendAuthorization(std::string& io_request, bool in_cookieSent)
{
    using namespace Tavro::ThriftExtension;
    if (in_cookieSent && m_settings.m_removeAuthHeader)
    {
        if ((TE_HTTP_AUTH_TOKEN == m_settings.m_httpAuthType) && (1 == m_settings.m_tokenAuthMode))
        {
            m_settings.SetAccessToken(std::string());
            m_settings.m_samlSettings.m_clientIdentifier.clear();
        }
        return;
    }
    switch (m_settings.m_httpAuthType)
    {
    case TE_HTTP_AUTH_BASIC:
        AppendLine(io_request, "Authorization: Basic ", m_settings.m_basicAuthCredentials);
        break;
    case TE_HTTP_AUTH_NEGOTIATE: {
        if (nullptr == m_krbTokenFactory)
        {
            ThrowTEError("TEKrbTokenFactoryNotInitialized");
        }
        std::string token;
        TEUtils::GetBase64KrbToken(*m_krbTokenFactory, token);
        AppendLine(io_request, "Authorization: Negotiate ", token);
        break;
    }
    case TE_HTTP_AUTH_TOKEN:
        if ((0 == m_settings.m_tokenAuthMode) || ((1 == m_settings.m_tokenAuthMode) && (1 == m_settings.m_tokenAuthFlow)))
        {
            CheckOAuthAccessToken();
            AppendLine(io_request, "Authorization: Bearer ", m_settings.GetAccessToken());
        }
        else if (IsBrowserSignInMode())
        {
            const auto& saml = m_settings.m_samlSettings;
            if (!saml.m_tokenResponsePort.empty())
            {
                AppendLine(io_request, saml.m_tokenResponsePortHeader, ": ", saml.m_tokenResponsePort);
            }
            const std::string token = m_settings.GetAccessToken();
            if (!token.empty())
            {
                AppendLine(io_request, "Authorization: Bearer ", token);
            }
        }
        break;
    case TE_HTTP_AUTH_OCI: {
        uint8_t* body = nullptr;
        uint32_t length = 0;
        m_writeBuffer.getBuffer(&body, &length);
        std::string digest;
        TEUtils::GenerateContentShaHeader(std::string(reinterpret_cast<const char*>(body), length), digest);
        std::string dateLine;
        std::string authorizationLine;
        CreateSignature(digest, length, dateLine, authorizationLine);
        AppendLine(io_request, authorizationLine);
        AppendLine(io_request, dateLine);
        AppendLine(io_request, "x-content-sha256: ", digest);
        break;
    }
    default:
        break;
    }
}

void TETHttpClient::flush()
{
    TELogLines(m_logger, CLASS_NAME, "flush").Entrance();
    const auto& proxy = m_settings.m_httpProxySettings;
    const bool absoluteForm = proxy.m_useProxy && !m_settings.m_isSSL;
    uint8_t* body = nullptr;
    uint32_t length = 0;
    m_writeBuffer.getBuffer(&body, &length);


    std::string request;
    request.reserve(512);
    if (absoluteForm)
    {
        AppendLine(request, "POST http://", m_host, m_port, m_path, " HTTP/1.1");
    }
    else
    {
        AppendLine(request, "POST ", m_path, " HTTP/1.1");
    }
    AppendLine(request, "Host: ", m_host, m_port);
    if (absoluteForm && (1 == proxy.m_proxyAuthType))
    {
        AppendLine(request, "Proxy-Authorization: Basic ", m_proxyAuthCredentials);
    }
    const auto& saml = m_settings.m_samlSettings;
    if (!saml.m_clientIdentifier.empty())
    {
        AppendLine(request, saml.m_clientIdentifierHeader, ":", saml.m_clientIdentifier);
    }
    const size_t beforeCookies = request.size();
    AppendCookies(request);
    const bool cookieSent = request.size() != beforeCookies;
    m_lastRequestHeaders.m_cookies = request.size() - beforeCookies;
    AppendLine(request, "Content-Type: application/x-thrift");
    AppendLine(request, "Content-Length: ", std::to_string(length));
    AppendLine(request, "Accept: application/x-thrift");
    AppendLine(request, "User-Agent: ", m_userAgent);
    AppendLine(request, "Cache-Control: no-cache");
    const size_t beforeAuthorization = request.size();
    AppendAuthorization(request, cookieSent);
    const size_t beforeCustomHeaders = request.size();
    m_lastRequestHeaders.m_authorization = beforeCustomHeaders - beforeAuthorization;
    m_wasLastRequestByCookieAlone = cookieSent && m_settings.m_removeAuthHeader;
    for (const auto& header : m_settings.GetCustomHttpHeaders())
    {
        AppendLine(request, header.first, ": ", header.second);
    }
    m_lastRequestHeaders.m_customHeaders = request.size() - beforeCustomHeaders;
    request += CRLF;
    m_lastRequestHeaders.m_total = request.size();

    SendRequestText(request, body, length);
    m_writeBuffer.resetBuffer();
    SetHeadersPending();
    ++m_answer->m_httpRequestCount;
}

// ---- Reading the reply -----------------------------------------------------

void TETHttpClient::ThrowTransportExceptionMidBuffer(const std::string& in_message)
{
    TELogLines(m_logger, CLASS_NAME, "ThrowTransportExceptionMidBuffer").Entrance();
    m_answer->m_resetCxnWhenRetryOrException = true;
    throw TTransportException(TTransportException::UNKNOWN, in_message);
}

bool TETHttpClient::parseStatusLine(char* in_status)
{
    TELogLines log(m_logger, CLASS_NAME, "parseStatusLine");
    log.Entrance();
    const std::string line(in_status);
    const size_t codeStart = line.find(' ');
    if (std::string::npos == codeStart)
    {
        log.Debug("%s", in_status);
        ThrowTransportExceptionMidBuffer("Bad Status: No status code, status string is: " + line);
    }
    const size_t codeEnd = line.find(' ', codeStart + 1);
    if (std::string::npos == codeEnd)
    {
        log.Debug("%s", in_status);
        ThrowTransportExceptionMidBuffer("Bad Status: No status message, status string is: " + line);
    }
    const std::string code = line.substr(codeStart + 1, codeEnd - codeStart - 1);
    auto& http = *m_answer;
    http.m_lastHttpStatusCode = Tavro::Support::tavro_wstring(code);
    if (!code.empty() && (('4' == code[0]) || ('5' == code[0])))
    {
        http.m_processThriftErrorMsg = true;
    }
    if ("200" == code)
    {
        return true;
    }
    if ("100" == code)
    {
        return false;
    }
    if (("302" == code) && IsBrowserSignInMode())
    {
        return true;
    }
    if (("401" == code) || ("403" == code))
    {
        log.Debug("%s", in_status);
        if ((Tavro::ThriftExtension::TE_HTTP_AUTH_TOKEN == m_settings.m_httpAuthType) &&
            (0 == m_settings.m_tokenAuthMode) && (1 == m_settings.m_tokenAuthFlow))
        {
            http.m_processAuthTokenErr = true;
        }
        return true;
    }
    if (("400" == code) && HoldsTokenExpired(in_status))
    {
        log.Debug("Error code: %s", in_status);
        HandleAccessTokenExpired(line);
        return true;
    }
    if (("503" == code) || ("429" == code))
    {
        log.Trace("%s response received, status: %s", code.c_str(), in_status);
        http.m_processRetryAfter = IsHandleResponseAsRetry(code);
        return true;
    }
    if (!http.m_processThriftErrorMsg)
    {
        log.Debug("%s", in_status);
        ThrowTransportExceptionMidBuffer("Bad Status: Unrecognized response:" + line);
    }
    return true;
}

void TETHttpClient::parseHeader(char* in_header)
{
    TELogLines log(m_logger, CLASS_NAME, "parseHeader");
    log.Entrance();
    // The header messages keep the names the HTTP client's log lines have
    // always had, apart from Retry-After's.
    Tavro::DriverSupport::DSLogLines headerLog(m_logger, "TETHttpClient", "parseHeader", "ThriftExtension");
    const char* const colon = std::strchr(in_header, ':');
    if (nullptr == colon)
    {
        return;
    }
    const char* const value = colon + 1;
    if (BeginsWithCI(in_header, "Transfer-Encoding"))
    {
        m_chunked = EndsWithCI(value, "chunked");
    }
    else if (BeginsWithCI(in_header, "Content-Length"))
    {
        m_chunked = false;
        m_contentLength = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
    }
    else if (BeginsWithCI(in_header, "Connection"))
    {
        if (m_settings.m_isCheckHttpConnectionHeader)
        {
            if (nullptr != std::strstr(in_header, "close"))
            {
                m_answer->m_isResetBackendConnection = true;
            }
            else if (nullptr != std::strstr(in_header, "keep-alive"))
            {
                m_answer->m_isResetBackendConnection = false;
            }
        }
    }
    else if (BeginsWithCI(in_header, SET_COOKIE))
    {
        UpdateCookie(in_header, value);
    }
    else if (BeginsWithCI(in_header, RETRY_AFTER))
    {
        log.Trace("Retry-After header: %s", in_header);
        ExtractRetryAfterHeaderValue(value);
    }
    else if (HoldsTokenExpired(in_header))
    {
        headerLog.Debug("Token expired, header: %s", in_header);
        HandleAccessTokenExpired(value);
    }
    else if (BeginsWithCI(in_header, "X-ThriftServer-Error-Message"))
    {
        headerLog.Debug("X-ThriftServer-Error-Message header: %s", in_header);
        HandleThriftServerError(value);
    }
    else if (BeginsWithCI(in_header, "Location"))
    {
        headerLog.Debug("Location header: %s", in_header);
        m_settings.m_samlSettings.m_location = value;
    }
    else if (!m_settings.m_samlSettings.m_clientIdentifierHeader.empty() &&
             BeginsWithCI(in_header, m_settings.m_samlSettings.m_clientIdentifierHeader))
    {
        // An empty header name would match every line and be sent back empty.
        headerLog.Debug("SSOClientIdentifierHeader header: %s", in_header);
        m_settings.m_samlSettings.m_clientIdentifier = value;
    }
}

void TETHttpClient::UpdateCookie(const char* in_line, const char* /* in_value */)
{
    auto& cookies = Cookies();
    auto entry = cookies.begin();
    for (; entry != cookies.end(); ++entry)
    {
        if (BeginsWithCI(in_line, SET_COOKIE + entry->first + "="))
        {
            break;
        }
    }
    if (entry == cookies.end())
    {
        return;
    }
    const std::string valuePart(in_line + std::strlen(SET_COOKIE));
    const size_t equals = valuePart.find('=');
    if (std::string::npos == equals)
    {
        return;
    }
    const size_t semicolon = valuePart.find(';', equals + 1);
    if (std::string::npos == semicolon)
    {
        entry->second.m_cookieValue = valuePart.substr(equals + 1);
        return;
    }
    if (semicolon == equals + 1)
    {
        return;
    }
    TEHTTPCookieAttr cookie(valuePart.substr(equals + 1, semicolon - equals - 1));
    const std::string attributes = valuePart.substr(semicolon);
    int64_t maxAge = 0;
    if (Tavro::ThriftExtension::TEUtils::GetInt64ValueFromHttpHeader(attributes, "Max-Age", maxAge) && (maxAge > 0))
    {
        cookie.m_cookieExpiry = static_cast<uint64_t>(GetCurrentTimeSeconds() + maxAge);
    }
    std::string lowered(attributes);
    Tavro::Support::StrToLower(lowered);
    if ((std::string::npos != lowered.find("secure")) && !m_settings.m_isSSL)
    {
        return;
    }
    std::string path;
    if (Tavro::ThriftExtension::TEUtils::GetStringValueFromHttpHeader(attributes, "Path", path) &&
        !DoesStringBeginWithCI(m_settings.m_httpPath, path))
    {
        return;
    }
    entry->second = cookie;
}

void TETHttpClient::CheckResponseHeaderIntegrity()
{
    TELogLines(m_logger, CLASS_NAME, "CheckResponseHeaderIntegrity").Entrance();
    CheckAndHandleRetryAfterValues();
    auto& http = *m_answer;
    const std::string code = Narrow(http.m_lastHttpStatusCode);
    if ((Tavro::ThriftExtension::TE_HTTP_AUTH_TOKEN == m_settings.m_httpAuthType) &&
        (1 == m_settings.m_tokenAuthMode) && ("401" == code))
    {
        http.m_resetCxnWhenRetryOrException = true;
        http.m_processThriftErrorMsg = false;
        m_settings.m_samlSettings.m_isBrowserAuthNeeded = true;
        m_settings.SetAccessToken(std::string());
        ResetCookies(http);
        TAVROTHROW(MakeAuthError("Token expired: " + code));
    }
    // A token passed through and refused without a notice that it expired:
    // no refresh can follow, the token itself is the cause.
    if (http.m_processAuthTokenErr)
    {
        http.m_processAuthTokenErr = false;
        http.m_processThriftErrorMsg = false;
        TAVROTHROW(MakeAuthError(RefusedSignInText(code, m_settings)));
    }
    if (http.m_processThriftErrorMsg)
    {
        http.m_processThriftErrorMsg = false;
        if (("401" == code) && m_wasLastRequestByCookieAlone)
        {
            // The servers read the credentials when the cookie does not
            // validate (a restart or another instance drew a new signing
            // secret): without its cookies the call can go again with them.
            ResetCookies(http);
            http.m_isCookieRefused = true;
            http.m_resetCxnWhenRetryOrException = true;
        }
        if (("401" == code) || ("403" == code))
        {
            TAVROTHROW(MakeAuthError(RefusedSignInText(code, m_settings)));
        }
        if ("431" == code)
        {
            ThrowTransportExceptionMidBuffer(HeaderBlockTooLargeText());
        }
        ThrowTransportExceptionMidBuffer(
            "Bad Status: Unrecognized response with no error message header. Status code: " + code);
    }
}

std::string TETHttpClient::HeaderBlockTooLargeText() const
{
    const RequestHeaderSizes& sizes = m_lastRequestHeaders;
    return "Bad Status: the server refused the request's " + std::to_string(sizes.m_total) +
           " bytes of HTTP headers as too large (status 431, Request Header Fields Too Large); the servers take "
           "up to hive.server2.thrift.http.request.header.size, 6 KiB by default. Of them the sign-in (the "
           "Kerberos or OAuth token) took " +
           std::to_string(sizes.m_authorization) + " bytes, the cookies " + std::to_string(sizes.m_cookies) +
           " and the http.header.* connection keys " + std::to_string(sizes.m_customHeaders) +
           ": shorten those, or raise the server's limit.";
}

void TETHttpClient::HandleThriftServerError(const std::string& in_value)
{
    TELogLines(m_logger, CLASS_NAME, "HandleThriftServerError").Entrance();
    auto& http = *m_answer;
    const std::string code = Narrow(http.m_lastHttpStatusCode);
    const std::string message = "HTTP Response code: " + code + " , " + in_value;
    if (http.m_processRetryAfter)
    {
        http.m_lastServerErrorMessage = Tavro::Support::tavro_wstring(message);
        return;
    }
    if (("401" == code) || ("403" == code))
    {
        TAVROTHROW(MakeAuthError(message));
    }
    http.m_processThriftErrorMsg = false;
    ThrowTransportExceptionMidBuffer(message);
}

void TETHttpClient::CheckOAuthAccessToken()
{
    TELogLines(m_logger, CLASS_NAME, "CheckOAuthAccessToken").Entrance();
}

void TETHttpClient::HandleAccessTokenExpired(const std::string& /* in_text */)
{
    TELogLines(m_logger, CLASS_NAME, "HandleAccessTokenExpired").Entrance();
}

} // namespace transport
} // namespace thrift
} // namespace apache
