// The product's connection: its settings records, the connection properties
// the ODBC layer answers SQLGetInfo from, the per-connection objects, and the
// connect (on a worker thread when a connect time-out is configured),
// disconnect and reset around them.
#pragma once

#include "driver/Core/DruneSettings.h"

#include "DriverOAuthSupport/OAuthConnection.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Tavro {
namespace Support {
class ICredentials;
class IWarningListener;
} // namespace Support

namespace Drune {

class DruneConnEstablishThread;
class DruneConnectionColumnCache;
class DruneCurrentDatabaseManager;
class DruneHiveClientFactory;
class DruneQuotedIDManager;
class DruneSessionManager;
class DruneSSPropertyManager;
class DruneSysEnvRowRules;
class DruneTemporaryTableManager;
class DruneUniqueColumnNameManager;
class HDFSFileManager;

class DruneConnection : public DriverOAuthSupport::OAuthConnection
{
public:
    // What one connect decides besides the record: the steps after the
    // connect call read these.
    struct ConnectValues
    {
        // Seconds; 0 for none.
        int32_t establishTimeout = 0;
        int32_t socketTimeoutAfterConnect = 0;
        // As configured, before 3 is stored as 2.
        int32_t givenServerType = 0;
        // "GetTablesWithQuery" given, or the edition's value.
        bool getTablesWithQueryGiven = false;
        // The test key that refuses servers whose identity needs the
        // system environment table.
        bool throwIfSetDashVUsed = false;
    };

    // in_credentials may be null; they are kept, never owned.
    DruneConnection(DSI::IEnvironment* in_environment, Support::ICredentials* in_credentials);

    // Waits for a connect attempt still running in the background.
    ~DruneConnection() override;

    Support::AutoPtr<DSI::IStatement> CreateStatement() override;
    // Name patterns of the catalog functions match as SQL_IDENTIFIER_CASE says.
    Support::AutoPtr<DSI::IMetadataFilterFactory> CreateMetadataFilterFactory() override;

    // Ends the per-connection objects and returns the working record to its
    // defaults; the server-side property managers stay registered.
    void Disconnect() override;

    // Custom property DRUNE_CUSTOM_CONN_PROP_DRIVER_VERSION holds the driver
    // version; any other id answers no value.
    Support::AttributeData* GetCustomProperty(int32_t in_key) override;
    Support::AttributeType GetCustomPropertyType(int32_t in_key) override;
    bool IsCustomProperty(int32_t in_key) override;

    // The connection log, created and numbered on first use.
    Support::ILogger* GetLog() override;
    // The connection log, null before the first GetLog.
    DriverSupport::DSLogger* GetDSLogger() override;

    // No dialog is ever shown, so the ODBC layer is told none can be: a
    // prompted connect missing a required setting then fails with IM008
    // rather than ending as if the user cancelled.
    bool CanPrompt(const DSI::ConnectionSettingsRequest& in_request) override;
    bool PromptDialog(DSI::DSIConnSettingResponseMap& io_responseSettings, DSI::DSIConnSettingRequestMap& io_settings,
                      void* in_parentWindow, DSI::PromptType in_promptType) override;

    Support::AutoPtr<DriverSupport::DSConnectionSettingProperties>
    GetConnectionSettingProperties(const SettingsMap* in_settings) override;

    void HandleConnect(const SettingsMap& in_settings) override;
    void HandleDoReset() override;
    void HandleUpdateConnectionSettings(const SettingsMap& in_settings,
                                        DSI::DSIConnSettingResponseMap& out_neededSettings) override;

