#include "DriverOAuthSupport/OAuthSettings.h"

#include "OAuthLogLines.h"

#include "DSI/DSIConnection.h"
#include "DriverOAuthSupport/OAuthUtils.h"
#include "DriverSupport/DSConnectionUtils.h"

#include <algorithm>

namespace Tavro {
namespace DriverOAuthSupport {

using DriverSupport::DSConnectionUtils;
using DriverSupport::DSSSLProperties;
using Support::tavro_wstring;

namespace {

const char* const CLASS_NAME = "OAuthSettings";

// The SSL keys of the token endpoint: "OAuth_" K first, then plain K; no
// two-way SSL, detailed SSL error messages off at first.
const tavro_wstring OATUH_SSL_KEY_PREFIX("OAuth_");
const tavro_wstring SSL_FALLBACK("");
const DSSSLProperties SSL_PROPS(nullptr, OATUH_SSL_KEY_PREFIX, &SSL_FALLBACK, false, true, false, false);

enum OAuthCredentials
{
    OAUTH_ACCESS_TOKEN = 0,
    OAUTH_CLIENT_SECRET = 1
};

const std::vector<tavro_wstring> OAUTH_CREDENTIAL_SETTING_KEYS[] = {
    {DSI::CONN_AUTH_ACCESS_TOKEN_KEY, CONN_AUTH_ENCRYPTED_ACCESS_TOKEN_KEY},
    {CONN_AUTH_ENCRYPTED_CLIENT_SECRET_KEY, DSI::CONN_AUTH_CLIENT_SECRET_KEY},
};

bool IsCredentialKey(OAuthCredentials in_kind, const tavro_wstring& in_key)
{
    const std::vector<tavro_wstring>& keys = OAUTH_CREDENTIAL_SETTING_KEYS[in_kind];
    return keys.end() != std::find(keys.begin(), keys.end(), in_key);
}

} // namespace

OAuthSettings::OAuthSettings()
{
    OAuthLogLines(nullptr, OAUTH_LOG_NAMESPACE, CLASS_NAME, "OAuthSettings").Trace("Constructed.");
}

void OAuthSettings::UpdateRequiredAndOptionalKeys(OAuthType in_type, const SettingsMap& in_settings,
                                                  Support::ILogger* in_logger,
                                                  const DriverSupport::DSUidPwdProperties* in_baseProps)
{
    OAuthLogLines(in_logger, OAUTH_LOG_NAMESPACE, CLASS_NAME, "UpdateRequiredAndOptionalKeys").Entrance();
    m_requiredKeys.clear();
    m_optionalKeys.clear();
    if (OAUTH_TYPE_TOKEN_PASSTHROUGH == in_type)
    {
        m_optionalKeys = {DSI::CONN_AUTH_ACCESS_TOKEN_KEY, CONN_AUTH_ENCRYPTED_ACCESS_TOKEN_KEY};
    }
    else if (OAUTH_TYPE_CLIENT_CREDENTIALS == in_type)
    {
        m_requiredKeys.push_back(DSI::CONN_AUTHORIZATION_URL_KEY);
        const bool hasBaseUser =
            (nullptr != in_baseProps) &&
            (in_settings.end() != in_settings.find(in_baseProps->m_keyPrefix + in_baseProps->m_uidKey));
        (hasBaseUser ? m_optionalKeys : m_requiredKeys).push_back(DSI::CONN_AUTH_CLIENT_ID_KEY);
        m_optionalKeys.push_back(DSI::CONN_AUTH_SCOPE_KEY);
        m_optionalKeys.push_back(DSI::CONN_AUTH_CLIENT_SECRET_KEY);
        m_optionalKeys.push_back(CONN_AUTH_ENCRYPTED_CLIENT_SECRET_KEY);
    }
}

void OAuthSettings::UpdateConnectionSettings(OAuthType in_type, const SettingsMap& in_settings,
                                             DSI::DSIConnSettingResponseMap& out_responseMap,
                                             Support::ILogger* in_logger,
                                             const DriverSupport::DSEncryptionProperties& in_encryption,
                                             const DriverSupport::DSUidPwdProperties* in_baseProps,
                                             const DriverSupport::DSConnectionSettingProperties& in_properties)
{
    OAuthLogLines(in_logger, OAUTH_LOG_NAMESPACE, CLASS_NAME, "UpdateConnectionSettings").Entrance();
    UpdateRequiredAndOptionalKeys(in_type, in_settings, in_logger, in_baseProps);
    for (const tavro_wstring& key : m_requiredKeys)
    {
        DSConnectionUtils::VerifyRequiredSetting(key, in_settings, out_responseMap, in_logger, in_properties);
    }
    bool clientSecretWanted = false;
    bool accessTokenWanted = false;
    for (const tavro_wstring& key : m_optionalKeys)
    {
        if (IsCredentialKey(OAUTH_CLIENT_SECRET, key))
        {
            clientSecretWanted = true;
        }
        else if (IsCredentialKey(OAUTH_ACCESS_TOKEN, key))
        {
            accessTokenWanted = true;
        }
        else
        {
            DSI::DSIConnection::VerifyOptionalSetting(key, in_settings, out_responseMap, true);
        }
    }
    if (nullptr != in_baseProps)
    {
        if (clientSecretWanted)
        {
            DSConnectionUtils::UpdateUidPwdConnectionSettings(
                in_settings, out_responseMap, OAuthUtils::GetClientSecretProps(in_encryption, in_baseProps),
                in_logger, in_properties);
        }
        if (accessTokenWanted)
        {
            DSConnectionUtils::UpdateUidPwdConnectionSettings(
                in_settings, out_responseMap, OAuthUtils::GetAccessTokenProps(in_encryption, in_baseProps),
                in_logger, in_properties);
        }
    }
    DSConnectionUtils::UpdateSslConnectionSettings(in_settings, out_responseMap, in_logger, SSL_PROPS, in_properties);
}

void OAuthSettings::Load(const SettingsMap& in_settings, Support::ILogger* in_logger,
                         const DriverSupport::DSEncryptionProperties& in_encryption,
                         const DriverSupport::DSUidPwdProperties* in_baseProps,
                         const DriverSupport::DSConnectionSettingProperties& in_properties,
                         const Support::SQLState& in_tokenRefreshState)
{
    OAuthLogLines(in_logger, OAUTH_LOG_NAMESPACE, CLASS_NAME, "Load").Entrance();
    const auto loadKeys = [&](const std::vector<tavro_wstring>& in_keys, bool in_required) {
        for (const tavro_wstring& key : in_keys)
        {
            std::string value;
            DSConnectionUtils::ReadUTF8StringSetting(key, in_settings, value, in_required, in_logger, in_properties);
            m_values[key] = tavro_wstring(value.data(), static_cast<int32_t>(value.size()), Support::ENC_UTF_8);
        }
    };
    loadKeys(m_requiredKeys, true);
    loadKeys(m_optionalKeys, false);

    const auto anyGiven = [&](OAuthCredentials in_kind) {
        for (const tavro_wstring& key : OAUTH_CREDENTIAL_SETTING_KEYS[in_kind])
        {
            const auto found = m_values.find(key);
            if (m_values.end() != found && !found->second.IsEmpty())
            {
                return true;
            }
        }
        return false;
    };
    if (anyGiven(OAUTH_CLIENT_SECRET))
    {
        DSConnectionUtils::ReadUidPwdConnectionSettings(in_settings, m_clientCredentials, in_logger,
                                                        OAuthUtils::GetClientSecretProps(in_encryption, in_baseProps),
                                                        in_properties);
    }
    if (anyGiven(OAUTH_ACCESS_TOKEN))
    {
        DSConnectionUtils::ReadUidPwdConnectionSettings(in_settings, m_accessTokenSettings, in_logger,
                                                        OAuthUtils::GetAccessTokenProps(in_encryption, in_baseProps),
                                                        in_properties);
    }
    DSConnectionUtils::ReadSslConnectionSettings(in_settings, m_sslSettings, in_logger, SSL_PROPS, true, in_properties);
    m_tokenRefreshSqlState = in_tokenRefreshState;
}

} // namespace DriverOAuthSupport
} // namespace Tavro
