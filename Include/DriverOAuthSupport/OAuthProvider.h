// OAuth 2.0 token providers: the endpoint, the client credentials, the
// current access token with its type and expiry, and the REST action that
// talks to the endpoint. The base implements the refresh-token grant;
// ClientCredentialAuth the client-credentials grant.
#pragma once

#include "DriverOAuthSupport/OAuthRESTAction.h"
#include "DriverOAuthSupport/OAuthSettings.h"
#include "Support/AutoPtr.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace DriverOAuthSupport {

extern const char* const GRANT_TYPE;
extern const char* const CLIENT_ID;
extern const char* const CLIENT_SECRET;
extern const char* const REFRESH_TOKEN;
extern const char* const SCOPE;
extern const char* const ACCESS_TOKEN;
extern const char* const TOKEN_TYPE;
extern const char* const RESPONSE_ERROR;
extern const char* const RESPONSE_ERROR_DESCRIPTION;
extern const char* const CONTENT_TYPE_URL;
extern const char* const PARAM_PRETTY_PRINT_FALSE;

// Keys of the reply map DoAuth fills.
enum OAuthReplyKey : unsigned short
{
    OAUTH_REPLY_SCOPE = 3,
    OAUTH_REPLY_ACCESS_TOKEN = 4,
    OAUTH_REPLY_TOKEN_TYPE = 5,
    OAUTH_REPLY_EXPIRES_IN = 6
};

class OAuthProvider
{
public:
    // Seconds since 1970-01-01 UTC.
    typedef std::function<uint64_t()> Clock;

    // A new provider the caller owns: type 5 gives a ClientCredentialAuth;
    // any other type raises "OAuthUnknownMech".
    static Support::AutoPtr<OAuthProvider> CreateOAuthProvider(OAuthType in_type, OAuthSettings& in_settings,
                                                               Support::ILogger* in_logger);

    OAuthProvider(const std::string& in_tokenUrl, const oauth_rest_settings& in_rest,
                  const DriverSupport::DSSSLSettings& in_ssl, const bool& in_refreshWhenExpired,
                  Support::ILogger* in_logger);
    virtual ~OAuthProvider();
    OAuthProvider(const OAuthProvider&) = delete;
    OAuthProvider& operator=(const OAuthProvider&) = delete;

    // Obtains a token; fills the reply map (OAuthReplyKey).
    virtual void DoAuth(std::map<unsigned short, std::string>& out_reply) = 0;
    // RefreshAccessToken(false), then the token.
    virtual const std::string& GetAccessToken();
    // Renews an expired (or, forced, any) token through the refresh token;
    // "OAuthNoRefreshToken" without one.
    virtual void RefreshAccessToken(bool in_force);
    virtual void ObtainAccessTokenFromRefreshToken();

    static std::string ExtractAccessToken(const rapidjson::Document& in_document);
    static std::string ExtractTokenType(const rapidjson::Document& in_document);
    static std::string ExtractScope(const rapidjson::Document& in_document);
    // "error", and ":" and "error_description" when that is not empty.
    static std::string ExtractError(const rapidjson::Document& in_document);
    // 0 when absent.
    static int32_t ExtractTokenInt(const rapidjson::Document& in_document, const char* in_name);

    // Expired 30 seconds before the expiry time; never before the first
    // grant (expiry time 0).
    bool IsExpired() const;
    // The seconds left, 0 once past.
    uint64_t GetExpireTime() const;
    // Now plus the lifetime.
    void SetExpireTime(uint64_t in_seconds);

    // Replaces the clock of the expiry (the C time clock by default).
    void SetClock(const Clock& in_clock) { m_clock = in_clock; }

    OAuthRESTAction& GetRESTAction() { return m_restAction; }
    const std::string& GetTokenType() const { return m_tokenType; }

protected:
    // The reply parsed in place; a parse error raises its key (component
    // 110), a root other than an object "OAuthAuthFail".
    void ParseReply(std::string& io_body, rapidjson::Document& out_document) const;
    // Posts the form body to the token URL.
    void PostForm(const std::string& in_body, std::string& out_response);
    // A lifetime from "expires_in": 3600 when absent, 0 or negative.
    static uint64_t LifetimeOf(const rapidjson::Document& in_document);

    OAuthType m_oauthType;
    OAuthRESTAction m_restAction;
    Support::ILogger* m_logger;
    std::string m_tokenUrl;
    std::string m_scope;
    std::string m_clientId;
    std::string m_clientSecret;
    std::string m_tokenType;
    std::string m_accessToken;
    std::string m_refreshToken;
    uint64_t m_expireTime;
    const bool* m_refreshWhenExpired;
    Clock m_clock;
};

class ClientCredentialAuth : public OAuthProvider
{
public:
    ClientCredentialAuth(OAuthSettings& in_settings, Support::ILogger* in_logger);
    ~ClientCredentialAuth() override;

    // The client-credentials grant.
    void DoAuth(std::map<unsigned short, std::string>& out_reply) override;
    // The token as it stands, never renewed here.
    const std::string& GetAccessToken() override;
};

// "name=value" pairs joined by "&", every name and value percent-encoded
// (a blank as %20), so that a secret holding "&", "=", "+" or "%" arrives
// intact.
std::string FormBody(const std::vector<std::pair<std::string, std::string>>& in_fields);

} // namespace DriverOAuthSupport
} // namespace Tavro
