#pragma once

#include "DSI/ConnectionSettingsRequest.h"
#include "DSI/DSIConnPropertyKey.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <map>
#include <string>

namespace Tavro {
namespace Support {
class ILogger;
class IMessageSource;
class IWarningListener;
class SqlCDataPool;
class SqlCDataTypeUtilities;
class SqlCTypeMetadataFactory;
class SqlConverterFactory;
class SqlDataFactory;
class SqlDataTypeUtilities;
class SqlTypeMetadataFactory;
class TypeConversionInfo;
} // namespace Support

namespace DSI {

class ConnectionSettingInfo;
class IEnvironment;
class IMetadataFilterFactory;
class ISqlToCBulkConverterFactory;
class IStatement;
class ITransactionStateListener;

// How a connection dialog may prompt (the ODBC driver-completion modes); the
// ODBC layer names the values.
enum PromptType : int32_t;

// Settings whose connection-string key a connection may rename.
enum DefaultConnStrBehaviour : int32_t
{
    // The key whose value sets the connection's locale.
    CONN_STR_BEHAVIOUR_LOCALE = 0,
    // The key whose value, read as an unsigned number, is the default query
    // time-out once the connection is complete.
    CONN_STR_BEHAVIOUR_QUERY_TIMEOUT = 1
};

typedef std::map<DefaultConnStrBehaviour, Support::tavro_wstring> DSIConnStrBehaviourMap;

// A copy of every connection property, owned by the map.
typedef Support::AutoValueMap<DSIConnPropertyKey, Support::AttributeData> DSIConnPropertyMap;

// One connection of an environment. A connection implements either the
// request form or the map form of Connect and of UpdateConnectionSettings:
// the request forms forward to the map forms, whose defaults raise.
class IConnection
{
public:
    virtual ~IConnection();

    virtual Support::SharedPtr<Support::IMessageSource> GetMessageSource() = 0;
    virtual Support::IWarningListener* GetWarningListener() = 0;
    // The listener is not owned.
    virtual void RegisterWarningListener(Support::IWarningListener* in_listener) = 0;
    // Default: only the locale, under the key "LOCALE".
    virtual const DSIConnStrBehaviourMap& GetDefaultConnStrBehaviour();
    virtual void BeginTransaction() = 0;
    // Empties the map and fills it with copies of every property.
    virtual void ClonePropertyMap(DSIConnPropertyMap& out_properties) = 0;
    virtual void Commit() = 0;
    virtual void Connect(const DSIConnSettingRequestMap& in_connectionSettings);
    virtual void Connect(const ConnectionSettingsRequest& in_connSettingsRequest);
    virtual Support::AutoPtr<IStatement> CreateStatement() = 0;
    virtual void Disconnect() = 0;
    virtual Support::AttributeData* GetCustomProperty(int32_t in_key) = 0;
    virtual Support::AttributeType GetCustomPropertyType(int32_t in_key) = 0;
    virtual Support::tavro_wstring GetDataSourceName() = 0;
    virtual std::string GetLocale() = 0;
    virtual Support::ILogger* GetLog() = 0;
    virtual IMetadataFilterFactory* GetMetadataFilterFactory() = 0;
    // Default: false, no similar value offered.
    virtual bool GetNewSimilarValue(DSIConnPropertyKey in_key, Support::AttributeData& out_value);
    virtual IEnvironment* GetParentEnvironment() = 0;
    // Stays owned by the connection.
    virtual Support::AttributeData* GetProperty(DSIConnPropertyKey in_key) = 0;
    virtual ISqlToCBulkConverterFactory* GetSqlToCBulkConverterFactory() = 0;
    virtual Support::SqlConverterFactory* GetSqlConverterFactory() = 0;
    virtual Support::SqlDataFactory* GetSqlDataFactory() = 0;
    virtual Support::SqlDataTypeUtilities* GetSqlDataTypeUtilities() = 0;
    virtual Support::SqlTypeMetadataFactory* GetSqlTypeMetadataFactory() = 0;
    virtual Support::SqlCDataTypeUtilities* GetSqlCDataTypeUtilities() = 0;
    virtual Support::SqlCTypeMetadataFactory* GetSqlCTypeMetadataFactory() = 0;
    virtual Support::TypeConversionInfo* GetTypeConversionInfo() = 0;
    virtual Support::SqlCDataPool* GetSqlCDataPool() = 0;
    virtual bool IsCustomProperty(int32_t in_key) = 0;
    virtual bool IsSensitiveAttribute(const Support::tavro_wstring& in_settingName) = 0;
    // Default: true for "UID" and "PWD" in any letter case.
    virtual bool IsCredentialAttribute(const Support::tavro_wstring& in_settingName) const;
    // Default: access mode and autocommit accept only 0 and 1; every other
    // key accepts anything.
    virtual bool IsValueSupported(DSIConnPropertyKey in_key, const Support::AttributeData& in_value);
    // Default: true.
    virtual bool CanPrompt(const ConnectionSettingsRequest& in_connSettingsRequest);
    virtual bool PromptDialog(DSIConnSettingResponseMap& io_responseSettings,
                              DSIConnSettingRequestMap& io_connectionSettings, void* in_parentWindow,
                              PromptType in_promptType);
    // Default: runs the map form on a copy of the request's settings and, when
    // the dialog completes, writes every entry of the copy back.
    virtual bool PromptDialog(DSIConnSettingResponseMap& io_responseSettings,
                              ConnectionSettingsRequest& io_connSettingsRequest, void* in_parentWindow,
                              PromptType in_promptType);
    // The listener is not owned.
    virtual void RegisterTransactionStateListener(ITransactionStateListener* in_listener) = 0;
    virtual void Reset() = 0;
    virtual void Rollback() = 0;
    virtual void SetCustomProperty(int32_t in_key, Support::AutoPtr<Support::AttributeData> in_value) = 0;
    virtual void SetProperty(DSIConnPropertyKey in_key, Support::AutoPtr<Support::AttributeData> in_value) = 0;
    virtual void ToNativeSQL(const Support::tavro_wstring& in_sql, Support::tavro_wstring& out_nativeSql) = 0;
    virtual void UpdateConnectionSettings(const DSIConnSettingRequestMap& in_connectionSettings,
                                          DSIConnSettingResponseMap& out_connectionSettings);
    virtual void UpdateConnectionSettings(const ConnectionSettingsRequest& in_connectionSettingsHelper,
                                          DSIConnSettingResponseMap& out_connectionSettings);
    // Default: does nothing.
    virtual void UpdateResultConnectionString(DSIConnSettingRequestMap& io_connectionSettings);
    virtual void OnCancel() = 0;
    virtual void ClearCancel() = 0;
    virtual const std::map<uint32_t, ConnectionSettingInfo>& GetConnectionSettingInfo() = 0;
    virtual void SetAppDialogInfo(bool in_isDialogAllowed, void* in_parentWindow) = 0;
    virtual Support::AutoPtr<IMetadataFilterFactory> CreateMetadataFilterFactory() = 0;
    virtual void DoReset() = 0;
    virtual bool IsValidCatalog(const Support::tavro_wstring& in_catalog) = 0;
    virtual bool IsDialogAllowed() = 0;
    virtual void* GetParentWindowHandle() = 0;
};

} // namespace DSI
} // namespace Tavro
