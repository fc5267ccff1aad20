// The base of a driver's connection: the connection properties with their
// defaults, the per-connection type utilities and converter factories, the
// locale and data-source name taken from the connection settings, the lazily
// made metadata filter and bulk converter factories, reset, and the helpers
// with which a driver checks connection settings for SQLBrowseConnect and
// SQLDriverConnect.
#pragma once

#include "DSI/ConnectionSettingInfo.h"
#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/IConnection.h"
#include "DSI/IMetadataFilterFactory.h"
#include "DSI/ISqlToCBulkConverterFactory.h"
#include "Support/CriticalSection.h"
#include "Support/Variant.h"

#include <mutex>
#include <string>
#include <vector>

namespace Tavro {
namespace DSI {

class DSIConnection : public IConnection
{
public:
    /// The names of the credential settings.
    static const Support::tavro_wstring UID_KEY;
    static const Support::tavro_wstring PWD_KEY;

    /// With in_setDefaults, the connection starts with the default of every
    /// property. The environment is not owned and must outlive the connection.
    explicit DSIConnection(IEnvironment* in_environment, bool in_setDefaults = true);
    ~DSIConnection() override;

    Support::SharedPtr<Support::IMessageSource> GetMessageSource() override;
    Support::IWarningListener* GetWarningListener() override;
    void RegisterWarningListener(Support::IWarningListener* in_listener) override;

    /// The base supports no transactions: these raise "FuncNotSupported".
    void BeginTransaction() override;
    void Commit() override;
    void Rollback() override;

    void ClonePropertyMap(DSIConnPropertyMap& out_properties) override;

    /// The base has no custom properties: these raise "CustomPropNotFound";
    /// a driver that offers some overrides all four.
    Support::AttributeData* GetCustomProperty(int32_t in_key) override;
    Support::AttributeType GetCustomPropertyType(int32_t in_key) override;
    bool IsCustomProperty(int32_t in_key) override;
    void SetCustomProperty(int32_t in_key, Support::AutoPtr<Support::AttributeData> in_value) override;

    /// The "DSN" setting the connection was connected with, looked up once
    /// (until a reset); empty when there is none.
    Support::tavro_wstring GetDataSourceName() override;

    /// The "LOCALE" setting (or the key the connection names instead), else
    /// the driver's "DriverLocale" setting.
    std::string GetLocale() override;

    /// The driver's log.
    Support::ILogger* GetLog() override;

    /// Made on the first request under the connection's lock.
    IMetadataFilterFactory* GetMetadataFilterFactory() override;

    IEnvironment* GetParentEnvironment() override;

    /// Raises "DSIConnPropNotFound" with the key's name for a property
    /// without a value. The value stays owned by the connection.
    Support::AttributeData* GetProperty(DSIConnPropertyKey in_key) override;

    /// Made on the first request under the connection's lock: two statements
    /// of one connection may fetch on different threads.
    ISqlToCBulkConverterFactory* GetSqlToCBulkConverterFactory() override;

    Support::SqlConverterFactory* GetSqlConverterFactory() override;
    Support::SqlDataFactory* GetSqlDataFactory() override;
    Support::SqlDataTypeUtilities* GetSqlDataTypeUtilities() override;
    Support::SqlTypeMetadataFactory* GetSqlTypeMetadataFactory() override;
    Support::SqlCDataTypeUtilities* GetSqlCDataTypeUtilities() override;

    /// The first call after construction or reset gives the factory the
    /// application's narrow encoding from DSI_CONN_APP_CHAR_ENCODING.
    Support::SqlCTypeMetadataFactory* GetSqlCTypeMetadataFactory() override;

    Support::TypeConversionInfo* GetTypeConversionInfo() override;
    Support::SqlCDataPool* GetSqlCDataPool() override;

    /// True for "UID" and "PWD" in any letter case and for every key the
    /// support layer's secret-key rule marks (IsSecretKey).
    bool IsSensitiveAttribute(const Support::tavro_wstring& in_settingName) override;

    void RegisterTransactionStateListener(ITransactionStateListener* in_listener) override;

    /// Properties back to their defaults (this class's, not an override's),
    /// the cached data-source name, locale and C encoding forgotten, then the
    /// driver's DoReset.
    void Reset() override;

    /// Takes the value. Setting DSI_CONN_CURRENT_CATALOG outside a reset asks
    /// IsValidCatalog first and raises "InvalidCurrentCatalog" when it says no.
    void SetProperty(DSIConnPropertyKey in_key, Support::AutoPtr<Support::AttributeData> in_value) override;

    /// The text unchanged.
    void ToNativeSQL(const Support::tavro_wstring& in_sql, Support::tavro_wstring& out_nativeSql) override;

    void OnCancel() override;
    void ClearCancel() override;

    const std::map<uint32_t, ConnectionSettingInfo>& GetConnectionSettingInfo() override;
    void SetAppDialogInfo(bool in_isDialogAllowed, void* in_parentWindow) override;

    /// A DSIDefaultMetadataFilterFactory for this connection.
    Support::AutoPtr<IMetadataFilterFactory> CreateMetadataFilterFactory() override;

