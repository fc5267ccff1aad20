// The OAuth part of a connection's settings: which keys each OAuth type
// requires or accepts, their browse-connect report, and their loading at
// connect (token endpoint, scope, client credentials, access token and the
// token endpoint's SSL settings).
#pragma once

#include "DSI/ConnectionSettingsRequest.h"
#include "DriverSupport/DSConnectionSettingProperties.h"
#include "DriverSupport/DSSSLProperties.h"
#include "DriverSupport/DSSSLSettings.h"
#include "Support/SQLState.h"
#include "Support/tavro_wstring.h"

#include <curl/curl.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace DSI {
const Support::tavro_wstring CONN_AUTHORIZATION_URL_KEY("AuthorizationUrl");
const Support::tavro_wstring CONN_AUTH_CLIENT_ID_KEY("Auth_Client_ID");
const Support::tavro_wstring CONN_AUTH_CLIENT_SECRET_KEY("Auth_Client_Secret");
const Support::tavro_wstring CONN_AUTH_SCOPE_KEY("Auth_Scope");
const Support::tavro_wstring CONN_AUTH_ACCESS_TOKEN_KEY("Auth_AccessToken");
const Support::tavro_wstring CONN_PWD_KEY("PWD");
const Support::tavro_wstring CONN_UID_KEY("UID");
} // namespace DSI

namespace DriverOAuthSupport {

const Support::tavro_wstring CONN_AUTH_ENCRYPTED_CLIENT_SECRET_KEY("Auth_Encrypted_Client_Secret");
const Support::tavro_wstring CONN_AUTH_ENCRYPTED_ACCESS_TOKEN_KEY("Auth_Encrypted_Access_Token");

// Only two flows have meaning; every other value selects no keys and no
// token provider.
enum OAuthType : int32_t
{
    // The application hands over a ready access token.
    OAUTH_TYPE_TOKEN_PASSTHROUGH = 2,
    // The driver obtains tokens with the client-credentials grant.
    OAUTH_TYPE_CLIENT_CREDENTIALS = 5
};

// The transport part of every token request.
struct oauth_rest_settings
{
    // Empty: no proxy.
    std::string proxy_host;
    uint16_t proxy_port = 0;
    // Empty: none.
    std::string proxy_uid;
    std::string proxy_pwd;
    // Installed on every token request when set.
    curl_ssl_ctx_callback ssl_ctx_function = nullptr;
};

class OAuthSettings
{
public:
    typedef DSI::DSIConnSettingRequestMap SettingsMap;

    OAuthSettings();

    // Rebuilds both key lists for the type. "Auth_Client_ID" is optional
    // when the base record's user key is present (even empty).
    void UpdateRequiredAndOptionalKeys(OAuthType in_type, const SettingsMap& in_settings, Support::ILogger* in_logger,
                                       const DriverSupport::DSUidPwdProperties* in_baseProps);

    // Reports every missing key of the type into the response map.
    void UpdateConnectionSettings(OAuthType in_type, const SettingsMap& in_settings,
                                  DSI::DSIConnSettingResponseMap& out_responseMap, Support::ILogger* in_logger,
                                  const DriverSupport::DSEncryptionProperties& in_encryption,
                                  const DriverSupport::DSUidPwdProperties* in_baseProps,
                                  const DriverSupport::DSConnectionSettingProperties& in_properties);

    // Reads the keys of the lists the last update built, the credentials and
    // the token endpoint's SSL settings. A missing required key raises.
    void Load(const SettingsMap& in_settings, Support::ILogger* in_logger,
              const DriverSupport::DSEncryptionProperties& in_encryption,
              const DriverSupport::DSUidPwdProperties* in_baseProps,
              const DriverSupport::DSConnectionSettingProperties& in_properties,
              const Support::SQLState& in_tokenRefreshState);

    Support::SQLState m_tokenRefreshSqlState;
    DriverSupport::DSSSLSettings m_sslSettings;
    // The client ID and the plain client secret.
    DriverSupport::DSUidPwdSettings m_clientCredentials;
    // The plain access token in the password part.
    DriverSupport::DSUidPwdSettings m_accessTokenSettings;
    oauth_rest_settings m_restSettings;
    std::map<Support::tavro_wstring, Support::tavro_wstring> m_values;
    std::vector<Support::tavro_wstring> m_requiredKeys;
    std::vector<Support::tavro_wstring> m_optionalKeys;
};

} // namespace DriverOAuthSupport
} // namespace Tavro
