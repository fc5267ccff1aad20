#include "DriverOAuthSupport/OAuthProvider.h"

#include "OAuthErrors.h"
#include "OAuthLogLines.h"

#include "DriverOAuthSupport/OAuthJson.h"
#include "DriverSupport/DSComponentId.h"
#include "Tools/trace.h"

#include <rapidjson/error/error.h>

#include <cinttypes>
#include <ctime>

namespace Tavro {
namespace DriverOAuthSupport {

using Support::tavro_wstring;

const char* const GRANT_TYPE = "grant_type";
const char* const CLIENT_ID = "client_id";
const char* const CLIENT_SECRET = "client_secret";
const char* const REFRESH_TOKEN = "refresh_token";
const char* const SCOPE = "scope";
const char* const ACCESS_TOKEN = "access_token";
const char* const TOKEN_TYPE = "token_type";
const char* const RESPONSE_ERROR = "error";
const char* const RESPONSE_ERROR_DESCRIPTION = "error_description";
const char* const CONTENT_TYPE_URL = "application/x-www-form-urlencoded";
const char* const PARAM_PRETTY_PRINT_FALSE = "&prettyPrint=false";

namespace {

const char* const CLASS_NAME = "OAuthProvider";
const char* const EXPIRES_IN = "expires_in";
const uint64_t DEFAULT_LIFETIME_SECONDS = 3600;
// A token counts as expired this long before its expiry time.
const uint64_t EXPIRY_MARGIN_SECONDS = 30;

uint64_t SystemClock()
{
    return static_cast<uint64_t>(std::time(nullptr));
}

bool IsUnreserved(unsigned char in_char)
{
    return (in_char >= 'A' && in_char <= 'Z') || (in_char >= 'a' && in_char <= 'z') ||
           (in_char >= '0' && in_char <= '9') || '-' == in_char || '.' == in_char || '_' == in_char || '~' == in_char;
}

std::string PercentEncoded(const std::string& in_text)
{
    static const char HEX[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(in_text.size());
    for (const char character : in_text)
    {
        const unsigned char byte = static_cast<unsigned char>(character);
        if (IsUnreserved(byte))
        {
            encoded += character;
        }
        else
        {
            encoded += '%';
            encoded += HEX[byte >> 4];
            encoded += HEX[byte & 0x0F];
        }
    }
    return encoded;
}

std::string StringMember(const rapidjson::Document& in_document, const char* in_name)
{
    std::string value;
    OAuthJson::ExtractString(in_document, in_name, value);
    return value;
}

} // namespace

std::string FormBody(const std::vector<std::pair<std::string, std::string>>& in_fields)
{
    std::string body;
    for (const auto& field : in_fields)
    {
        if (!body.empty())
        {
            body += '&';
        }
        body += PercentEncoded(field.first) + "=" + PercentEncoded(field.second);
    }
    return body;
}

Support::AutoPtr<OAuthProvider> OAuthProvider::CreateOAuthProvider(OAuthType in_type, OAuthSettings& in_settings,
                                                                   Support::ILogger* in_logger)
{
    if (OAUTH_TYPE_CLIENT_CREDENTIALS != in_type)
    {
        ThrowOAuthError("OAuthUnknownMech", {std::to_string(static_cast<int32_t>(in_type))});
    }
    return Support::AutoPtr<OAuthProvider>(new ClientCredentialAuth(in_settings, in_logger));
}

OAuthProvider::OAuthProvider(const std::string& in_tokenUrl, const oauth_rest_settings& in_rest,
                             const DriverSupport::DSSSLSettings& in_ssl, const bool& in_refreshWhenExpired,
                             Support::ILogger* in_logger)
    : m_oauthType(static_cast<OAuthType>(0)),
      m_restAction(in_tokenUrl, in_rest, in_ssl, in_logger),
      m_logger(in_logger),
      m_expireTime(0),
      m_refreshWhenExpired(&in_refreshWhenExpired),
      m_clock(SystemClock)
{
    OAuthLogLines(m_logger, OAUTH_PROVIDER_LOG_NAMESPACE, CLASS_NAME, "OAuthProvider").Entrance();
}

OAuthProvider::~OAuthProvider() = default;

const std::string& OAuthProvider::GetAccessToken()
{
    RefreshAccessToken(false);
    return m_accessToken;
}

void OAuthProvider::RefreshAccessToken(bool in_force)
{
    if (!m_accessToken.empty() && !in_force && (!*m_refreshWhenExpired || !IsExpired()))
    {
        return;
    }
    if (m_refreshToken.empty())
    {
        ThrowOAuthAuthError("OAuthNoRefreshToken");
    }
    ObtainAccessTokenFromRefreshToken();
}

void OAuthProvider::ObtainAccessTokenFromRefreshToken()
{
    OAuthLogLines(m_logger, OAUTH_PROVIDER_LOG_NAMESPACE, CLASS_NAME, "ObtainAccessTokenFromRefreshToken").Entrance();
    if (m_refreshToken.empty())
    {
        ThrowOAuthAuthError("OAuthNoRefreshToken");
    }
    const std::string body =
        FormBody({{CLIENT_ID, m_clientId}, {CLIENT_SECRET, m_clientSecret}, {REFRESH_TOKEN, m_refreshToken}}) +
        "&" + FormBody({{GRANT_TYPE, REFRESH_TOKEN}}) + PARAM_PRETTY_PRINT_FALSE;
    std::string response;
    PostForm(body, response);
    rapidjson::Document document;
    ParseReply(response, document);
    m_accessToken = ExtractAccessToken(document);
    if (m_accessToken.empty() || 200 != m_restAction.GetResponseCode())
    {
        ThrowOAuthAuthError("OAuthAuthFail", {StringMember(document, RESPONSE_ERROR)});
    }
    SetExpireTime(LifetimeOf(document));
}

std::string OAuthProvider::ExtractAccessToken(const rapidjson::Document& in_document)
{
    return StringMember(in_document, ACCESS_TOKEN);
}

std::string OAuthProvider::ExtractTokenType(const rapidjson::Document& in_document)
{
    return StringMember(in_document, TOKEN_TYPE);
}

std::string OAuthProvider::ExtractScope(const rapidjson::Document& in_document)
{
    return StringMember(in_document, SCOPE);
}

std::string OAuthProvider::ExtractError(const rapidjson::Document& in_document)
{
    std::string error = StringMember(in_document, RESPONSE_ERROR);
    const std::string description = StringMember(in_document, RESPONSE_ERROR_DESCRIPTION);
    if (!description.empty())
    {
        error += ":" + description;
    }
    return error;
}

int32_t OAuthProvider::ExtractTokenInt(const rapidjson::Document& in_document, const char* in_name)
{
    int32_t value = 0;
    OAuthJson::ExtractNumber(in_document, in_name, value);
    return value;
}

bool OAuthProvider::IsExpired() const
{
    // In unsigned arithmetic, as a provider without a token (expiry 0)
    // must not count as expired.
    return m_expireTime - EXPIRY_MARGIN_SECONDS < m_clock();
}

uint64_t OAuthProvider::GetExpireTime() const
{
    const uint64_t now = m_clock();
    return (m_expireTime > now) ? m_expireTime - now : 0;
}

void OAuthProvider::SetExpireTime(uint64_t in_seconds)
{
    m_expireTime = m_clock() + in_seconds;
    TAVRO_TRACE(3, "Access token expiry time (100ns intervals in Windows): %" PRIu64, m_expireTime);
    OAuthLogLines lines(m_logger, OAUTH_PROVIDER_LOG_NAMESPACE, CLASS_NAME, "SetExpireTime");
    if (lines.IsEnabled(Support::LOG_DEBUG))
    {
        m_logger->LogDebug(OAUTH_PROVIDER_LOG_NAMESPACE, CLASS_NAME, "SetExpireTime",
                           "Access token expiry time (100ns intervals in Windows): %llu",
                           static_cast<unsigned long long>(m_expireTime));
    }
}

void OAuthProvider::ParseReply(std::string& io_body, rapidjson::Document& out_document) const
{
    out_document.ParseInsitu(&io_body[0]);
    if (out_document.HasParseError())
    {
        const char* key = DriverSupport::JsonParseErrorKey(static_cast<int>(out_document.GetParseError()));
        TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DriverSupport::DS_ERROR, tavro_wstring(key)));
    }
    if (!out_document.IsObject())
    {
        ThrowOAuthAuthError("OAuthAuthFail", {"the reply is not a JSON object"});
    }
}

void OAuthProvider::PostForm(const std::string& in_body, std::string& out_response)
{
    m_restAction.SetBaseURL(m_tokenUrl);
    m_restAction.SetEndpoint("");
    m_restAction.SetParameter(in_body);
    m_restAction.Post(CONTENT_TYPE_URL, out_response);
}

uint64_t OAuthProvider::LifetimeOf(const rapidjson::Document& in_document)
{
    // A negative lifetime would make a near-endless token.
    const int32_t seconds = ExtractTokenInt(in_document, EXPIRES_IN);
    return (seconds > 0) ? static_cast<uint64_t>(seconds) : DEFAULT_LIFETIME_SECONDS;
}

} // namespace DriverOAuthSupport
} // namespace Tavro