    // The current catalog through a USE CATALOG statement on servers with
    // catalogs; the login time-out recorded for the transports; refresh
    // model -1 reloads the OAuth settings from the stored connection string.
    void SetProperty(DSI::DSIConnPropertyKey in_key, Support::AutoPtr<Support::AttributeData> in_value) override;
    // "SPARK" on servers without catalogs; on servers with them, by the
    // synthetic-catalog and empty-name rules and, when
    // "ValidateCatalogAgainstServer" asks for it, the server's catalog list.
    bool IsValidCatalog(const Support::tavro_wstring& in_catalog) override;
    // Stores a catalog the current-database manager has already set on the
    // server, without running a statement.
    void SetCurrentCatalog(const std::string& in_name);
    // Accepted and ignored: the product has no custom properties to set.
    void SetCustomProperty(int32_t in_key, Support::AutoPtr<Support::AttributeData> in_value) override;
    void RefreshOAuthParams(const Support::tavro_wstring& in_connectionString);
    // The text the data engine would send for in_sql, from a statement of
    // its own; nothing reaches the server.
    void ToNativeSQL(const Support::tavro_wstring& in_sql, Support::tavro_wstring& out_nativeSql) override;

    // Opens a short-lived client's connection and the session, on the
    // calling thread.
    virtual void Establish();

    // Connects within in_seconds on a worker thread; below 1, on the calling
    // thread. Every wait of the worker's sockets ends by the time-out too,
    // so a timed-out attempt is joined before the call returns.
    void EstablishInternal(int in_seconds);

    // Waits for the connect worker, if any, and destroys it.
    void CleanUpConnEstablishThread();

    // Runs in_connect, the whole connect, so that under a login time-out set
    // by the application every wait of the sockets ends by it, and a failure
    // it caused becomes HYT00 "DruneLoginTimeoutError".
    void ConnectWithinLoginTimeout(const std::function<void()>& in_connect);

    // Made on first use from the working record; gone at Disconnect. The
    // client factory needs the warning listener the ODBC layer registers.
    DruneHiveClientFactory* GetClientFactory();
    DruneCurrentDatabaseManager* GetCurrentDatabaseManager();
    DruneSessionManager* GetSessionManager();
    // The WebHDFS client for the settings' WebHDFS host and port.
    HDFSFileManager* GetHDFSFileManager();
    // Made under the temporary-table lock: statements of the connection may
    // ask for it from several threads.
    DruneTemporaryTableManager* GetTemporaryTableManager();
    // The columns of the tables the statements read, shared by them for
    // "MetadataCacheLifetime" seconds; made under a lock of its own on first
    // use, gone at Disconnect.
    DruneConnectionColumnCache& GetColumnCache();
    // Drops what the cache holds, if there is one yet.
    void ForgetKeptColumns();

    // After the session is open: the server's name and version (the
    // version text as the server gives it, or the one already recorded).
    void GetServerNameAndVersion(bool& out_isSpark, std::string& out_version);
    // The Hive version and vendor from the server's configuration; a Spark
    // protocol answers the Hive version without reading it.
    void SetConnectionPropertiesUsingSysEnvTable(bool& io_isSpark, bool& out_hiveVersionFromTable,
                                                 bool in_throwIfSetDashVUsed);
    void ParseHiveVersion();
    // Before a query reads the system environment table: reads the table
    // once per connection to size its value column, unless connect did.
    void MeasureSysEnvValuesOnce();
    void UpdateSQLtoSQLConversionsConnectionProperties();
    void EnableDisableAsyncExec(const SettingsMap& in_settings,
                                const DriverSupport::DSConnectionSettingProperties& in_properties);
    // The SQLGetInfo masks that depend on the server version and the
    // authentication; again after a reset.
    void SetConnectionPropertiesAfterConnect();
    uint32_t GetFNNUMValueByServerVersion();
    uint32_t GetFNSTRValueByServerVersion();
    // 0 (Hive 0.7 and below) to 4 (0.13 and later).
    static int32_t HiveVersionClass(uint16_t in_hiveMajor, uint16_t in_hiveMinor);

    DruneSettings& GetSettings() { return m_settings; }
    const DruneSettings& GetResetSettings() const { return m_resetSettings; }
    const std::vector<DruneSSPropertyManager*>& GetServerSidePropertyManagers() const
    {
        return m_serverSidePropertyManagers;
    }
    DruneUniqueColumnNameManager* GetUniqueColumnNameManager() { return m_uniqueColumnNameManager.Get(); }

protected:
    // The connection's client factory; tests give one of their own.
    virtual DruneHiveClientFactory* CreateClientFactory(Support::IWarningListener& in_warningListener,
                                                        Support::ICredentials& in_credentials);

