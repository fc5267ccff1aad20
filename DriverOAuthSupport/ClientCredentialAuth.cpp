#include "DriverOAuthSupport/OAuthProvider.h"

#include "OAuthErrors.h"
#include "OAuthLogLines.h"

namespace Tavro {
namespace DriverOAuthSupport {

using Support::tavro_wstring;

namespace {

const char* const CLASS_NAME = "ClientCredentialAuth";
const char* const CLIENT_CREDENTIAL_GRANT_TYPE = "client_credentials";
// This provider holds no refresh token: an expired token is not renewed
// behind the caller's back.
const bool NO_REFRESH = false;

std::string ValueOf(const OAuthSettings& in_settings, const tavro_wstring& in_key)
{
    const auto found = in_settings.m_values.find(in_key);
    return (in_settings.m_values.end() == found) ? std::string() : found->second.GetAsUTF8();
}

} // namespace

ClientCredentialAuth::ClientCredentialAuth(OAuthSettings& in_settings, Support::ILogger* in_logger)
    : OAuthProvider(ValueOf(in_settings, DSI::CONN_AUTHORIZATION_URL_KEY), in_settings.m_restSettings,
                    in_settings.m_sslSettings, NO_REFRESH, in_logger)
{
    OAuthLogLines(m_logger, OAUTH_PROVIDER_LOG_NAMESPACE, CLASS_NAME, "ClientCredentialAuth").Entrance();
    m_oauthType = OAUTH_TYPE_CLIENT_CREDENTIALS;
    m_tokenUrl = ValueOf(in_settings, DSI::CONN_AUTHORIZATION_URL_KEY);
    m_scope = ValueOf(in_settings, DSI::CONN_AUTH_SCOPE_KEY);
    m_clientId = in_settings.m_clientCredentials.m_user;
    m_clientSecret = in_settings.m_clientCredentials.m_password;
}

ClientCredentialAuth::~ClientCredentialAuth()
{
    OAuthLogLines(m_logger, OAUTH_PROVIDER_LOG_NAMESPACE, CLASS_NAME, "~ClientCredentialAuth").Entrance();
}

void ClientCredentialAuth::DoAuth(std::map<unsigned short, std::string>& out_reply)
{
    OAuthLogLines(m_logger, OAUTH_PROVIDER_LOG_NAMESPACE, CLASS_NAME, "DoAuth").Entrance();
    std::vector<std::pair<std::string, std::string>> fields = {
        {GRANT_TYPE, CLIENT_CREDENTIAL_GRANT_TYPE}, {CLIENT_ID, m_clientId}, {CLIENT_SECRET, m_clientSecret}};
    if (!m_scope.empty())
    {
        fields.emplace_back(SCOPE, m_scope);
    }
    std::string response;
    PostForm(FormBody(fields), response);
    // A body that is no JSON object fails before the status is looked at.
    rapidjson::Document document;
    ParseReply(response, document);

    const int64_t status = m_restAction.GetResponseCode();
    if (200 == status)
    {
        m_accessToken = ExtractAccessToken(document);
        m_tokenType = ExtractTokenType(document);
        if (m_accessToken.empty() || m_tokenType.empty())
        {
            ThrowOAuthAuthError("OAuthAuthFail", {"Could not get access token or/and token type."});
        }
        std::string scope = ExtractScope(document);
        if (scope.empty())
        {
            scope = m_scope;
        }
        SetExpireTime(LifetimeOf(document));
        out_reply[OAUTH_REPLY_ACCESS_TOKEN] = m_accessToken;
        out_reply[OAUTH_REPLY_TOKEN_TYPE] = m_tokenType;
        out_reply[OAUTH_REPLY_EXPIRES_IN] = std::to_string(GetExpireTime());
        if (!scope.empty())
        {
            out_reply[OAUTH_REPLY_SCOPE] = scope;
        }
        return;
    }
    std::string error = ExtractError(document);
    if (error.empty() && 400 != status)
    {
        error = "response code: " + std::to_string(status);
    }
    ThrowOAuthAuthError("OAuthAuthFail", {error});
}

const std::string& ClientCredentialAuth::GetAccessToken()
{
    OAuthLogLines(m_logger, OAUTH_PROVIDER_LOG_NAMESPACE, CLASS_NAME, "GetAccessToken").Entrance();
    return m_accessToken;
}

} // namespace DriverOAuthSupport
} // namespace Tavro
