// The connection base of drivers built on the driver-support library. A
// connect runs one fixed sequence: the connection's logger takes its logging
// keys, the product's setting properties are built, keys listed in
// "ConfigsFromFileDSN" are overlaid from the file DSN, the "ConfigValToTest"
// hook runs, the identifier lengths and "IgnoreTransactions" are read, the
// product's HandleConnect gets the settings, and the configured lengths are
// published over whatever the product set.
#pragma once

#include "DSI/DSIConnection.h"
#include "DriverSupport/DSConnectionSettingProperties.h"
#include "Support/AutoPtr.h"
#include "Support/tavro_wstring.h"

namespace Tavro {
namespace DriverSupport {

class DSLogger;

class DSCommonConnection : public DSI::DSIConnection
{
public:
    typedef DSI::DSIConnSettingRequestMap SettingsMap;

    explicit DSCommonConnection(DSI::IEnvironment* in_environment);
    ~DSCommonConnection() override;

    using DSIConnection::Connect;
    using DSIConnection::UpdateConnectionSettings;

    // No-ops when "IgnoreTransactions" was true; otherwise the base's
    // "FuncNotSupported".
    void BeginTransaction() override;
    void Commit() override;
    void Rollback() override;

    // The connect sequence above; errors propagate unchanged.
    void Connect(const DSI::ConnectionSettingsRequest& in_request) override;

    // The five keys of this class, and every key that names a secret, count
    // as sensitive, beside the base's "UID" and "PWD".
    bool IsSensitiveAttribute(const Support::tavro_wstring& in_settingName) override;

    // Reports the keys of this class as optional, then the product's.
    void UpdateConnectionSettings(const DSI::ConnectionSettingsRequest& in_request,
                                  DSI::DSIConnSettingResponseMap& out_neededSettings) override;

    // The product's reset, then the configured lengths again.
    void DoReset() override;

    virtual bool IsTransactionIgnored();

    // The sources the readers use for this connect, owned by the caller. The
    // base reads the connection string or DSN only.
    virtual Support::AutoPtr<DSConnectionSettingProperties> GetConnectionSettingProperties(
        const SettingsMap* in_settings);

    // The connection's driver-support logger, not owned by the caller; none
    // in the base.
    virtual DSLogger* GetDSLogger();

    virtual void HandleConnect(const SettingsMap& in_settings) = 0;
    virtual void HandleDoReset() = 0;
    virtual void HandleUpdateConnectionSettings(const SettingsMap& in_settings,
                                                DSI::DSIConnSettingResponseMap& out_neededSettings) = 0;

    // Each reads its key; an absent or bad value keeps what was read before.
    virtual void ReadIgnoreTransactions(const SettingsMap& in_settings,
                                        const DSConnectionSettingProperties& in_properties);
    virtual void ReadMaxCatalogNameLen(const SettingsMap& in_settings,
                                       const DSConnectionSettingProperties& in_properties);
    virtual void ReadMaxColumnNameLen(const SettingsMap& in_settings,
                                      const DSConnectionSettingProperties& in_properties);
    virtual void ReadMaxSchemaNameLen(const SettingsMap& in_settings,
                                      const DSConnectionSettingProperties& in_properties);
    virtual void ReadMaxTableNameLen(const SettingsMap& in_settings,
                                     const DSConnectionSettingProperties& in_properties);

    // The settings themselves, or io_scratch filled with a copy of them and
    // the file DSN's values of the keys "ConfigsFromFileDSN" lists. The file
    // is read at its path only ("FILEDSN", else "FILEDSNPATH").
    virtual const SettingsMap& ReadSettingsValuesFromFileDSN(const SettingsMap& in_settings,
                                                             const DSConnectionSettingProperties& in_properties,
                                                             SettingsMap& io_scratch);

    // Publishes the configured lengths as connection properties.
    virtual void SetIdentiferMaxNameLenProperies();

    virtual void VerifyIgnoreTransactions(const SettingsMap& in_settings,
                                          DSI::DSIConnSettingResponseMap& out_neededSettings);
    virtual void VerifyMaxCatalogNameLen(const SettingsMap& in_settings,
                                         DSI::DSIConnSettingResponseMap& out_neededSettings);
    virtual void VerifyMaxColumnNameLen(const SettingsMap& in_settings,
                                        DSI::DSIConnSettingResponseMap& out_neededSettings);
    virtual void VerifyMaxSchemaNameLen(const SettingsMap& in_settings,
                                        DSI::DSIConnSettingResponseMap& out_neededSettings);
    virtual void VerifyMaxTableNameLen(const SettingsMap& in_settings,
                                       DSI::DSIConnSettingResponseMap& out_neededSettings);

    // "ConfigValToTest" names a key: the connect fails with the value the
    // readers resolve for it (never for a sensitive key).
    void TestConfigValue(const SettingsMap& in_settings, const DSConnectionSettingProperties& in_properties);

private:
    void ReadMaxNameLen(const Support::tavro_wstring& in_key, const char* in_function, const char* in_noun,
                        Support::tavro_wstring& io_member, const SettingsMap& in_settings,
                        const DSConnectionSettingProperties& in_properties);

    // The texts as last read and validated; empty: not configured.
    Support::tavro_wstring m_maxCatalogNameLen;
    Support::tavro_wstring m_maxSchemaNameLen;
    Support::tavro_wstring m_maxTableNameLen;
    Support::tavro_wstring m_maxColumnNameLen;
    bool m_isTransactionIgnored;
};

} // namespace DriverSupport
} // namespace Tavro