    // Hands the rows of the server's configuration (its system environment
    // table), in the server's order, to the rules until they end the scan.
    virtual void ReadSysEnvRows(DruneSysEnvRowRules& io_rules);

private:
    // The current catalog as SetProperty takes it: kept here without a
    // server catalog, else set at the server by a USE.
    void ChangeCurrentCatalog(Support::AutoPtr<Support::AttributeData> in_value);
    bool IsCatalogListedByServer(const Support::tavro_wstring& in_catalog);

    // Every row of the system environment table measured; the rules, when
    // given, applied until they end.
    void ScanSysEnvRows(DruneSysEnvRowRules* io_rules);

    // Connect steps after the session is open, up to the snapshot and the
    // settings log.
    void DeriveServerCapabilities(const SettingsMap& in_settings,
                                  const DriverSupport::DSConnectionSettingProperties& in_properties,
                                  const ConnectValues& in_values);
    void DeriveHiveVersion(const SettingsMap& in_settings,
                           const DriverSupport::DSConnectionSettingProperties& in_properties,
                           bool in_hiveVersionFromTable);
    bool IsServerVersionAtLeast(uint16_t in_major, uint16_t in_minor) const;
    // Whether the server's own functions cover the whole ODBC masks.
    bool IsNativeFunctionMaskComplete();
    void SetUInt32Property(DSI::DSIConnPropertyKey in_key, uint32_t in_value);
    void SetConnectionPropertyValues();
    // At disconnect: the server's session, when one is open.
    void CloseServerSession();
    // The properties that depend on the server, from the working record:
    // after a connect and again after a reset, which returns every property
    // to its default.
    void SetServerDependentProperties();
    void SetStringConnectionProperty(DSI::DSIConnPropertyKey in_key, const char* in_value);
    void StoreDriverVersionProperty();

    Support::CriticalSection m_fetchCapabilityLock;
    Support::CriticalSection m_emulationLock;
    Support::CriticalSection m_cloudFetchTestLock;
    Support::AutoPtr<DriverSupport::DSLogger> m_log;
    DruneSettings m_settings;
    DruneSettings m_resetSettings;
    std::map<int32_t, Support::AutoPtr<Support::AttributeData>> m_customProperties;
    // Stands in for absent credentials: raises when a token is asked for.
    Support::AutoPtr<Support::ICredentials> m_absentCredentials;
    Support::AutoPtr<DruneCurrentDatabaseManager> m_currentDatabaseManager;
    Support::AutoPtr<DruneUniqueColumnNameManager> m_uniqueColumnNameManager;
    Support::AutoPtr<DruneQuotedIDManager> m_quotedIDManager;
    // Not owned: the two managers above, filled once by the constructor.
    std::vector<DruneSSPropertyManager*> m_serverSidePropertyManagers;
    Support::AutoPtr<DruneHiveClientFactory> m_clientFactory;
    Support::AutoPtr<HDFSFileManager> m_hdfsFileManager;
    Support::AutoPtr<DruneTemporaryTableManager> m_temporaryTableManager;
    Support::AutoPtr<DruneConnEstablishThread> m_connEstablishThread;
    Support::CriticalSection m_tempTableLock;
    Support::AutoPtr<DruneConnectionColumnCache> m_columnCache;
    // m_columnCache while it is made: it lives until the disconnect, after
    // the connection's statements, so each statement reads it without the
    // lock.
    std::atomic<DruneConnectionColumnCache*> m_madeColumnCache{nullptr};
    Support::CriticalSection m_columnCacheLock;
    // Guards the measuring of the system environment table's values.
    Support::CriticalSection m_sysEnvMeasureLock;
    // The keyword list of the last connect.
    std::string m_keywords;
    Support::ICredentials* m_credentials;
};

} // namespace Drune
} // namespace Tavro
