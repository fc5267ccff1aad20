// The connection base of products that sign in with OAuth: the SQLSTATE
// reported when a token cannot be renewed ("OAuthErrorSQLStates"), the
// OAuth secrets among the sensitive attributes, and the custom connection
// properties 122 (wide string) and 123 (signed 16-bit), which the product's
// connection acts on.
#pragma once

#include "DriverSupport/DSCommonConnection.h"
#include "Support/SQLState.h"

#include <string>
#include <vector>

namespace Tavro {
namespace DriverOAuthSupport {

class OAuthConnection : public DriverSupport::DSCommonConnection
{
public:
    explicit OAuthConnection(DSI::IEnvironment* in_environment);
    ~OAuthConnection() override;

    using DSCommonConnection::Connect;
    using DSCommonConnection::UpdateConnectionSettings;

    // Reads the token-refresh SQLSTATE, then the common connect.
    void Connect(const DSI::ConnectionSettingsRequest& in_request) override;
    void UpdateConnectionSettings(const DSI::ConnectionSettingsRequest& in_request,
                                  DSI::DSIConnSettingResponseMap& out_neededSettings) override;
    // "Auth_AccessToken" and "Auth_Client_Secret" in any case, beside the
    // base's.
    bool IsSensitiveAttribute(const Support::tavro_wstring& in_settingName) override;
    Support::AttributeType GetCustomPropertyType(int32_t in_key) override;
    bool IsCustomProperty(int32_t in_key) override;

    // The settings whose values the connection-settings log blurs.
    static std::vector<std::string> GetConnSettingsToBlur();

    virtual void VerifyTokenRefreshSqlState(const SettingsMap& in_settings,
                                            DSI::DSIConnSettingResponseMap& out_neededSettings);
    // "28000" or "08006" exactly; anything else falls back to "08006".
    virtual void ReadTokenRefreshSqlState(const SettingsMap& in_settings,
                                          const DriverSupport::DSConnectionSettingProperties& in_properties);

protected:
    Support::SQLState m_tokenRefreshSqlState;
};

} // namespace DriverOAuthSupport
} // namespace Tavro
