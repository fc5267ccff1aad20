#include "DriverOAuthSupport/OAuthConnection.h"

#include "OAuthLogLines.h"

#include "DSI/DSIConnection.h"
#include "DriverOAuthSupport/OAuthUtils.h"
#include "DriverSupport/DSConnectionUtils.h"

#include <algorithm>
#include <map>

namespace Tavro {
namespace DriverOAuthSupport {

using DriverSupport::DSConnectionSettingProperties;
using DriverSupport::DSConnectionUtils;
using Support::tavro_wstring;

namespace {

const char* const CLASS_NAME = "OAuthConnection";
const tavro_wstring OAUTH_ERROR_SQL_STATES_KEY("OAuthErrorSQLStates");

// Declared here; the product's connection acts on them.
const std::map<int32_t, Support::AttributeType> CUSTOM_CONN_PROP_TYPE_MAP = {
    {122, Support::ATTR_WSTRING},
    {123, Support::ATTR_INT16},
};

const std::vector<std::string> OAUTH_CONN_SENSITIVE_ATTRIBUTES = {"Auth_AccessToken", "Auth_Client_Secret"};

} // namespace

OAuthConnection::OAuthConnection(DSI::IEnvironment* in_environment)
    : DSCommonConnection(in_environment), m_tokenRefreshSqlState(SQLSTATE_CONN_FAILURE)
{
    OAuthLogLines(GetLog(), OAUTH_LOG_NAMESPACE, CLASS_NAME, "OAuthConnection").Entrance();
}

OAuthConnection::~OAuthConnection()
{
    OAuthLogLines(GetLog(), OAUTH_LOG_NAMESPACE, CLASS_NAME, "~OAuthConnection").Entrance();
}

void OAuthConnection::Connect(const DSI::ConnectionSettingsRequest& in_request)
{
    OAuthLogLines(GetLog(), OAUTH_LOG_NAMESPACE, CLASS_NAME, "Connect").Entrance();
    const SettingsMap& settings = in_request.GetSettings();
    {
        const Support::AutoPtr<DSConnectionSettingProperties> properties = GetConnectionSettingProperties(&settings);
        ReadTokenRefreshSqlState(settings, *properties);
    }
    DSCommonConnection::Connect(in_request);
}

void OAuthConnection::UpdateConnectionSettings(const DSI::ConnectionSettingsRequest& in_request,
                                               DSI::DSIConnSettingResponseMap& out_neededSettings)
{
    OAuthLogLines(GetLog(), OAUTH_LOG_NAMESPACE, CLASS_NAME, "UpdateConnectionSettings").Entrance();
    VerifyTokenRefreshSqlState(in_request.GetSettings(), out_neededSettings);
    DSCommonConnection::UpdateConnectionSettings(in_request, out_neededSettings);
}

bool OAuthConnection::IsSensitiveAttribute(const tavro_wstring& in_settingName)
{
    OAuthLogLines(GetLog(), OAUTH_LOG_NAMESPACE, CLASS_NAME, "IsSensitiveAttribute").Entrance();
    for (const std::string& name : OAUTH_CONN_SENSITIVE_ATTRIBUTES)
    {
        if (in_settingName.IsEqual(tavro_wstring(name), false))
        {
            return true;
        }
    }
    return DSCommonConnection::IsSensitiveAttribute(in_settingName);
}

Support::AttributeType OAuthConnection::GetCustomPropertyType(int32_t in_key)
{
    OAuthLogLines(GetLog(), OAUTH_LOG_NAMESPACE, CLASS_NAME, "GetCustomPropertyType").Entrance();
    const auto found = CUSTOM_CONN_PROP_TYPE_MAP.find(in_key);
    return (CUSTOM_CONN_PROP_TYPE_MAP.end() != found) ? found->second : DSCommonConnection::GetCustomPropertyType(in_key);
}

bool OAuthConnection::IsCustomProperty(int32_t in_key)
{
    OAuthLogLines(GetLog(), OAUTH_LOG_NAMESPACE, CLASS_NAME, "IsCustomProperty").Entrance();
    return (CUSTOM_CONN_PROP_TYPE_MAP.end() != CUSTOM_CONN_PROP_TYPE_MAP.find(in_key)) ||
           DSCommonConnection::IsCustomProperty(in_key);
}

std::vector<std::string> OAuthConnection::GetConnSettingsToBlur()
{
    return OAUTH_CONN_SENSITIVE_ATTRIBUTES;
}

void OAuthConnection::VerifyTokenRefreshSqlState(const SettingsMap& in_settings,
                                                 DSI::DSIConnSettingResponseMap& out_neededSettings)
{
    OAuthLogLines(GetLog(), OAUTH_LOG_NAMESPACE, CLASS_NAME, "VerifyTokenRefreshSqlState").Entrance();
    DSI::DSIConnection::VerifyOptionalSetting(OAUTH_ERROR_SQL_STATES_KEY, in_settings, out_neededSettings, true);
}

void OAuthConnection::ReadTokenRefreshSqlState(const SettingsMap& in_settings,
                                               const DSConnectionSettingProperties& in_properties)
{
    OAuthLogLines lines(GetLog(), OAUTH_LOG_NAMESPACE, CLASS_NAME, "ReadTokenRefreshSqlState");
    lines.Entrance();
    tavro_wstring value;
    DSConnectionUtils::ReadSetting(OAUTH_ERROR_SQL_STATES_KEY, in_settings, value, GetLog(), false, in_properties);
    const std::string text = value.GetAsUTF8();
    // The state is built only from exactly five characters.
    if (Support::SQLState::LENGTH == static_cast<int>(text.size()))
    {
        const Support::SQLState state(text.c_str());
        const std::vector<Support::SQLState> allowed = OAuthUtils::GetOAuthErrSQLStates();
        if (allowed.end() != std::find(allowed.begin(), allowed.end(), state))
        {
            m_tokenRefreshSqlState = state;
            return;
        }
    }
    m_tokenRefreshSqlState = SQLSTATE_CONN_FAILURE;
    lines.Trace("Connection error SQLState is defaulting to SQLSTATE_CONN_FAILURE (08006)");
}

} // namespace DriverOAuthSupport
} // namespace Tavro