    /// Any catalog name is valid.
    bool IsValidCatalog(const Support::tavro_wstring& in_catalog) override;

    bool IsDialogAllowed() override;
    void* GetParentWindowHandle() override;

    /// The default collation sequence: the name of the database's wide
    /// character encoding, "_" when it has one, and the name of the default
    /// collation of columns.
    static void FindDefaultCollationSeq(Support::tavro_wstring& out_collationSeq);

    /// When the settings hold the key (any letter case), points out_value at
    /// its value and returns true.
    static bool GetOptionalSetting(const Support::tavro_wstring& in_key, const DSIConnSettingRequestMap& in_settings,
                                   const Support::Variant** out_value);

    /// True when the settings hold the key with a value (or with any value
    /// when empty ones are allowed). Otherwise records the key as a setting
    /// still needed, required or optional, with "?" as its allowed value, and
    /// returns false. The map owns what it holds.
    static bool VerifyRequiredSetting(const Support::tavro_wstring& in_key, const DSIConnSettingRequestMap& in_settings,
                                      DSIConnSettingResponseMap& io_neededSettings, bool in_allowEmpty = false);
    static bool VerifyOptionalSetting(const Support::tavro_wstring& in_key, const DSIConnSettingRequestMap& in_settings,
                                      DSIConnSettingResponseMap& io_neededSettings, bool in_allowEmpty = false);

    /// Whether in_value equals the fixed default that the connections of the
    /// process share for the key; the same answer for the whole process.
    static bool IsSharedDefault(DSIConnPropertyKey in_key, const Support::AttributeData& in_value);

protected:
    /// Installs the default of every property through SetProperty.
    void SetDefaultPropertyValues();

    /// Whether the key still reads its shared default: setting it to a value
    /// IsSharedDefault admits would change nothing.
    bool StillReadsSharedDefault(DSIConnPropertyKey in_key);

    /// Deletes every property value.
    void ClearPropertyValues();

    /// Takes the locale from the settings once (until a reset).
    void SetLocaleIfNeeded(const DSIConnSettingRequestMap& in_settings);

    /// The settings the connection was last connected with; the driver fills
    /// them when it connects.
    DSIConnSettingRequestMap m_connectionSettings;
    /// The values set on the connection or read from it; a key absent here
    /// has its shared fixed default while m_hasSharedDefaults holds.
    DSIConnPropertyMap m_connProperties;
    IEnvironment* m_environment;
    ITransactionStateListener* m_transactionStateListener;
    std::map<uint32_t, ConnectionSettingInfo> m_connSettingInfo;

private:
    /// The defaults of a new connection, as SetDefaultPropertyValues installs
    /// them, with the fixed ones left shared.
    void InstallInitialPropertyValues();

    /// ReadsSharedDefault with m_propertiesMutex held.
    bool ReadsSharedDefaultLocked(DSIConnPropertyKey in_key, const Support::AttributeData& in_value) const;

    /// The default a key gets when the connection installs its defaults.
    Support::AutoPtr<Support::AttributeData> MakeDefaultValue(DSIConnPropertyKey in_key);

    /// A copy of a driver property, reached through the environment.
    Support::AutoPtr<Support::AttributeData> CopyDriverProperty(DSIDriverPropertyKey in_key);

    static bool VerifySetting(const Support::tavro_wstring& in_key, const DSIConnSettingRequestMap& in_settings,
                              DSIConnSettingResponseMap& io_neededSettings, bool in_allowEmpty,
                              Support::ConnectionSettingStatus in_status);

    std::string m_locale;
    bool m_isLocaleSet;
    Support::AutoPtr<ISqlToCBulkConverterFactory> m_bulkConverterFactory;
    bool m_isDialogAllowed;
    void* m_parentWindow;
    Support::IWarningListener* m_warningListener;
    Support::tavro_wstring m_dataSourceName;
    Support::CriticalSection m_criticalSection;
    // Guards m_connProperties: reading a property may copy its shared
    // default in, and statements on other threads read them.
    std::mutex m_propertiesMutex;
    bool m_hasSharedDefaults = false;
    Support::AutoPtr<Support::SqlConverterFactory> m_sqlConverterFactory;
    Support::AutoPtr<Support::SqlDataFactory> m_sqlDataFactory;
    Support::AutoPtr<Support::SqlDataTypeUtilities> m_sqlDataTypeUtilities;
    Support::AutoPtr<Support::SqlTypeMetadataFactory> m_sqlTypeMetadataFactory;
    Support::AutoPtr<Support::SqlCDataTypeUtilities> m_sqlCDataTypeUtilities;
    Support::AutoPtr<Support::SqlCTypeMetadataFactory> m_sqlCTypeMetadataFactory;
    Support::AutoPtr<Support::TypeConversionInfo> m_typeConversionInfo;
    Support::AutoPtr<Support::SqlCDataPool> m_sqlCDataPool;
    Support::AutoPtr<IMetadataFilterFactory> m_metadataFilterFactory;
    bool m_isDataSourceNameSet;
    bool m_isBeingReset;
    bool m_isCCharEncodingSet;
};

} // namespace DSI
} // namespace Tavro
